/*
 * Checks raw pictures from the host and feeds them to the library as I420. I420 input is copied as
 * it is, while the four RGB kinds share one path that trims the picture to even sides and converts
 * it. Both paths end in FeedASData_2_I420, which tells the library the format when it has changed
 * and then passes a fill procedure that writes into the library's buffer. ShareData must have
 * succeeded before a feed can work, and m_cs guards the sharing object, the remembered format and
 * the converter.
 */
#include "sharing/capturer/external_source_port.h"

#include "core/arithmetic.h"
#include "core/frames/pixel_layout.h"

#include <algorithm>
#include <cstdlib>
#include <span>

namespace vantu {

struct CExternalSourcePort::RgbKind
{
    const char* szOperation;
    const char* szFillName;
    ColorSpace space;
    uint32_t ulPixelBytes;
};

namespace {

using RgbKind = CExternalSourcePort::RgbKind;

// The first name marks the host's call in the traces and the second the fill, since all four kinds
// run through the same FeedRgb and transproc.
constexpr RgbKind kRgba8888{"FeedASData_RGBA8888", "transproc_RGBA8888_2_I420", ColorSpace::kRGBA, 4};
constexpr RgbKind kRgb565{"FeedASData_RGB565", "transproc_RGB565_2_I420", ColorSpace::kRGB565, 2};
constexpr RgbKind kRgba4444{"FeedASData_RGBA4444", "transproc_RGBA4444_2_I420", ColorSpace::kRGBA4444, 2};
constexpr RgbKind kBgra8888{"FeedASData_BGRA8888", "transproc_BGRA8888_2_I420", ColorSpace::kBGRA, 4};

// Travels to transproc through the library's void* context. It lives on FeedRgb's stack, so the
// library must be done with it before set_data returns.
struct Conversion
{
    const RgbKind& kind;
    PictureView source;
    CVideoProcess& process;
};

bool copyproc(void* pDestination, int32_t lLen, void* pContext)
{
    const auto& data = *static_cast<std::span<const uint8_t>*>(pContext);
    // The sign is tested first: cast to size_t, a negative length would look huge and pass. The
    // data is copied whole, so the buffer must hold all ulDataLen bytes.
    if (lLen < 0 || static_cast<size_t>(lLen) < data.size()) {
        Trace(kTraceError, "copyproc() len < ulDataLen! len = %d,ulDataLen = %u", lLen,
              static_cast<uint32_t>(data.size()));
        return false;
    }
    std::ranges::copy(data, static_cast<uint8_t*>(pDestination));
    return true;
}

bool transproc(void* pDestination, int32_t lLen, void* pContext)
{
    const auto& [kind, source, process] = *static_cast<Conversion*>(pContext);
    // A 100 x 50 picture needs 5000 bytes of luma and twice 1250 of chroma, 7500 in all. FeedRgb
    // has already made both sides even, so the halves are exact.
    const uint64_t ullNeeded = PictureView::ContiguousSize(ColorSpace::kI420, source.ulWidth, source.ulHeight);
    if (lLen < 0 || static_cast<uint64_t>(lLen) < ullNeeded) {
        Trace(kTraceError, "%s() len < ulLen! len = %d,ulLen = %u", kind.szFillName, lLen, LowWord(ullNeeded));
        return false;
    }
    if (process.ColorSpaceCvt(
            source, PictureView::Contiguous(ColorSpace::kI420, pDestination, source.ulWidth, source.ulHeight)))
        return true;
    Trace(kTraceError, "%s() pVP->%s failed!", kind.szFillName,
          CVideoProcess::ColorSpaceCvtName(kind.space, ColorSpace::kI420).szText);
    return false;
}

// These checks give false, traced, for a frame that must be refused.
bool CheckSize(const TraceSite& site, bool bValid, const ASSize& size)
{
    if (!bValid)
        site.Error("invalid argument. size.cx = %u,size.cy = %u.", size.ulWidth, size.ulHeight);
    return bValid;
}

bool CheckRegion(const TraceSite& site, bool bValid, const ASSize& size, const ASRgn& rgn)
{
    if (!bValid)
        site.Error("invalid argument. size.cx = %u,size.cy = %u,rgnValid = (%u,%u)(%u,%u).", size.ulWidth,
                   size.ulHeight, rgn.ulX, rgn.ulY, rgn.ulWidth, rgn.ulHeight);
    return bValid;
}

bool CheckLength(const TraceSite& site, bool bValid, uint32_t ulDataLen)
{
    if (!bValid)
        site.Error("invalid argument. the data do not hold the picture. ulDataLen = %u.", ulDataLen);
    return bValid;
}

bool CheckArguments(const TraceSite& site, const uint8_t* pData, uint32_t ulDataLen, const ASSize* pSize,
                    const ASRgn* prgnValid)
{
    if (!pData || ulDataLen == 0 || !pSize || !prgnValid) {
        site.Error("NULL == pData || 0 == ulDataLen!");
        return false;
    }
    const auto [cx, cy] = *pSize;
    const ASRgn& rgn = *prgnValid;
    site.Info("pData = %p,ulDataLen = %u,size = (%u,%u),rgnValid = (%u,%u)(%u,%u).", pData, ulDataLen, cx, cy, rgn.ulX,
              rgn.ulY, rgn.ulWidth, rgn.ulHeight);

    // Each side is compared on its own, so a region may still stick out: in a picture 100 wide, x
    // = 60 with width 60 passes. The I420 feed then refuses it through LiesInside, while FeedRgb
    // clips the width to 40.
    const bool bWithinBounds = rgn.ulX <= cx && rgn.ulY <= cy && rgn.ulWidth <= cx && rgn.ulHeight <= cy;
    return CheckSize(site, cx != 0 && cy != 0, *pSize) &&
           CheckRegion(site, bWithinBounds && !IsEmpty(rgn), *pSize, rgn);
}

uint32_t ClipExtent(uint32_t ulStart, uint32_t ulExtent, uint32_t ulLimit)
{
    // The inner min keeps the subtraction from wrapping below zero. With limit 100, start 60 and
    // extent 60 give 40, while start 100 gives 0, which FeedRgb refuses as an empty region.
    return std::min(ulExtent, ulLimit - std::min(ulStart, ulLimit));
}

} // namespace

bool CExternalSourcePort::ShareData(const TraceSite& site)
{
    site.Info("data.");
    if (m_pruxsharingdata) {
        site.Warning("m_pruxsharingdata already exist!");
        return true;
    }
    if (m_pruxcapturer->share_data(RuxOut(m_pruxsharingdata)))
        return true;
    site.Error("m_pruxcapturer->share_data failed!");
    return false;
}

void CExternalSourcePort::ReleaseSharingData()
{
    m_pruxsharingdata.reset();
    // A new sharing object has been told no format, so the next feed must send it again.
    m_fedFormat.reset();
}

void CExternalSourcePort::UninitExternalSource()
{
    const CAutoLock lock(m_cs);
    ReleaseSharingData();
    m_process.Uninit();
}

KvResult CExternalSourcePort::FeedASData_I420(const uint8_t* pData, uint32_t ulDataLen, const ASSize* pSize,
                                              const ASRgn* prgnValid)
{
    const TraceSite site = Site("FeedASData_I420");
    if (!CheckArguments(site, pData, ulDataLen, pSize, prgnValid) ||
        !CheckRegion(site, LiesInside(*prgnValid, pSize->ulWidth, pSize->ulHeight), *pSize, *prgnValid) ||
        !CheckLength(site, ulDataLen >= PictureSize(ASFormat{atI420, pSize->ulWidth, pSize->ulHeight}), ulDataLen))
        return kInvalidArgument;

    std::span data(pData, ulDataLen);
    return Feed(site, {*pSize, *prgnValid}, copyproc, &data);
}

KvResult CExternalSourcePort::FeedASData_RGBA8888(const uint8_t* pData, uint32_t ulDataLen, int32_t lStride,
                                                  const ASSize* pSize, const ASRgn* prgnValid)
{
    return FeedRgb(kRgba8888, pData, ulDataLen, lStride, pSize, prgnValid);
}

KvResult CExternalSourcePort::FeedASData_RGB565(const uint8_t* pData, uint32_t ulDataLen, int32_t lStride,
                                                const ASSize* pSize, const ASRgn* prgnValid)
{
    return FeedRgb(kRgb565, pData, ulDataLen, lStride, pSize, prgnValid);
}

KvResult CExternalSourcePort::FeedASData_RGBA4444(const uint8_t* pData, uint32_t ulDataLen, int32_t lStride,
                                                  const ASSize* pSize, const ASRgn* prgnValid)
{
    return FeedRgb(kRgba4444, pData, ulDataLen, lStride, pSize, prgnValid);
}

KvResult CExternalSourcePort::FeedASData_BGRA8888(const uint8_t* pData, uint32_t ulDataLen, int32_t lStride,
                                                  const ASSize* pSize, const ASRgn* prgnValid)
{
    return FeedRgb(kBgra8888, pData, ulDataLen, lStride, pSize, prgnValid);
}

KvResult CExternalSourcePort::FeedRgb(const RgbKind& kind, const uint8_t* pData, uint32_t ulDataLen, int32_t lStride,
                                      const ASSize* pSize, const ASRgn* prgnValid)
{
    const TraceSite site = Site(kind.szOperation);
    if (!CheckArguments(site, pData, ulDataLen, pSize, prgnValid))
        return kInvalidArgument;

    // I420 stores chroma for blocks of 2 x 2 pixels, so an odd last column or row is dropped: 101
    // x 51 becomes 100 x 50. A side of 1 becomes 0 and is refused below.
    const ASSize even{AlignDown(pSize->ulWidth, 2), AlignDown(pSize->ulHeight, 2)};
    const ASRgn clipped{prgnValid->ulX, prgnValid->ulY, ClipExtent(prgnValid->ulX, prgnValid->ulWidth, even.ulWidth),
                        ClipExtent(prgnValid->ulY, prgnValid->ulHeight, even.ulHeight)};
    const uint64_t ullRowBytes = uint64_t{even.ulWidth} * kind.ulPixelBytes;
    // The sign is dropped for the length check, as rows take the same room in either direction;
    // Packed still gets the signed stride.
    const uint64_t ullPitch = std::llabs(lStride);
    // The order matters: the size check must pass before even.ulHeight - 1 is worked out, or a
    // height of 0 would wrap. The last row needs only its pixels, not the full pitch: 100 x 50 in
    // RGBA8888 at pitch 404 takes 404 * 49 + 400 = 20196 bytes. The sums are done in 64 bits and
    // cannot overflow.
    if (!CheckSize(site, even.ulWidth != 0 && even.ulHeight != 0, *pSize) ||
        !CheckRegion(site, !IsEmpty(clipped), *pSize, *prgnValid) ||
        !CheckLength(site, ullPitch >= ullRowBytes && ullPitch * (even.ulHeight - 1) + ullRowBytes <= ulDataLen,
                     ulDataLen))
        return kInvalidArgument;

    Conversion conversion{kind, PictureView::Packed(kind.space, pData, lStride, even.ulWidth, even.ulHeight),
                          m_process};
    return Feed(site, {even, clipped}, transproc, &conversion);
}

KvResult CExternalSourcePort::Feed(const TraceSite& site, const FedFormat& format, rux_fill_proc pfnFill,
                                   void* pContext)
{
    if (FeedASData_2_I420(format, pfnFill, pContext))
        return kOk;
    site.Error("FeedASData_2_I420 failed!");
    return kFailed;
}

bool CExternalSourcePort::FeedASData_2_I420(const FedFormat& format, rux_fill_proc pfnFill, void* pContext)
{
    const TraceSite site = Site("FeedASData_2_I420");
    // Held across set_data as well, since transproc works with m_process, which this lock guards.
    const CAutoLock lock(m_cs);
    if (!m_pruxsharingdata) {
        site.Error("NULL == m_pruxsharingdata!");
        return false;
    }

    // An empty m_fedFormat differs from any format, so the first feed sends one. It is remembered
    // only once the library has accepted it, so a refused format is sent again with the next
    // frame.
    if (format != m_fedFormat) {
        const auto& [size, rgn] = format;
        const rux_rect rcValid{static_cast<int32_t>(rgn.ulX), static_cast<int32_t>(rgn.ulY),
                               static_cast<int32_t>(rgn.ulWidth), static_cast<int32_t>(rgn.ulHeight)};
        const rux_data_format record{size.ulWidth, size.ulHeight, size.ulWidth, rcValid, pf_i420};
        if (!CheckRux(site, "m_pruxsharingdata->set_data_format", m_pruxsharingdata->set_data_format(&record)))
            return false;
        m_fedFormat = format;
    }
    return CheckRux(site, "m_pruxsharingdata->set_data", m_pruxsharingdata->set_data(pfnFill, pContext));
}

} // namespace vantu
