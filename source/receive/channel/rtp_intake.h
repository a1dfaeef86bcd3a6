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

    // Both start the depacketiser afresh.
    [[nodiscard]] bool Init(uint32_t ulSSRC);
    void Uninit();

    [[nodiscard]] KvResult SetFecConfig(uint32_t bEnable, int8_t nPayloadType);
    [[nodiscard]] KvResult GetFecConfig(uint32_t* pbEnable, uint8_t* pPayloadType) const;
    uint8_t FecPayloadType() const { return m_uFecPayloadType; }

    // Whether these bytes are a packet of this stream.
    bool Accepts(const TraceSite& site, std::span<const uint8_t> bytes) const;
    void TraceReceived(std::span<const uint8_t> bytes) const { TracePacket(m_receiveLog, bytes); }

    // Takes an accepted packet and gives the pictures that it finished or showed to be lost. Rebuilt packets come from
    // packetPool.
    BsRecordList ProcessRtpPacket(const BufferPtr& pPacket, CSimpleBufferPool& packetPool);

    void DumpToLog(const char* szTag) const { m_unpacker.DumpToLog(szTag); }
    void Inquire() const;

private:
    const char* ProcessOperation() const { return m_kind.Decodes() ? "ProcessRtpPacket" : "ProcessRTPPacket"; }
    bool AcceptsRecovered(std::span<const uint8_t> bytes) const;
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
    CRsFECRecover m_rsfecrecover;
    CUnpacker m_unpacker;
};

} // namespace vantu
