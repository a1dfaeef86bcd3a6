#pragma once

#include "ruxshare/capture/screen_share.h"
#include "ruxshare/common/message_thread.h"

namespace vantu::rux {

// What a capturer or a viewer has in common with the objects that it hands out.
class CContext
{
public:
    // Calls the owner's sinks. It can be held up for as long as the host likes.
    CMessageThread events;
    // Owns the library's windows. It never calls the owner, so it may be waited for under the owner's lock.
    CMessageThread windows;

    // Any thread.
    ScreenShare Share() const
    {
        const CAutoLock lock(m_cs);
        return m_share;
    }

    void SetShare(const ScreenShare& share)
    {
        const CAutoLock lock(m_cs);
        m_share = share;
    }

    void Stop()
    {
        windows.Stop();
        events.Stop();
    }

private:
    CCriticalSection m_cs;
    ScreenShare m_share VANTU_GUARDED_BY(m_cs);
};

using ContextPtr = std::shared_ptr<CContext>;

// Marks the input that the control player injects, so that annotation does not take it for the local user's.
constexpr ULONG_PTR kReplayedInput = 0x56525558;

} // namespace vantu::rux
