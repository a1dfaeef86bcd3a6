/*
 * Gives the codec one block of memory for all pictures and describes each result as a view into
 * it. QueryBuffer sizes the block, while AddRef and Release merely compare addresses, since there
 * is nothing to count. A description is good until the next QueryBuffer, after which its pixels
 * may have moved or been overwritten.
 */
#include "receive/decode/screen_buffer.h"

namespace vantu {

namespace {

// Rounds up, because a partly covered macroblock counts as a whole one: 1080 pixels give 1095 / 16
// = 68.
constexpr uint32_t Macroblocks(uint32_t ulPixels)
{
    constexpr uint32_t kMacroblockSize = 16;
    return (ulPixels + kMacroblockSize - 1) / kMacroblockSize;
}

} // namespace

bool CScreenBuffer::CheckFormat(const tovPic& picture) const
{
    if (picture.Format != VIDEOFMT_I420)
        m_trace.Error("DecodeFrame() VIDEOFMT_I420 != pic.Format pic.Format = %d.", picture.Format);
    return picture.Format == VIDEOFMT_I420;
}

std::optional<DecodedPicture> CScreenBuffer::Describe(const tovPic& picture, CTovDecoder& decoder)
{
    // Tested before the count goes up, so a picture that lies elsewhere uses up no number.
    if (!CheckPointer("DecodeFrame", "pic.Data[0]", picture.Data[0]))
        return std::nullopt;

    const VideoRegion rgnValid = ValidRegionOf(picture);
    // The pixels run from the first plane over the lengths of all three, which takes the planes to
    // lie back to back. The number of quantisers follows the valid region: 1920 x 1080 gives 120 *
    // 68 = 8160.
    DecodedPicture decoded{.rgnValid = rgnValid,
                           .ulId = ++m_ulFrameCount,
                           .format = {atI420, picture.Size.Width, picture.Size.Height},
                           .pixels = {picture.Data[0], picture.Length[0] + picture.Length[1] + picture.Length[2]},
                           .pQpInfo = decoder.GetQpInfo(),
                           .ulQPInfoSize = Macroblocks(rgnValid.ulWidth) * Macroblocks(rgnValid.ulHeight)};
    m_trace.Info("DecodeFrame(), pQpInfo=%p, ulQPInfoSize=%u, %d, %d", static_cast<const void*>(decoded.pQpInfo),
                 decoded.ulQPInfoSize, rgnValid.ulWidth, rgnValid.ulHeight);
    return decoded;
}

tovResult CScreenBuffer::QueryBuffer(uint8_t** ppBuffer, uint32_t ulSize)
{
    if (!m_memI420.Reallocate(ulSize)) {
        m_trace.Error("QueryBuffer() m_memI420.Reallocate failed!  wantsize = %d.", ulSize);
        return Code_OutOfMemory;
    }
    *ppBuffer = m_memI420.Data();
    return Code_Ok;
}

tovResult CScreenBuffer::AddRef(uint8_t* pBuffer)
{
    (void)CheckPointer("AddRef", "buffer", pBuffer); // a mismatch is only traced
    return Code_Ok;
}

tovResult CScreenBuffer::Release(uint8_t* pBuffer)
{
    (void)CheckPointer("Release", "buffer", pBuffer); // a mismatch is only traced
    return Code_Ok;
}

bool CScreenBuffer::CheckPointer(const char* szOperation, const char* szName, const void* pBuffer) const
{
    const void* pOwn = m_memI420.Data();
    if (pBuffer != pOwn)
        m_trace.Error("%s() memory mismatch!  %s = %p,m_memI420.GetPointer() = %p", szOperation, szName, pBuffer, pOwn);
    return pBuffer == pOwn;
}

} // namespace vantu
