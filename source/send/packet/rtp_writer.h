#pragma once

#include "core/memory/simple_buffer_pool.h"
#include "core/trace.h"
#include "transport/rtp/rtp_packet.h"

namespace vantu {

// One of the packets that carry a NAL unit: the whole unit when nCount is 1, else an FU-A fragment of it.
struct NalPiece
{
    std::span<const uint8_t> nal;
    size_t nIndex;
    size_t nCount;

    bool IsFirst() const { return nIndex == 0; }
    bool IsLast() const { return nIndex + 1 == nCount; }
};

// Writes the packets of one RTP stream, numbered on from a random start.
class CRtpWriter
{
public:
    void Init(uint32_t ulSSRC, uint8_t uPayloadType);
    void SetTimestamp(uint32_t ulTimestamp) { m_param.timestamp = ulTimestamp; }
    // Of the last packet written.
    const RtpHeaderInfo& Header() const { return m_param; }

    // The extension is a whole block or empty. Null, traced at the site, when there is no buffer or it is too small.
    BufferPtr Write(const TraceSite& site, CSimpleBufferPool& pool, std::span<const uint8_t> extension,
                    const NalPiece& piece, bool bMarker);

    // The two steps of Write, for a packer that takes all the buffers of a layer before it numbers any packet.
    // Null, traced at the site, when the pool has none.
    static BufferPtr TakeBuffer(const TraceSite& site, CSimpleBufferPool& pool);
    // False, traced at the site, when the packet does not fit the buffer; the sequence number then stays.
    [[nodiscard]] bool Fill(const TraceSite& site, CSimpleBuffer& packet, std::span<const uint8_t> extension,
                            const NalPiece& piece, bool bMarker);

private:
    RtpHeaderInfo m_param;
};

} // namespace vantu
