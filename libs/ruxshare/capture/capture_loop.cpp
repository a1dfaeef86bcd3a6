/*
 * Runs a thread that takes pictures and cursors and hands them to the host's sink. Other threads
 * leave settings and refresh requests under m_cs; each pass copies the settings with their
 * revision, works without that lock, and checks the revision again under m_csDelivery before it
 * reports or delivers. A result made under replaced settings is thus dropped. Pictures and cursors
 * reach the sink on this thread, while messages and geometry are posted to the event thread. Where
 * both locks are held, m_csDelivery is taken first.
 */
#include "ruxshare/capture/capture_loop.h"

#include "core/rect.h"

#include <libyuv/convert.h>

#include <algorithm>
#include <cmath>

namespace vantu::rux {
namespace {

constexpr double kMsPerSecond = 1000;
constexpr uint32_t kCursorRate = 30; // The cursor stays lively when pictures are few.

// Keeps a steady rate, without catching up after a delay.
class CPace
{
public:
    double MsUntilDue(uint32_t ulRate) const { return m_dLastMs + kMsPerSecond / ulRate - SystemPreciseNowMs(); }

    // When a little late, the due time moves on by one interval, so the beat is kept; when a whole
    // interval or more late, it restarts from now. At rate 10 with the last at 1000, a call at
    // 1130 sets 1100, but one at 1250 sets 1250.
    bool TakeIfDue(uint32_t ulRate)
    {
        const double dInterval = kMsPerSecond / ulRate;
        const double dLate = -MsUntilDue(ulRate);
        if (dLate >= 0)
            m_dLastMs = dLate < dInterval ? m_dLastMs + dInterval : SystemPreciseNowMs();
        return dLate >= 0;
    }

private:
    double m_dLastMs = -kMsPerSecond;
};

rux_edges EdgesOf(const RECT& rc)
{
    return {rc.left, rc.top, rc.right, rc.bottom};
}

} // namespace

CCaptureLoop::CCaptureLoop(ContextPtr pContext, const rux_init_param& param)
    : m_pContext(std::move(pContext)), m_param(param)
{
    (void)m_thread.Create<&CCaptureLoop::Run>(this); // IsRunning tells the owner whether it started
}

CCaptureLoop::~CCaptureLoop()
{
    {
        const CAutoLock lock(m_cs);
        m_bQuit = true;
        m_cv.Wake();
    }
    // m_cs has to be free by now, since Run needs it to see m_bQuit.
    m_thread.Join();
}

void CCaptureLoop::Apply(const Settings& settings)
{
    const CAutoLock lock(m_cs);
    m_settings = settings;
    // Makes CaptureFrame and CaptureCursor drop what they have not begun to deliver. SetFrameRate
    // leaves this alone, so a picture in hand still goes out.
    ++m_ulRevision;
    m_cv.Wake();
}

void CCaptureLoop::SetFrameRate(uint32_t ulFrameRate)
{
    const CAutoLock lock(m_cs);
    m_settings.ulFrameRate = ulFrameRate;
    m_cv.Wake();
}

void CCaptureLoop::Refresh(const VantuRect& region)
{
    const CAutoLock lock(m_cs);
    if (std::ranges::find(m_refresh, region) == m_refresh.end())
        m_refresh.push_back(region);
}

// Taking the lock waits for a running delivery to end, and the next one checks the revision under
// the same lock. Once Apply and then this have returned, no picture or cursor from the old
// settings can follow. The lock is re-entrant, so a sink may call this from within a delivery.
void CCaptureLoop::WaitForDelivery() const
{
    const CAutoLock lock(m_csDelivery);
}

void CCaptureLoop::Notify(rux_sharing_msg msg, uint32_t wParam, std::optional<uint32_t> detail) const
{
    // After Stop nobody is left to hear of it.
    (void)m_pContext->events.Post([param = m_param, msg, wParam, detail] {
        // detail lives inside the posted event, so the sink's pointer to it is good only during
        // the call.
        param.sink->on_sharing_msg(msg, wParam, detail ? reinterpret_cast<uintptr_t>(&*detail) : 0, param.appdata);
    });
}

void CCaptureLoop::Run()
{
    CPace frames;
    CPace cursors;
    const CAutoLock lock(m_cs);
    while (!m_bQuit) {
        if (!m_settings.bStarted || m_settings.bSuspended || !m_settings.pSource || !m_settings.pSink) {
            m_cv.Sleep(m_cs);
            continue;
        }
        const double dWait = std::min(frames.MsUntilDue(m_settings.ulFrameRate), cursors.MsUntilDue(kCursorRate));
        // Rounded up, because a wait of 0.4 ms would otherwise become 0 and the loop would spin.
        if (dWait > 0) {
            // Early or late, the loop looks at the clock again.
            (void)m_cv.SleepCS(m_cs, static_cast<uint32_t>(std::ceil(dWait)));
            continue;
        }

        const Settings settings = m_settings;
        const uint32_t ulRevision = m_ulRevision;
        // Lets others change the settings during a capture. The copy above keeps the source alive
        // meanwhile, and the lock is back before m_bQuit is read again.
        const CAutoUnlock unlock(m_cs);
        FollowSettings(settings);
        if (frames.TakeIfDue(settings.ulFrameRate))
            CaptureFrame(settings, ulRevision);
        if (cursors.TakeIfDue(kCursorRate))
            CaptureCursor(settings, ulRevision);
    }
}

// A new run or source begins with nothing known; a paused picture outlasts a change of source.
void CCaptureLoop::FollowSettings(const Settings& settings)
{
    // While paused, a new source is not recorded as seen, so the change is still noticed on
    // resuming.
    if (settings.ulRun == m_ulSeenRun && (settings.pSource == m_pSeenSource || settings.bPaused))
        return;
    m_ulSeenRun = settings.ulRun;
    m_pSeenSource = settings.pSource;
    // The flags are kept because ReportState sends differences: what the old source raised can
    // then be cleared by the first grab from the new one.
    m_reported = {.ulFlags = m_reported.ulFlags};
    m_changes.Forget();
    m_cursor.Forget();
}

bool CCaptureLoop::IsCurrent(uint32_t ulRevision) const
{
    const CAutoLock lock(m_cs);
    return ulRevision == m_ulRevision;
}

void CCaptureLoop::CaptureFrame(const Settings& settings, uint32_t ulRevision)
{
    Grab grab = settings.bPaused ? Grab{} : settings.pSource->Look();
    if (settings.bVideo && !settings.bSupplyPaused && grab.picture.pData)
        grab.picture = ToI420(grab.picture);

    // Looking and converting come before this lock, so that a slow source does not hold up
    // WaitForDelivery.
    const CAutoLock lock(m_csDelivery);
    if (!IsCurrent(ulRevision))
        return;
    // The grab is empty while paused, and reporting it would look as if the flags had been
    // cleared.
    if (!settings.bPaused) {
        ReportState(grab);
        ReportGeometry(grab, settings.pSink);
    }
    if (settings.bSupplyPaused)
        return;

    // Without a new picture the last one is repeated: a sender can only recover from a loss while it is given frames.
    std::vector<VantuRect> changed = grab.picture.pData ? m_changes.Update(grab.picture) : std::vector<VantuRect>();
    const Picture last = m_changes.Last();
    if (!last.pData)
        return;
    // After Apply the whole picture counts as changed, and with video any change has that effect.
    // An unchanged picture goes out with an empty list, but for requested refreshes.
    if (std::exchange(m_ulDeliveredRevision, ulRevision) != ulRevision || (settings.bVideo && !changed.empty()))
        changed = {{0, 0, last.format.rcValid.width, last.format.rcValid.height}};
    Deliver(settings, std::move(changed));
}

void CCaptureLoop::CaptureCursor(const Settings& settings, uint32_t ulRevision)
{
    if (settings.bPaused || settings.bSupplyPaused || !m_reported.area)
        return m_cursor.Forget();

    const CAutoLock lock(m_csDelivery);
    if (IsCurrent(ulRevision))
        m_cursor.Report(*settings.pSink, *m_reported.area);
}

Picture CCaptureLoop::ToI420(const Picture& picture)
{
    const PictureFormat format{pf_i420, picture.format.size, picture.format.rcValid};
    if (format == picture.format)
        return picture;
    if (format != m_converted.format || !m_converted.pData)
        m_converted = PictureBuffer(format);

    if (uint8_t* const pPlanes = m_converted.pData.get()) {
        const int32_t lWidth = format.size.width;
        libyuv::ARGBToI420(picture.pData, lWidth * kArgbPixelBytes, pPlanes, lWidth, pPlanes + format.OffsetU(),
                           lWidth / 2, pPlanes + format.OffsetV(), lWidth / 2, lWidth, format.size.height);
    }
    return m_converted.View();
}

void CCaptureLoop::Deliver(const Settings& settings, std::vector<VantuRect> changed)
{
    const auto [format, pData] = m_changes.Last();
    const VantuRect rcLogical{0, 0, format.rcValid.width, format.rcValid.height};
    {
        // Released again before the sink is called. In a 640 x 480 picture, a request for 100 x
        // 100 at (600, 400) is cut to 40 x 80.
        const CAutoLock lock(m_cs);
        for (const VantuRect& region : std::exchange(m_refresh, {})) {
            if (const std::optional<VantuRect> inside = IntersectRectXYWH(region, rcLogical))
                changed.push_back(*inside);
        }
    }

    const rux_image_info info{.bits_per_pixel = format.pixels == pf_i420 ? 12U : 32U,
                              .color_format = format.pixels,
                              .width = static_cast<uint32_t>(format.size.width),
                              .height = static_cast<uint32_t>(format.size.height),
                              .valid_rect = format.rcValid,
                              .rect = rcLogical,
                              .changed = changed.data(),
                              .rect_num = static_cast<uint32_t>(changed.size())};
    settings.pSink->on_image_data(pData, static_cast<uint32_t>(format.Bytes()), &info, m_stamps.Next(NowMs()));
}

void CCaptureLoop::ReportState(const Grab& grab)
{
    // If the flags go from 3 to 6, then 4 is raised and 1 is cleared.
    const uint32_t ulOldFlags = std::exchange(m_reported.ulFlags, grab.ulFlags);
    if (const uint32_t ulRaised = grab.ulFlags & ~ulOldFlags)
        Notify(rux_msg_flags_raised, ulRaised);
    if (const uint32_t ulCleared = ulOldFlags & ~grab.ulFlags)
        Notify(rux_msg_flags_cleared, ulCleared);
    if (!std::exchange(m_reported.bGone, grab.bGone) && grab.bGone)
        Notify(rux_msg_source_gone);
    // Only the step from no error to an error is told; one error turning into another is not.
    if (!std::exchange(m_reported.ulError, grab.ulError) && grab.ulError)
        Notify(rux_msg_error, rux_error_grab, grab.ulError);
}

// These two reach the host's observer, which may call back, so they go by the event thread too.
void CCaptureLoop::ReportGeometry(const Grab& grab, rux_captured_data_sink* pSink)
{
    // A lost area is remembered but not sent, so the same area is sent again when it returns.
    if (std::exchange(m_reported.area, grab.area) != grab.area && grab.area) {
        const RECT rcArea = ToRECT(*grab.area);
        MONITORINFO monitor{.cbSize = sizeof(monitor)};
        GetMonitorInfoW(MonitorFromRect(&rcArea, MONITOR_DEFAULTTONEAREST), &monitor);
        const rux_device_info info{
            {sizeof(info), rux_data_device_info}, 0, EdgesOf(rcArea), EdgesOf(monitor.rcMonitor)};
        // After Stop nobody is left to hear of it.
        (void)m_pContext->events.Post([pSink, info] { pSink->on_device_info(&info); });
    }

    const VantuSize size{grab.picture.format.rcValid.width, grab.picture.format.rcValid.height};
    if (grab.picture.pData && std::exchange(m_reported.size, size) != size)
        // After Stop nobody is left to hear of it.
        (void)m_pContext->events.Post([pSink, size] { pSink->on_size_changed(size.width, size.height); });
}

} // namespace vantu::rux
