#pragma once

#include "core/memory/aligned_mem.h"
#include "receive/decode/decoded_picture.h"
#include "receive/decode/tov_decoder.h"

namespace vantu {

// The one buffer into which every picture of a shared screen is decoded. It traces on its owner's behalf and takes no
// lock.
class CScreenBuffer final : public tovIBufferCallBack
{
public:
    explicit CScreenBuffer(const TraceSite& trace) : m_trace(trace) {}

    // Traces any format but I420.
    [[nodiscard]] bool CheckFormat(const tovPic& picture) const;

    // Numbers the picture that has just been decoded, from 1. Nothing when it does not lie in this buffer.
    std::optional<DecodedPicture> Describe(const tovPic& picture, CTovDecoder& decoder);

    tovResult QueryBuffer(uint8_t** ppBuffer, uint32_t ulSize) override;
    tovResult AddRef(uint8_t* pBuffer) override;
    tovResult Release(uint8_t* pBuffer) override;

private:
    static constexpr uint32_t kAlignment = 16;

    [[nodiscard]] bool CheckPointer(const char* szOperation, const char* szName, const void* pBuffer) const;

    const TraceSite m_trace;
    CHeapMem m_memI420{kAlignment};
    uint32_t m_ulFrameCount = 0;
};

} // namespace vantu
