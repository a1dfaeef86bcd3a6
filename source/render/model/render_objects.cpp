#include "render/model/render_objects.h"

#include "core/frames/frame_check.h"
#include "render/common/placement.h"

namespace vantu {
namespace {

// The back ends copy rows without looking, so whatever they could read beyond is refused here. A type that they do not
// draw is theirs to refuse.
std::optional<FrameView> ReadDrawableFrame(const TraceSite& site, IVideoFrame* pFrame)
{
    const std::optional<FrameView> view = ReadFrame(site, pFrame);
    if (!view || DrawPicFormatOf(view->format.videotype) == DrawPicFormat::kNone)
        return view;
    return CheckEvenSize(site, view->format) ? view : std::nullopt;
}

DrawPicDesc Describe(const FrameView& view)
{
    const VideoRegion region = view.Content();
    return {
        .format = DrawPicFormatOf(view.format.videotype),
        .size = {int32_t(view.format.ulWidth), int32_t(view.format.ulHeight)},
        .validRect = {int32_t(region.ulX), int32_t(region.ulY), int32_t(region.ulWidth), int32_t(region.ulHeight)},
        .bDynamic = true,
    };
}

} // namespace

KvResult CRenderFrame::Prepare(IVideoFrame* pFrame, const VideoFrameExtraInfo& extra, RenderAspectRatioMode aspect,
                               Mirroring mirroring, const VantuRect& dst)
{
    const auto view = pFrame ? ReadDrawableFrame({this, kName, "Prepare"}, pFrame) : std::nullopt;
    if (!view) {
        Clear();
        return pFrame ? kFailed : kOk;
    }

    const DrawPicDesc desc = Describe(*view);
    const VantuSize source = SizeOf(desc.validRect);
    const Rotation rotation = RotationFromDegrees(view->ulRotation);
    const LayoutMode mode = LayoutModeOf(aspect);
    m_pFrame = RefPtr(pFrame);
    return m_drawObj.Prepare({
        .desc = desc,
        .pData = view->pData,
        .bDataChanged = std::exchange(m_pData, view->pData) != view->pData,
        .placement = {RectOf(source), CalcDrawRect({mode, mode}, source, rotation, dst), rotation, mirroring},
        .ulFlags = extra.ulFlags & kFrameCubicUpscale,
    });
}

void CRenderFrame::Clear()
{
    m_drawObj.Discard();
    m_pFrame.Reset();
    m_pData = nullptr;
}

KvResult CRenderPicture::Prepare(const RenderPicDesc& desc, const PicturePixels& pixels, const VantuRect& area)
{
    const bool bDataChanged = std::exchange(m_pBuffer, pixels.pBuffer) != pixels.pBuffer;
    if (!m_pBuffer) {
        m_drawObj.Discard();
        return kOk;
    }

    const VantuRect whole = RectOf(pixels.size);
    return m_drawObj.Prepare({
        .desc = {DrawPicFormat::kBGRA, pixels.size, whole, false},
        .pData = m_pBuffer->Data(),
        .bDataChanged = bDataChanged,
        .placement = {.source = whole, .destination = CalcAnchoredRect(area, desc), .alpha = desc.alpha},
    });
}

KvResult CRenderColor::Prepare(const VantuColor& color, const VantuRect& rect)
{
    constexpr VantuRect kOnePixel{0, 0, 1, 1};
    const uint8_t pixel[] = {color.blue, color.green, color.red, UINT8_MAX};
    return m_drawObj.Prepare({
        .desc = {DrawPicFormat::kBGRX, SizeOf(kOnePixel), kOnePixel, false},
        .pData = pixel,
        .bDataChanged = std::exchange(m_color, color) != color,
        .placement = {kOnePixel, rect},
    });
}

} // namespace vantu
