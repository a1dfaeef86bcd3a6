#pragma once

#include "window.h"

// Something to share: numbered lines of text that scroll through a pane for as long as this lives.
class CTextPage
{
public:
    explicit CTextPage(CWindow::Pane& pane);
    ~CTextPage();

private:
    void Paint(HDC hdc) const;

    CWindow::Pane& m_pane;
    const HFONT m_hFont = CreateUiFont(17);
    const DWORD m_dwStart = timeGetTime();
};
