#pragma once

#include "ruxshare/capture/source.h"
#include "ruxshare/common/context.h"

namespace vantu::rux {

// Reads the context's share from the screen, and blanks whatever lies there that is not part of it.
class CScreenSource final : public CSource
{
public:
    CScreenSource(ContextPtr pContext, bool bCaptureLayered);

    Grab Look() override;

private:
    [[nodiscard]] bool CopyScreen(const VantuRect& rcArea);
    void BlankAllBut(const Region& visible, const VantuRect& rcArea);

    const ContextPtr m_pContext;
    const DWORD m_dwRasterOperation;
    CDib m_dib;
};

} // namespace vantu::rux
