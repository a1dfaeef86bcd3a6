#pragma once

#include "core/os/lock.h"
#include "receive/channel/channel_kind.h"
#include "transport/fec/rs_fec_recover.h"

namespace vantu {

// From the RTP packets of one source to its coded pictures: the header checks, forward error correction and the
// depacketiser. It traces on its channel's behalf. Any thread may call; it calls nobody back.
class CRtpIntake
{
public:
    CRtpIntake(const TraceSite& trace, const ChannelKind& kind);
    // Traces the use of its pool, so every record must be gone by then.
    ~CRtpIntake();

    // Both start the depacketiser afresh. Init comes before the first packet, and so needs no lock.
    [[nodiscard]] bool Init(uint32_t ulSSRC) VANTU_NO_THREAD_SAFETY_ANALYSIS;
    void Uninit();

    [[nodiscard]] KvResult SetFecConfig(uint32_t bEnable, int8_t nPayloadType);
    [[nodiscard]] KvResult GetFecConfig(uint32_t* pbEnable, uint8_t* pPayloadType) const;
    uint8_t FecPayloadType() const { return m_uFecPayloadType; }

    // Whether these bytes are a packet of this stream. On the host's thread, without the lock: of the unpacker it
    // reads only the format, which never changes.
    bool Accepts(const TraceSite& site, std::span<const uint8_t> bytes) const VANTU_NO_THREAD_SAFETY_ANALYSIS;
    void TraceReceived(std::span<const uint8_t> bytes) const { TracePacket(m_receiveLog, bytes); }

    // Takes an accepted packet and gives the pictures that it finished or showed to be lost. Rebuilt packets come from
    // packetPool.
    BsRecordList ProcessRtpPacket(const BufferPtr& pPacket, CSimpleBufferPool& packetPool);

    // The unpacker traces only the tag, so this needs no lock.
    void DumpToLog(const char* szTag) const VANTU_NO_THREAD_SAFETY_ANALYSIS { m_unpacker.DumpToLog(szTag); }
    void Inquire() const;

private:
    const char* ProcessOperation() const { return m_kind.Decodes() ? "ProcessRtpPacket" : "ProcessRTPPacket"; }
    bool AcceptsRecovered(std::span<const uint8_t> bytes) const VANTU_REQUIRES(m_cs);
    void TracePacket(const CRtpInfoLog& log, std::span<const uint8_t> bytes) const;
    void TraceBuilt(const BsRecord& record) const;

    const TraceSite m_trace;
    const ChannelKind m_kind;
    uint32_t m_ulSSRC = 0;
    CRtpInfoLog m_receiveLog;
    CRtpInfoLog m_recoverLog;
    CSimpleBufferPool m_bitstreamPool;

    // Written under the lock, but read without it, so that the host's thread never waits for a recovery.
    std::atomic<uint32_t> m_bFecEnabled = 0;
    std::atomic<uint8_t> m_uFecPayloadType = kDefaultFecPayloadType;

    CCriticalSection m_cs; // Guards what follows.
    CRsFECRecover m_rsfecrecover VANTU_GUARDED_BY(m_cs);
    CUnpacker m_unpacker VANTU_GUARDED_BY(m_cs);
};

} // namespace vantu
