#pragma once

#include "sharing/view/remote_cursor.h"

#include <windows.h>

namespace vantu {

// The sharer's cursor as a cursor of this desktop, for remote control.
class CWindowCursor
{
public:
    CWindowCursor() = default;
    CWindowCursor(const CWindowCursor&) = delete;
    CWindowCursor& operator=(const CWindowCursor&) = delete;
    ~CWindowCursor() { Destroy(); }

    bool IsMadeFor(uint32_t ulId) const { return m_hCursor && m_ulId == ulId; }
    // Made once for each shape. Null when there is no shape, or the system refuses it.
    HCURSOR CreateCursorHandle(const CRemoteCursor& cursor);
    void Destroy();

private:
    HCURSOR m_hCursor = nullptr;
    uint32_t m_ulId = 0;
};

} // namespace vantu
