#include "video/sources/cast_dock_video_source.h"

#include "core/frames/graph.h"
#include "core/time/wraparound.h"
#include "video/filters/video_deliver_adaptor.h"

namespace vantu {

KvResult CCastDockVideoSource::CreateInstance(ICastDockVideoPlugin* pPlugin, ICastDockPlayTimeObserver* pObserver,
                                              ITimeSchedule* pTimeSchedule, IVideoFrameAllocator* pAllocator,
                                              ICastDockVideoSource** ppOut)
{
    return CreateComponent<CCastDockVideoSource>(ppOut, pPlugin, pObserver, pTimeSchedule, pAllocator);
}

CCastDockVideoSource::~CCastDockVideoSource()
{
    for (const Block& block : m_queue)
        // The plug-in's answer changes nothing at teardown.
        (void)m_pPlugin->DropData(block.pData->Data(), block.pData->DataLength());
    m_queue.clear();

    // The plug-in's frames go before the plug-in does.
    m_pLastFrame.Reset();
    (void)m_output.DisconnectInput(); // it always succeeds
    m_pTee.Reset();
    if (m_pPlugin)
        (void)m_pPlugin->Uninit(); // the plug-in's answer changes nothing at teardown
    m_pool.TraceUse(this, kClass);
}

bool CCastDockVideoSource::Init(ICastDockVideoPlugin* pPlugin, ICastDockPlayTimeObserver* pObserver,
                                ITimeSchedule* pTimeSchedule, IVideoFrameAllocator* pAllocator)
{
    const TraceSite site = Site(__func__);
    if (!pTimeSchedule || !pAllocator || !pPlugin) {
        site.Error(!pTimeSchedule ? "NULL == pTimeSchedule."
                   : !pAllocator  ? "NULL == pAllocator."
                                  : "NULL == pPlugin.");
        return false;
    }
    if (const KvResult result = pPlugin->Init(); result != kOk) {
        site.Error("m_pPlugin->Init() failed. sr = 0x%x.", result);
        return false;
    }

    m_pPlugin = pPlugin;
    m_pObserver = pObserver;
    m_pTimeSchedule = RefPtr(pTimeSchedule);
    m_pAllocator = RefPtr(pAllocator);
    return BuildChain(site);
}

bool CCastDockVideoSource::BuildChain(const TraceSite& site)
{
    if (const KvResult result = CreateComponent<CVideoTee>(m_pTee.Put()); Failed(result)) {
        site.Error("((GContent*)GetAPISet(apiContent))->CreateVideoTee failed! sr = 0x%x.", result);
        return false;
    }
    RefPtr<IKvUnknown> pAdaptor;
    return Succeeded(CVideoDeliverAdaptor::CreateInstance(pAdaptor.Put())) &&
           ConnectVideoComponent(pAdaptor.Get(), m_pTee->Unknown()) &&
           Succeeded(m_output.ConnectInput(Query<IVideoInput>(pAdaptor).Get()));
}

KvResult CCastDockVideoSource::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    return iid == IVideoTeeOutput::kIid ? AssignInterface<IVideoTeeOutput>(this, ppOut)
                                        : CImplements::NonDelegatingQueryInterface(iid, ppOut);
}

KvResult CCastDockVideoSource::ConnectInput(IVideoInput* pInput)
{
    // The tee's lock keeps the adaptor's thread from calling the new input at the same time.
    const CAutoLock teeLock(m_pTee->DeliveryLock());
    const KvResult result = m_pTee->ConnectInput(pInput);
    if (result != kOk || !pInput)
        return result;

    RefPtr<IVideoFrame> pLastFrame;
    {
        const CAutoLock lock(m_output.DeliveryLock());
        pLastFrame = m_pLastFrame;
    }
    if (pLastFrame)
        (void)pInput->ReceiveVideoFrame(pLastFrame.Get(), NowMs(), nullptr); // the input's result is not looked at
    return kOk;
}

KvResult CCastDockVideoSource::GetConnectedInput(uint32_t ulIndex, IVideoInput** ppInput)
{
    return m_pTee->GetConnectedInput(ulIndex, ppInput);
}

KvResult CCastDockVideoSource::FeedData(const uint8_t* pData, uint32_t ulDataLen, uint32_t ulParam1, uint32_t ulParam2)
{
    if (!pData || ulDataLen == 0) {
        Site(__func__).Error(!pData ? "NULL == pData." : "0 == ulDataLen.");
        return kInvalidArgument;
    }
    BufferPtr pCopy = m_pool.AllocCopy({pData, ulDataLen});
    if (!pCopy) {
        Site(__func__).Error("m_pool.GetBuffer failed! size = %d", ulDataLen);
        return kOutOfMemory;
    }

    const CAutoLock lock(m_thread.Lock());
    m_queue.push_back({std::move(pCopy), ulParam1, ulParam2});
    m_thread.Wake();
    return kOk;
}

KvResult CCastDockVideoSource::UpdateRefTimestamp(uint32_t ulRefTimestampMs)
{
    const uint32_t ulNow = NowMs();
    Site(__func__).Info("ulRefTimestampMs = %u, now = %u.", ulRefTimestampMs, ulNow);
    RecalcTimeToPresent(ulRefTimestampMs - ulNow);
    return kOk;
}

KvResult CCastDockVideoSource::ClearRefTimestamp()
{
    TraceObj(kTraceInfo, this, "CCastDockVideoSource::ClearRefTimestamp().");
    RecalcTimeToPresent(std::nullopt);
    return kOk;
}

