#pragma once

#include "receive/decode/decoded_picture.h"
#include "receive/decode/frame_buffer_map.h"
#include "receive/decode/layered_codec.h"

namespace vantu {

// Decodes camera video into frames of an allocator. The owner serialises all calls.
class CVideoDecoder
{
public:
    [[nodiscard]] bool Init(IVideoFrameAllocator* pAllocator, uint32_t ulMode, DecoderErrorSink sink);

    std::optional<DecodedPicture> DecodeFrame(const BsRecord& record, std::span<const uint8_t> bits);
    void Postprocess(bool bEnable) { m_codec.Decoder().Postprocess(bEnable); }

    CLayeredCodec& Codec() { return m_codec; }

private:
    const TraceSite m_trace{this, "CVideoDecoder"};
    CFrameBufferMap m_buffers{m_trace};
    CLayeredCodec m_codec{m_trace};
};

} // namespace vantu
