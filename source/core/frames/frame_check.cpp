#include "core/frames/frame_check.h"

namespace vantu {
namespace {

std::optional<FrameView> CallGetters(const TraceSite& site, IVideoFrame& frame)
{
    const auto succeeds = [&site](const char* szGetter, KvResult result) {
        if (Failed(result))
            site.Error("pFrame->%s() failed. sr = 0x%x.", szGetter, result);
        return Succeeded(result);
    };

    FrameView view{};
    if (!succeeds("GetVideoFormat", frame.GetVideoFormat(&view.format)) ||
        !succeeds("GetDataPointer", frame.GetDataPointer(&view.pData)) ||
        !succeeds("GetDataLength", frame.GetDataLength(&view.ulLength)) ||
        !succeeds("GetValidRegion", frame.GetValidRegion(&view.region)))
        return std::nullopt;
    (void)frame.GetRotation(&view.ulRotation); // only the four above are checked; a failure leaves 0
    return view;
}

const char* FamilyName(const PixelLayout& layout, const char* szPlanarTypes)
{
    return layout.ulPlanes > 1 ? szPlanarTypes : "YUY2 UYVY";
}

} // namespace

std::optional<FrameView> ReadFrame(const TraceSite& site, IVideoFrame* pFrame)
{
    if (!pFrame) {
        site.Error("invalid argument. pFrame is empty!");
        return std::nullopt;
    }
    const std::optional<FrameView> view = CallGetters(site, *pFrame);
    if (!view)
        return std::nullopt;

    const VideoFormat& fmt = view->format;
    const VideoRegion& rgn = view->region;
    if (!view->pData || view->ulLength == 0 || view->ulLength < PictureSize(fmt))
        site.Error("invalid argument. pData = 0x%x,ulLen = %u.", TraceAddress(view->pData), view->ulLength);
    else if (fmt.ulWidth == 0 || fmt.ulHeight == 0)
        site.Error("invalid argument. fmt.ulWidth = %u,fmt.ulHeight = %u.", fmt.ulWidth, fmt.ulHeight);
    else if (!LiesInside(rgn, fmt.ulWidth, fmt.ulHeight))
        site.Error("invalid argument. fmt.ulWidth = %u,fmt.ulHeight = %u,rgn = (%u,%u)(%u,%u).", fmt.ulWidth,
                   fmt.ulHeight, rgn.ulX, rgn.ulY, rgn.ulWidth, rgn.ulHeight);
    else
        return view;
    return std::nullopt;
}

bool CheckEvenSize(const TraceSite& site, const VideoFormat& format, const char* szPlanarTypes)
{
    const PixelLayout& layout = *LayoutOf(format.videotype);
    if (format.ulWidth % layout.AlignX() == 0 && format.ulHeight % layout.AlignY() == 0)
        return true;
    site.Error("invalid argument. the size of yuv(%s) data is not expected. fmt.ulWidth = %d,fmt.ulHeight = %d.",
               FamilyName(layout, szPlanarTypes), format.ulWidth, format.ulHeight);
    return false;
}

bool CheckEvenRegion(const TraceSite& site, VideoType videotype, const VideoRegion& region)
{
    const PixelLayout& layout = *LayoutOf(videotype);
    if ((region.ulX | region.ulWidth) % layout.AlignX() == 0 && (region.ulY | region.ulHeight) % layout.AlignY() == 0)
        return true;
    site.Error("invalid argument. the valid region of yuv(%s) data is not expected. rgn.ulX = %d,rgn.ulY = "
               "%d,rgn.ulWidth = %d,rgn.ulHeight = %d.",
               FamilyName(layout, "I420 YV12 NV12"), region.ulX, region.ulY, region.ulWidth, region.ulHeight);
    return false;
}

std::optional<FrameView> CheckFrame(const TraceSite& site, IVideoFrame* pFrame, const FrameRules& rules)
{
    const std::optional<FrameView> view = ReadFrame(site, pFrame);
    if (!view)
        return std::nullopt;
    if (!rules.types.Contains(view->format.videotype)) {
        site.Error("invalid argument. %s videotype %d.", rules.szRefusal, view->format.videotype);
        return std::nullopt;
    }
    if (!CheckEvenRegion(site, view->format.videotype, view->region) || !CheckEvenSize(site, view->format))
        return std::nullopt;
    return view;
}

} // namespace vantu
