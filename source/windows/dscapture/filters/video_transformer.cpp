/*
 * Turns MJPG samples into I420 pictures of the same size. Once the input has its type,
 * GetMediaType derives the output type from it, and DecideBufferSize asks the decoder how large a
 * buffer that picture needs. Transform then decodes from one sample's memory into the other's.
 * Preprepare and Transform share the decoder under the receive lock.
 */
#include "windows/dscapture/filters/video_transformer.h"

#include <climits>

#include "capture/call_site.h"
#include "windows/dscapture/base/media_sample.h"

namespace vantu {
namespace {

constexpr char kClass[] = "CQuonVideoTransformer";
constexpr CLSID kClassId{0x604A2329, 0x867A, 0x4094, {0x9F, 0x7D, 0xC8, 0xD0, 0x75, 0x37, 0x5A, 0x49}};
// A full byte of luma for each pixel, and two chroma bytes shared by four pixels: 8 + 2 * 8 / 4.
constexpr WORD kI420Bits = 12;

} // namespace

CQuonVideoTransformer::CQuonVideoTransformer() : CComObject(kClassId) {}

HRESULT CQuonVideoTransformer::Preprepare()
{
    const CAutoLock lock(ReceiveLock());
    // An unconnected filter will get no pictures, so the decoder is left alone and the caller can
    // tell this from a failure.
    if (!m_input.IsConnected() || !m_output.IsConnected())
        return S_FALSE;
    const CallSite site(this, kClass, "Preprepare");
    return site.Check(m_mjpgprocess.DoPrepareTJ(), "m_mjpgprocess.DoPrepareTJ failed!") ? S_OK : E_FAIL;
}

HRESULT CQuonVideoTransformer::CheckInputType(const AM_MEDIA_TYPE& type) const
{
    const auto header = VideoHeaderOf(type);
    return header && !header->bInterlaced && type.subtype == MEDIASUBTYPE_MJPG ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

std::optional<CMediaType> CQuonVideoTransformer::GetMediaType()
{
    const auto input = VideoHeaderOf(m_input.CurrentMediaType());
    if (!input)
        return std::nullopt;

    BITMAPINFOHEADER bitmap{};
    bitmap.biSize = sizeof(bitmap);
    bitmap.biWidth = input->bitmap.biWidth;
    // The output height is positive even when the input gives a negative one.
    bitmap.biHeight = labs(input->bitmap.biHeight);
    bitmap.biPlanes = 1;
    bitmap.biBitCount = kI420Bits;
    bitmap.biCompression = kSubtypeI420.Data1;
    // 640 x 480 gives 460,800 bytes.
    bitmap.biSizeImage = static_cast<DWORD>(bitmap.biWidth) * static_cast<DWORD>(bitmap.biHeight) * 3 / 2;

    // Used as a divisor for the bit rate below, so a missing interval is replaced by a default. At
    // 333,333 units, 640 x 480 comes to 110,592,110 bits per second.
    const REFERENCE_TIME timePerFrame = input->TimePerFrameOrDefault();
    CMediaType type = CMediaType::Video(kSubtypeI420, bitmap, timePerFrame);
    // The format block is written to next, so a type without one ends here.
    if (!type.pbFormat)
        return std::nullopt;
    reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)->dwBitRate =
        static_cast<DWORD>(kTimeUnitsPerSecond * bitmap.biSizeImage * CHAR_BIT / timePerFrame);
    return type;
}

HRESULT CQuonVideoTransformer::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES& request)
{
    const BITMAPINFOHEADER& bitmap = VideoHeaderOf(m_output.CurrentMediaType())->bitmap;
    // The decoder's own figure is used rather than biSizeImage. It is 64 bits wide and must fit
    // the LONG in the allocator's properties.
    const uint64_t size =
        CMjpgProcess::DestinationSize(static_cast<uint32_t>(bitmap.biWidth), static_cast<uint32_t>(bitmap.biHeight));
    if (size > LONG_MAX)
        return E_FAIL;
    return RequireAllocatorProperties(pAllocator, {1, static_cast<LONG>(size), 1, request.cbPrefix});
}

HRESULT CQuonVideoTransformer::Transform(IMediaSample* pIn, IMediaSample* pOut)
{
    BYTE* pJpeg = nullptr;
    BYTE* pPicture = nullptr;
    // All three calls are made before the first result is tested; the first failure in this order
    // is returned.
    for (const HRESULT hr : {CopySampleAttributes(pIn, pOut), pIn->GetPointer(&pJpeg), pOut->GetPointer(&pPicture)}) {
        if (FAILED(hr))
            return hr;
    }

    const BITMAPINFOHEADER& bitmap = VideoHeaderOf(m_output.CurrentMediaType())->bitmap;
    // The input is limited to the bytes in use, the output to the full capacity of the buffer.
    const bool bDecoded = m_mjpgprocess.Mjpg2I420(
        {pJpeg, static_cast<size_t>(pIn->GetActualDataLength())}, static_cast<uint32_t>(bitmap.biWidth),
        static_cast<uint32_t>(bitmap.biHeight), {pPicture, static_cast<size_t>(pOut->GetSize())});
    // S_FALSE drops this picture and lets the stream go on, where an error would not.
    if (!CallSite(this, kClass, "Transform").Check(bDecoded, "m_mjpgprocess.Mjpg2I420 failed!"))
        return S_FALSE;
    // The length is that of the picture, as the buffer may be larger.
    return pOut->SetActualDataLength(static_cast<LONG>(bitmap.biSizeImage));
}

} // namespace vantu
