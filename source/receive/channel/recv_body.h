#pragma once

#include "core/arithmetic.h"
#include "receive/channel/channel_body.h"
#include "receive/channel/old_frame_skip.h"
#include "receive/channel/play_thread.h"
#include "receive/channel/recv_rate_log.h"
#include "receive/decode/decoded_picture.h"

namespace vantu {

// Both are empty for a channel without an observer.
using FrameTimeSink = std::function<void(uint64_t ullFrameNTPTimeMs)>;

template <class Observer>
FrameTimeSink SendFrameTimesTo(Observer* pObserver)
{
    if (!pObserver)
        return nullptr;
    // The observer's answer is not looked at.
    return [pObserver](uint64_t ullMs) { (void)pObserver->OnFrameNtpTime(LowWord(ullMs), HighWord(ullMs)); };
}

template <class Observer>
DecoderErrorSink SendDecoderErrorsTo(Observer* pObserver)
{
    return [pObserver](const char* szText, uint32_t ulLen) {
        if (pObserver)
            (void)pObserver->OnDecoderError(szText, ulLen); // the observer's answer is not looked at
    };
}

// The body of the receive channels. The host's thread checks and queues packets, the session's task worker makes
// pictures of them, and the channel's own thread decodes each, waits for its play time and delivers it.
class CRecvBody : public CChannelBody
{
protected:
    CRecvBody(const ChannelKind& kind, CPlayControl& playControl);
    ~CRecvBody() = default;

    // For Init: the first step and the last.
    [[nodiscard]] bool CheckTimeSchedule(const ITimeSchedule* pTimeSchedule) const;
    [[nodiscard]] bool Start(uint32_t ulSSRC, FrameTimeSink frameTimes, ITimeSchedule& timeSchedule,
                             ISessionObj& session);
    void Uninit() override;

    [[nodiscard]] KvResult TakeRtpPacket(const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs);
    [[nodiscard]] KvResult ReadDecodeInfo(uint32_t* pulInfo);

    // On the task worker. AdmitRecords passes those that are worth decoding to QueueWithin, which never lets more than
    // the bound wait: beyond it, what waits is dropped up to the newest picture that `restarts` names, and traced. It
    // answers false when that left none, so that the stream has to start afresh.
    void ProcessPacket(const QueuedPacket& packet) override;
    virtual void AdmitRecords(BsRecordList records) = 0;
    [[nodiscard]] bool QueueWithin(BsRecordList records, PlayBacklog bound, bool (*restarts)(const BsRecord&));

    // On the decoding thread, in this order. False from the first drops the record; it may shorten the backlog.
    [[nodiscard]] virtual bool DecodeControl(const BsRecord& record, PlayBacklog& backlog) = 0;
    // Under the state lock.
    virtual std::optional<DecodedPicture> DecodeFrame(const BsRecord& record, std::span<const uint8_t> bits)
        VANTU_REQUIRES(m_csState) = 0;
    // Under the play lock.
    [[nodiscard]] virtual bool SkipRendering(uint32_t ulNow, PlayBacklog backlog) VANTU_REQUIRES(m_csPlay) = 0;
    virtual void Deliver(const BsRecord& record, const DecodedPicture& picture, uint32_t ulNow) = 0;

    COldFrameSkip m_oldFrames;
    CPlayThread<BsRecord> m_threadDecoding;

private:
    struct DueFrame
    {
        DecodedPicture picture;
        ClearBitstream bits;
        PlayTime playTime;
    };

    void PlayRecord(const BsRecord& record, PlayBacklog backlog);
    std::optional<DueFrame> ProcessBsData(const BsRecord& record, PlayBacklog backlog);
    PlayTime SchedulePlay(const BsRecord& record, PlayBacklog backlog);
    void ReportDue(const BsRecord& record, DueFrame& frame);
    void Show(const BsRecord& record, const DecodedPicture& picture, PlayBacklog backlog);

    // A screen shared as video reports its bit streams when they are due; the others at once, with their delay.
    bool ReportsWhenDue() const { return m_kind.IsLayered() && !m_kind.IsCamera(); }

    FrameTimeSink m_frameTimes;
    CRecvRateLog m_rateLog;
};

} // namespace vantu
