#pragma once

#include "receive/channel/recovery.h"
#include "receive/channel/recv_body.h"
#include "receive/decode/layered_codec.h"
#include "receive/decode/video_decode_helper.h"
#include "transport/play/layered_play_control.h"

namespace vantu {

// The body of the receive channels for layered video. Pictures are judged on the task worker as soon as they are
// rebuilt, so that a loss is reported without waiting for the pictures queued before it.
class CLayeredRecvBody : public CRecvBody
{
protected:
    CLayeredRecvBody(const ChannelKind& kind, CLayeredPlayControl& playControl);
    ~CLayeredRecvBody() = default;

    // On the task worker: the congestion gate, under the play lock; and the pictures that are about to be queued.
    virtual bool PassesCongestionGate(const FrameToDecode& frame) const VANTU_REQUIRES(m_csPlay)
    {
        return m_layeredPlay.DecodeControl(frame);
    }
    virtual void OnAdmitted(const BsRecordList&) {}

    // Under the state lock. Decode traces its outcome.
    virtual CLayeredCodec& Codec() VANTU_REQUIRES(m_csState) = 0;
    virtual std::optional<DecodedPicture> Decode(const BsRecord& record, std::span<const uint8_t> bits)
        VANTU_REQUIRES(m_csState) = 0;

    PlayTime GetPlayTime(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog)
        VANTU_REQUIRES(m_csPlay) override;
    void RequestIdrForHost() final { m_recovery.AskForSendIDRFrame(LastRecordOfCodec()); }

    CLayeredRecovery m_recovery;

private:
    void AdmitRecords(BsRecordList records) final;
    bool Admits(const BsRecord& record);
    bool IsCongested(const BsRecord& record) const;

    [[nodiscard]] bool DecodeControl(const BsRecord& record, PlayBacklog& backlog) final;
    std::optional<DecodedPicture> DecodeFrame(const BsRecord& record, std::span<const uint8_t> bits)
        VANTU_REQUIRES(m_csState) final;
    [[nodiscard]] bool SkipRendering(uint32_t ulNow, PlayBacklog) VANTU_REQUIRES(m_csPlay) final
    {
        return m_layeredPlay.SkipRendering(ulNow);
    }
    CTovDecoder& Decoder() VANTU_REQUIRES(m_csState) final { return Codec().Decoder(); }
    void DumpCodec(const char* szTag) VANTU_REQUIRES(m_csState) final;

    CLayeredPlayControl& m_layeredPlay VANTU_GUARDED_BY(m_csPlay);

    // These two belong to the task worker.
    CVideoDecodeHelper m_helper;
    bool m_bFirstPicture = true; // asks for recovery whatever its layer, so that a newcomer need not wait
};

} // namespace vantu
