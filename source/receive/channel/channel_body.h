#pragma once

#include "receive/channel/bitstream_decryptor.h"
#include "receive/channel/channel_statistics.h"
#include "receive/channel/packet_queue.h"
#include "receive/channel/rtp_intake.h"
#include "receive/decode/tov_decoder.h"
#include "transport/play/play_control.h"

namespace vantu {

// What every receive and parse channel is made of. The family:
//
//   CChannelBody          packets in, pictures rebuilt and decrypted, time references, statistics
//     CRecvBody           a thread that decodes, waits for the play time and delivers
//       CLayeredRecvBody  the rules and requests of layered video
//     CParseBody          everything on the task worker
//       CLayeredParseBody
//
// CChannelFront puts a public interface before a body, and the channel itself adds its codec and its output.
//
// Two locks. The state lock is held while the codec, the host's filter or its bit-stream observer runs; the task worker
// of a receive channel never takes it, so one slow decoder cannot hold up the session's other channels. The play lock,
// taken inside it or alone, is never held across a call to the host.
class CChannelBody : private IRecvObj
{
protected:
    // The play control belongs to the derived class and is not touched before Register.
    CChannelBody(const ChannelKind& kind, CPlayControl& playControl);
    ~CChannelBody() = default;

    // For Init. Both trace what is wrong.
    [[nodiscard]] bool CheckSession(const ISessionObj* pSession) const;
    [[nodiscard]] bool CheckInit(const char* szMember, bool bSucceeded) const;
    void Register(uint32_t ulSSRC, ISessionObj& session);

    // Before destruction, also after a failed Init: on return no other thread is in the channel.
    virtual void Uninit();

    // The operations that CChannelFront passes on.
    void UpdateAudioReference(uint64_t ullNTPTimestamp);
    void SetDecryption(IBitstreamEncryptionFilter* pDecryption);
    void SetObserver(IBitstreamObserver_RealTime* pObserver);
    void Dump(const char* szTag);
    virtual void RequestIdrForHost() = 0;
    // The host is asking whether frames still come.
    static void OnHostPoll() {}

    // On the host's thread.
    std::optional<BsRecord> LastRecordOfCodec();
    [[nodiscard]] bool CheckRtpSize(const uint8_t* pData, uint32_t ulLen) const;
    BufferPtr CopyToPool(const char* szOperation, std::span<const uint8_t> bytes) const;
    // For the task worker; traces what had to be dropped for it.
    void QueuePacket(const char* szOperation, QueuedPacket packet);

    // On the task worker.
    virtual void ProcessPacket(const QueuedPacket& packet) = 0;
    BsRecordList Depacketise(const BufferPtr& pPacket) { return m_intake.ProcessRtpPacket(pPacket, *m_pPacketPool); }

    // Under the state lock.
    virtual CTovDecoder& Decoder() VANTU_REQUIRES(m_csState) = 0;
    virtual void DumpCodec(const char* szTag) VANTU_REQUIRES(m_csState) = 0;
    virtual void DumpCursor(const char*) VANTU_REQUIRES(m_csState) {}
    void ReportBitstream(const BsRecord& record, std::span<const uint8_t> bits, VideoSize size,
                         const PlayTime& playTime) const VANTU_REQUIRES(m_csState);
    void TraceBeginning(const BsRecord& record) const VANTU_REQUIRES(m_csState);
    void TraceFinished(const BsRecord& record, std::span<const uint8_t> bits) const VANTU_REQUIRES(m_csState);

    // Under the play lock.
    virtual PlayTime GetPlayTime(uint32_t ulNow, uint32_t ulRtpTimestamp, PlayBacklog backlog)
        VANTU_REQUIRES(m_csPlay) = 0;
    virtual void StoreAudioReference(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulNow) VANTU_REQUIRES(m_csPlay);

    TraceSite Site(const char* szOperation) const { return {this, m_kind.szClass, szOperation}; }

    const ChannelKind m_kind;
    const TraceSite m_trace;
    uint32_t m_ulSSRC = 0;
    CRtpIntake m_intake;
    CPacketQueue m_packets;
    CChannelStatistics m_statistics;

    CCriticalSection m_csState;
    CBitstreamDecryptor m_decryptor VANTU_GUARDED_BY(m_csState);

    CCriticalSection m_csPlay;
    CPlayControl& m_playControl VANTU_GUARDED_BY(m_csPlay);

private:
    void SyncNTPTimestamp(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulRtpTimestamp) final;

    ISessionObj* m_pSession = nullptr;
    CSimpleBufferPool* m_pPacketPool = nullptr;
    IBitstreamObserver_RealTime* m_pBitstreamObserver VANTU_GUARDED_BY(m_csState) = nullptr;
};

} // namespace vantu
