#pragma once

#include "ruxshare/common/context.h"
#include "ruxshare/common/window.h"

namespace vantu::rux {

// A coloured frame that follows the shared area and lies just outside it. The window thread's.
class CBorder
{
public:
    explicit CBorder(const CContext& context);

private:
    void Follow();
    std::optional<LRESULT> OnMessage(UINT uMsg) const;

    const CContext& m_context;
    std::optional<VantuRect> m_area;
    CWindow m_window;
    CTicker m_ticker;
};

} // namespace vantu::rux
