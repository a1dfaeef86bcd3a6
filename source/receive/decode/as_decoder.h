#pragma once

#include "receive/decode/screen_buffer.h"
#include "receive/decode/sharing_codec.h"
#include "video/video_process.h"

namespace vantu {

// Decodes sharing data to I420 or, where its owner allows and the content gains from it, to I444. The owner serialises
// all calls.
class CASDecoder
{
public:
    [[nodiscard]] bool Init(uint32_t ulVariant, bool bChromaUpsample, DecoderErrorSink sink);

    std::optional<DecodedPicture> DecodeFrame(const BsRecord& record, std::span<const uint8_t> bits,
                                              IRequestRecovering& recovery);

    CSharingCodec& Codec() { return m_codec; }

private:
    bool WantsChromaUpsample();
    bool GetApplyPostChromaUpsample();
    void UpsampleChroma(DecodedPicture& picture);

    const TraceSite m_trace{this, "CASDecoder"};
    CScreenBuffer m_buffer{m_trace};
    CSharingCodec m_codec{m_trace};
    CVideoProcess m_process;
    CHeapMem m_memI444;
    bool m_bChromaUpsample = false;
};

} // namespace vantu
