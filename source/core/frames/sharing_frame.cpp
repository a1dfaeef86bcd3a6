/*
 * Packs the arguments of the sharing interface into records, unpacks them again for delivery, and
 * checks them before pixels are read. ReadSharingFrame comes first, since it tests the pointers
 * that the record is built from. CheckSharingFrame then tests geometry, type and even size in that
 * order, and stops at the first refusal. Cursor shapes have a separate check, which reports only
 * by its result.
 */
#include "core/frames/sharing_frame.h"

namespace vantu {
namespace {

void TraceBadData(const TraceSite& site, const uint8_t* pData, size_t nLength)
{
    site.Error("invalid argument. pData = 0x%x,ulDataLen = %u.", TraceAddress(pData), static_cast<uint32_t>(nLength));
}

} // namespace

KvResult ASFrame::DeliverTo(IASInput& input) const
{
    // The format, region and size are passed as addresses inside this record, so they are valid no
    // longer than the record itself.
    return input.ReceiveASData(ulId, data.data(), static_cast<uint32_t>(data.size()), &format, &rgnValid,
                               changed.data(), static_cast<uint32_t>(changed.size()), &logicalSize, ulTimestamp);
}

KvResult ASCursor::DeliverTo(IASInput& input) const
{
    return input.ReceiveCursorData(ulId, &info, &logicalSize, &position, ulTimestamp);
}

std::optional<ASFrame> ReadSharingFrame(const TraceSite& site, uint32_t ulId, const uint8_t* pData, uint32_t ulDataLen,
                                        const ASFormat* pFormat, const ASRgn* prgnValid, const ASRgn* prgnChanged,
                                        uint32_t ulChangedRgnNum, const ASSize* pLogicalSize, uint32_t ulTimestamp)
{
    if (!pData || ulDataLen == 0 || !pFormat || !prgnValid || !pLogicalSize) {
        TraceBadData(site, pData, ulDataLen);
        return std::nullopt;
    }
    // A null pointer with a count of 0 is accepted and becomes an empty span.
    if (!prgnChanged && ulChangedRgnNum != 0) {
        site.Error("invalid argument. NULL == prgnChanged && ulChangedRgnNum = %u.", ulChangedRgnNum);
        return std::nullopt;
    }
    // The format, valid region and logical size are copied, while data and changed still point
    // into the caller's memory.
    return ASFrame{ulId,          {pData, ulDataLen}, *pFormat, *prgnValid, {prgnChanged, ulChangedRgnNum},
                   *pLogicalSize, ulTimestamp};
}

bool CheckSharingGeometry(const TraceSite& site, const ASFrame& frame)
{
    const ASFormat& fmt = frame.format;
    const ASRgn& rgn = frame.rgnValid;
    // One message at most is traced, for the first test that fails. I420 of 4 x 4 needs 16 + 4 + 4
    // = 24 bytes, so 23 are refused. For a type without a layout PictureSize is 0 and the length
    // test lets any length pass.
    if (fmt.ulWidth == 0 || fmt.ulHeight == 0)
        site.Error("invalid argument. fmt.ulWidth = %u,fmt.ulHeight = %u.", fmt.ulWidth, fmt.ulHeight);
    else if (IsEmpty(rgn) || !LiesInside(rgn, fmt.ulWidth, fmt.ulHeight))
        site.Error("invalid argument. fmt.ulWidth = %u,fmt.ulHeight = %u,rgnValid = (%u,%u)(%u,%u).", fmt.ulWidth,
                   fmt.ulHeight, rgn.ulX, rgn.ulY, rgn.ulWidth, rgn.ulHeight);
    else if (frame.data.size() < PictureSize(fmt))
        TraceBadData(site, frame.data.data(), frame.data.size());
    else
        return true;
    return false;
}

bool CheckEvenSize(const TraceSite& site, const ASFormat& format)
{
    // Sharing I420 has the layout of video I420, so the video check serves for both. Other types
    // pass, whatever their size.
    return format.astype != atI420 || CheckEvenSize(site, VideoFormat{vtI420, format.ulWidth, format.ulHeight}, "I420");
}

bool CheckSharingFrame(const TraceSite& site, const ASFrame& frame, const ASTypeSet& types)
{
    if (!CheckSharingGeometry(site, frame))
        return false;

    const ASType astype = frame.format.astype;
    // The set decides what the consumer takes, not LayoutOf: atRGB32 has a layout and is still
    // refused when the set lacks it.
    if (types.Contains(astype))
        return CheckEvenSize(site, frame.format);
    if (astype == atRGB32 || astype == atRGB32VFlip)
        site.Error("invalid argument. atRGB32 and atRGB32VFlip are not implemented.");
    else
        site.Error("invalid argument. unknown astype %d.", astype);
    return false;
}

bool CoversItsGeometry(const ASCursorInfo& info)
{
    if (info.nWidth <= 0 || info.nHeight <= 0 || info.nWidthBytes <= 0)
        return false;
    // Bits are rounded up to whole bytes: 33 pixels of 1 bit need 5 bytes. Both products use 64
    // bits, because two large int values could overflow.
    const int64_t llRowBytes = (int64_t{info.nWidth} * info.ucBitsPixel + 7) / 8;
    const int64_t llRunBytes = int64_t{info.nWidthBytes} * info.nHeight;
    // The AND mask is measured with the same stride and height as the XOR bits. At 32 x 32 pixels,
    // 1 bit and a stride of 4, each run needs 128 bytes.
    const bool bMaskCovers = info.ucBitsPixel != 1 || (info.pAndBits && info.ulAndBitsLen >= llRunBytes);
    return llRowBytes <= info.nWidthBytes && info.pXorBits && info.ulXorBitsLen >= llRunBytes && bMaskCovers;
}

} // namespace vantu
