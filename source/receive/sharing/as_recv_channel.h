#pragma once

#include "receive/channel/recovery.h"
#include "receive/decode/as_decoder.h"
#include "receive/sharing/screen_receiver.h"
#include "transport/play/as_play_control.h"
#include "vantu/sharing_recv_channel.h"

namespace vantu {

// Shows a screen that is shared as sharing data. Lost pictures are queued too, for its rules run in the decoder. Under
// a backlog it gives up the upper temporal layers, for good; then pictures that are not base pictures; then all.
class CASRecvChannel final : public CScreenReceiver<IASRecvChannel, CRecvBody>
{
public:
    [[nodiscard]] static KvResult CreateInstance(uint32_t ulSSRC, uint32_t ulCodec, bool bChromaUpsample,
                                                 IASRecvChannelObserver_RealTime* pObserver,
                                                 ITimeSchedule* pTimeSchedule, ISessionObj* pSession,
                                                 IASRecvChannel** ppOut);

    CASRecvChannel();
    // Before the channel is registered with its session, and so without the locks.
    [[nodiscard]] bool Init(uint32_t ulSSRC, uint32_t ulCodec, bool bChromaUpsample,
                            IASRecvChannelObserver_RealTime* pObserver, ITimeSchedule* pTimeSchedule,
                            ISessionObj* pSession) VANTU_NO_THREAD_SAFETY_ANALYSIS;

private:
    static constexpr uint8_t kNoTemporalLimit = 255;

    void AdmitRecords(BsRecordList records) override;
    [[nodiscard]] bool DecodeControl(const BsRecord& record, PlayBacklog& backlog) override;
    void LowerTemporalLimit(const BsRecord& record) VANTU_REQUIRES(m_csTemporalLimit);
    bool IsAboveTemporalLimit(const BsRecord& record) const VANTU_REQUIRES(m_csTemporalLimit)
    {
        return record.temporal_id > m_uTemporalLimit;
    }
    void TraceDrop(const char* szReason, const BsRecord& record) const;

    std::optional<DecodedPicture> DecodeFrame(const BsRecord& record, std::span<const uint8_t> bits)
        VANTU_REQUIRES(m_csState) override;
    PlayTime GetPlayTime(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog)
        VANTU_REQUIRES(m_csPlay) override;
    [[nodiscard]] bool SkipRendering(uint32_t ulNow, PlayBacklog backlog) VANTU_REQUIRES(m_csPlay) override;
    std::optional<uint32_t> GetCursorPlayTime(uint32_t ulBuffered, uint32_t ulTimestamp, uint32_t ulNow)
        VANTU_REQUIRES(m_csPlay) override;

    void RequestIdrForHost() override { m_recovery.AskForSendIDRFrame(LastRecordOfCodec()); }
    CTovDecoder& Decoder() VANTU_REQUIRES(m_csState) override { return m_decoder.Codec().Decoder(); }
    void DumpCodec(const char* szTag) VANTU_REQUIRES(m_csState) override { m_decoder.Codec().DumpToLog(szTag); }

    CSharingRecovery m_recovery{m_trace};
    CASDecoder m_decoder;
    CASPlayControl m_playcontroller VANTU_GUARDED_BY(m_csPlay);

    CCriticalSection m_csTemporalLimit; // Held while the limit is applied to the queue, so that nothing slips past it.
    uint8_t m_uTemporalLimit VANTU_GUARDED_BY(m_csTemporalLimit) = kNoTemporalLimit;
};

} // namespace vantu
