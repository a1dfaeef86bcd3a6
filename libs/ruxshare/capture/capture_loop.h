#pragma once

#include "core/os/condition_variable.h"
#include "ruxshare/capture/change_finder.h"
#include "ruxshare/capture/cursor_reader.h"
#include "ruxshare/capture/source.h"
#include "ruxshare/common/context.h"

namespace vantu::rux {

// The capture thread: looks at the source at the frame rate, and tells the sinks what it finds.
class CCaptureLoop
{
public:
    struct Settings
    {
        rux_captured_data_sink* pSink = nullptr;
        std::shared_ptr<CSource> pSource;
        uint32_t ulFrameRate = 1;
        uint32_t ulRun = 0; // Counts the starts.
        bool bStarted = false;
        bool bPaused = false;
        bool bSupplyPaused = false;
        bool bSuspended = false;
        bool bVideo = false;
    };

    CCaptureLoop(ContextPtr pContext, const rux_init_param& param);
    ~CCaptureLoop();

    bool IsRunning() const { return m_thread.IsCreated(); }

    // A picture read under the old settings is not delivered any more, and the next one counts as wholly changed.
    void Apply(const Settings& settings);
    void SetFrameRate(uint32_t ulFrameRate);
    void Refresh(const VantuRect& region);
    // Returns when no picture or cursor is being delivered, other than by the caller.
    void WaitForDelivery() const;

    // Sends a sharing message from the event thread. Any thread.
    void Notify(rux_sharing_msg msg, uint32_t wParam = 0, std::optional<uint32_t> detail = std::nullopt) const;

private:
    // What the sinks have been told about the source.
    struct Reported
    {
        std::optional<VantuRect> area;
        VantuSize size{};
        uint32_t ulFlags = 0;
        uint32_t ulError = 0;
        bool bGone = false;
    };

    void Run();
    void CaptureFrame(const Settings& settings, uint32_t ulRevision);
    void CaptureCursor(const Settings& settings, uint32_t ulRevision);
    void FollowSettings(const Settings& settings);
    bool IsCurrent(uint32_t ulRevision) const;
    Picture ToI420(const Picture& picture);
    void Deliver(const Settings& settings, std::vector<VantuRect> changed);
    void ReportState(const Grab& grab);
    void ReportGeometry(const Grab& grab, rux_captured_data_sink* pSink);

    const ContextPtr m_pContext;
    const rux_init_param m_param;

    // Held around each call of the data sink, and taken before m_cs.
    CCriticalSection m_csDelivery;

    CCriticalSection m_cs; // Guards this group.
    CConditionVariable m_cv;
    Settings m_settings VANTU_GUARDED_BY(m_cs);
    uint32_t m_ulRevision VANTU_GUARDED_BY(m_cs) = 0;
    std::vector<VantuRect> m_refresh VANTU_GUARDED_BY(m_cs);
    bool m_bQuit VANTU_GUARDED_BY(m_cs) = false;

    // The capture thread's.
    std::shared_ptr<CSource> m_pSeenSource;
    uint32_t m_ulSeenRun = 0;
    uint32_t m_ulDeliveredRevision = 0;
    Reported m_reported;
    PictureBuffer m_converted;
    CChangeFinder m_changes;
    CCursorReader m_cursor;
    CIncreasingTimestamp m_stamps;

    CSimpleThread m_thread;
};

} // namespace vantu::rux
