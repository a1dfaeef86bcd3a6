#pragma once

#include "receive/unpack/bs_record.h"
#include "receive/unpack/frame_assembler.h"
#include "transport/rtp/rtp_packet.h"

namespace vantu {

// Which header-extension element describes the pictures of a stream.
enum class PayloadFormat
{
    kLayeredVideo, // element 3: camera video, sharing as video and desktop sharing
    kSharingData,  // element 4
};

// Rebuilds coded pictures from RTP packets that carry them whole or as FU-A fragments. It traces as CVideoUnpacker or
// CASUnpacker. Its owner serialises all calls.
class CUnpacker
{
public:
    explicit CUnpacker(PayloadFormat format);

    // Whether the packet has the element that this format needs.
    bool CanBeHandled(const RtpPacket& packet) const;

    // Takes a valid RTP packet that can be handled (null is traced and ignored), and keeps a reference for as long as
    // it needs it.
    void FeedRtpPacket(const BufferPtr& pRtpBuffer);

    // Appends the pictures that are ready or lost, oldest first.
    void Produce(CSimpleBufferPool& pool, BsRecordList& records);

    // Releases every packet held, and takes the next packets as the start of a new stream.
    void Reset() { m_assembler.Reset(); }

    void DumpToLog(const char* szTag) const { m_assembler.DumpToLog(szTag); }
    void Inquire() const { m_assembler.Inquire(); }

private:
    using Frame = CFrameAssembler::Frame;
    using Outcome = CFrameAssembler::Outcome;

    [[nodiscard]] bool CheckPayload(std::span<const uint8_t> payload) const;
    Outcome ProduceFrame(const Frame& frame, CSimpleBufferPool& pool, BsRecordList& records) const;
    [[nodiscard]] bool VerifyLayerid(const Frame& frame, uint16_t usLayerId) const;
    BsRecord Describe(const CFrameAssembler::Packet& packet) const;

    const PayloadFormat m_format;
    const TraceSite m_trace;
    CFrameAssembler m_assembler;
};

} // namespace vantu
