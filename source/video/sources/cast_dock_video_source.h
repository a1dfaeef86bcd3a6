#pragma once

#include "core/frames/output.h"
#include "core/memory/simple_buffer_pool.h"
#include "core/time/time_schedule.h"
#include "vantu/video_sources.h"
#include "video/filters/video_tee.h"
#include "video/paced_thread.h"

#include <deque>

namespace vantu {

// Its thread feeds the queued blocks to the plug-in and holds each decoded frame back until it is due. Frames then go
// through a deliver adaptor to a tee, so that slow consumers do not disturb the timing.
class CCastDockVideoSource final : public CComponent<ICastDockVideoSource>, private ITimeScheduleSink
{
public:
    [[nodiscard]] static KvResult CreateInstance(ICastDockVideoPlugin* pPlugin, ICastDockPlayTimeObserver* pObserver,
                                                 ITimeSchedule* pTimeSchedule, IVideoFrameAllocator* pAllocator,
                                                 ICastDockVideoSource** ppOut);
    ~CCastDockVideoSource() override;
    [[nodiscard]] bool Init(ICastDockVideoPlugin* pPlugin, ICastDockPlayTimeObserver* pObserver,
                            ITimeSchedule* pTimeSchedule, IVideoFrameAllocator* pAllocator);

    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;

    KvResult ConnectInput(IVideoInput* pInput) override;
    KvResult DisconnectInput(IVideoInput* pInput) override { return m_pTee->DisconnectInput(pInput); }
    KvResult GetConnectedInput(uint32_t ulIndex, IVideoInput** ppInput) override;

    KvResult Run() override { return m_thread.Start(__func__, "already running!"); }
    KvResult Stop() override { return m_thread.Stop(); }
    KvResult FeedData(const uint8_t* pData, uint32_t ulDataLen, uint32_t ulParam1, uint32_t ulParam2) override;
    KvResult UpdateRefTimestamp(uint32_t ulRefTimestampMs) override;
    KvResult ClearRefTimestamp() override;

private:
    static constexpr const char* kClass = "CCastDockVideoSource";

    struct Block
    {
        BufferPtr pData;
        uint32_t ulParam1 = 0;
        uint32_t ulParam2 = 0;
    };

    struct Presentation
    {
        std::optional<uint32_t> playTimeMs; // Nothing without a reference clock.
        uint32_t ulDelayMs = 0;
    };

    enum class Timer
    {
        kIdle, // Also once it has fired.
        kWaiting,
        kOutdated, // The clock has changed during the wait.
    };

    TraceSite Site(const char* szOperation) const { return {this, kClass, szOperation}; }
    void OnFinalRelease() override { (void)Stop(); } // It always succeeds.
    [[nodiscard]] KvResult OnTime() override;

    [[nodiscard]] bool BuildChain(const TraceSite& site);
    void RecalcTimeToPresent(std::optional<uint32_t> clockOffsetMs);

    // The thread's steps. Those that return false or nothing have met the request to stop.
    [[nodiscard]] bool PlayNextBlock();
    void DoFeed(const Block& block);
    RefPtr<IVideoFrame> ProduceFrame(uint32_t& ulTimestampMs);
    Presentation CalcPresent(uint32_t ulFrameTimestampMs);
    std::optional<Presentation> WaitUntilDue(uint32_t ulFrameTimestampMs);
    std::optional<Timer> WaitForTimer(uint32_t ulDelayMs) VANTU_EXCLUDES(m_thread.Lock());
    void Present(const RefPtr<IVideoFrame>& pFrame);

    // Unchanged after Init.
    ICastDockVideoPlugin* m_pPlugin = nullptr;
    ICastDockPlayTimeObserver* m_pObserver = nullptr;
    RefPtr<ITimeSchedule> m_pTimeSchedule;
    RefPtr<IVideoFrameAllocator> m_pAllocator;
    RefPtr<CVideoTee> m_pTee;

    CSimpleBufferPool m_pool;
    CVideoOutput m_output;
    RefPtr<IVideoFrame> m_pLastFrame VANTU_GUARDED_BY(m_output.DeliveryLock()); // Under the output's lock.

    // Under the thread's lock.
    std::deque<Block> m_queue VANTU_GUARDED_BY(m_thread.Lock());
    std::optional<uint32_t> m_clockOffsetMs VANTU_GUARDED_BY(m_thread.Lock()); // The play time less NowMs.
    Timer m_timer VANTU_GUARDED_BY(m_thread.Lock()) = Timer::kIdle;

    CPacedThread m_thread{this, kClass, [this] { return PlayNextBlock(); }};
};

} // namespace vantu
