#pragma once

#include "vantu/base.h"

#include <windows.h>

#include <functional>
#include <string>

// The demo's window: two panes side by side, each under a heading; without a second heading, only the left one.
class CWindow
{
public:
    static constexpr vantu::VantuSize kPaneSize{640, 360};

    struct Pane
    {
        std::wstring heading;
        HWND hWnd = nullptr;
        // A renderer has to be told when its window needs painting.
        std::function<void(HDC hdc)> onPaint = {};
    };

    CWindow(int nTop, std::wstring leftHeading, std::wstring rightHeading = {});
    ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // Handles the thread's messages for that long. False once the user has closed the window.
    bool Run(uint32_t ulMs);
    // The user's mouse, in a pane's coordinates.
    void PointAt(const Pane& pane, POINT point);
    void Drag(const Pane& pane, POINT from, POINT to);

    // As a PNG file; says where, or why not.
    void SaveScreenshot(const std::string& path) const;

    Pane left;
    Pane right;

private:
    static LRESULT CALLBACK FrameProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PaneProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam);
    SIZE ClientSize() const;
    void PlacePanes() const;
    void PaintHeadings(HDC hdc) const;

    HWND m_hWnd = nullptr;
    bool m_bClosed = false;
};

// The caller deletes it.
HFONT CreateUiFont(int nHeight, int nWeight = FW_NORMAL);