void CCastDockVideoSource::RecalcTimeToPresent(std::optional<uint32_t> clockOffsetMs)
{
    const CAutoLock lock(m_thread.Lock());
    m_clockOffsetMs = clockOffsetMs;
    if (m_timer == Timer::kWaiting) {
        Site(__func__).Info("break current present.");
        m_timer = Timer::kOutdated;
        m_thread.Wake();
    }
}

KvResult CCastDockVideoSource::OnTime()
{
    const CAutoLock lock(m_thread.Lock());
    m_timer = Timer::kIdle;
    m_thread.Wake();
    return kOk;
}

bool CCastDockVideoSource::PlayNextBlock()
{
    Block block;
    {
        const CAutoLock lock(m_thread.Lock());
        if (!m_thread.Wait([this]() VANTU_REQUIRES(m_thread.Lock()) { return !m_queue.empty(); }))
            return false;
        block = std::move(m_queue.front());
        m_queue.pop_front();
    }
    DoFeed(std::exchange(block, {}));

    uint32_t ulTimestampMs = 0;
    while (const RefPtr<IVideoFrame> pFrame = ProduceFrame(ulTimestampMs)) {
        const std::optional<Presentation> due = WaitUntilDue(ulTimestampMs);
        if (!due)
            return false;
        if (m_pObserver && due->playTimeMs)
            m_pObserver->OnPlayTime(*due->playTimeMs);
        Present(pFrame);
    }
    return true;
}

void CCastDockVideoSource::DoFeed(const Block& block)
{
    const KvResult result = m_pPlugin->InputData(block.pData->Data(), block.pData->DataLength(), block.ulParam1,
                                                 block.ulParam2, m_pAllocator.Get());
    if (result != kOk)
        Site(__func__).Error("m_pPlugin->InputData failed. sr = 0x%x.", result);
}

RefPtr<IVideoFrame> CCastDockVideoSource::ProduceFrame(uint32_t& ulTimestampMs)
{
    RefPtr<IVideoFrame> pFrame;
    const KvResult result = m_pPlugin->OutputFrame(pFrame.Put(), &ulTimestampMs);
    if (result == kOk)
        return pFrame;
    Site(__func__).Error("m_pPlugin->OutputFrame failed. sr = 0x%x.", result);
    return nullptr;
}

// It also marks the wait as begun, under the same lock, so that no change of the clock can slip in between.
auto CCastDockVideoSource::CalcPresent(uint32_t ulFrameTimestampMs) -> Presentation
{
    const CAutoLock lock(m_thread.Lock());
    Presentation presentation;
    if (m_clockOffsetMs) {
        const uint32_t ulPlayTimeMs = NowMs() + *m_clockOffsetMs;
        presentation = {ulPlayTimeMs,
                        IsNewerTimestamp(ulFrameTimestampMs, ulPlayTimeMs) ? ulFrameTimestampMs - ulPlayTimeMs : 0};
    }
    m_timer = presentation.ulDelayMs != 0 ? Timer::kWaiting : Timer::kIdle;
    return presentation;
}

auto CCastDockVideoSource::WaitUntilDue(uint32_t ulFrameTimestampMs) -> std::optional<Presentation>
{
    const TraceSite site = Site("Thread_Working");
    for (;;) {
        const Presentation presentation = CalcPresent(ulFrameTimestampMs);
        if (presentation.ulDelayMs == 0)
            return presentation;

        site.Info("advise time.now = %u,ulFrameTimestampMs =%u,ulPlayTimeMs =%u,delayMs =%u.", NowMs(),
                  ulFrameTimestampMs, *presentation.playTimeMs, presentation.ulDelayMs);
        const std::optional<Timer> outcome = WaitForTimer(presentation.ulDelayMs);
        if (!outcome)
            return std::nullopt;
        if (*outcome != Timer::kOutdated) {
            site.Info("advise time out.now = %u.", NowMs());
            return presentation;
        }
        site.Info("recalc time to present,advise time break.now = %u.", NowMs());
    }
}

auto CCastDockVideoSource::WaitForTimer(uint32_t ulDelayMs) -> std::optional<Timer>
{
    // Declared before the lock, and so given up after it: that waits for OnTime, which takes the lock.
    CTimerHolder timer;
    if (const KvResult result = timer.Advise(m_pTimeSchedule.Get(), ulDelayMs, false, this); Failed(result)) {
        Site("Thread_Working").Error("m_pTimeSchedule->AdviseTime failed. sr = 0x%x.", result);
        (void)OnTime(); // it always succeeds: the frame is presented at once
    }

    const CAutoLock lock(m_thread.Lock());
    const bool bRunning =
        m_thread.Wait([this]() VANTU_REQUIRES(m_thread.Lock()) { return m_timer != Timer::kWaiting; });
    const Timer outcome = std::exchange(m_timer, Timer::kIdle);
    return bRunning ? std::optional(outcome) : std::nullopt;
}

void CCastDockVideoSource::Present(const RefPtr<IVideoFrame>& pFrame)
{
    const CAutoLock lock(m_output.DeliveryLock());
    const uint32_t ulStart = NowMs();
    m_output.DoDeliverVideo(pFrame.Get(), ulStart, nullptr);
    m_pLastFrame = pFrame;
    Site("Thread_Working").Info("CVideoOutput::DoDeliverVideo use time = %u.", NowMs() - ulStart);
}

} // namespace vantu
