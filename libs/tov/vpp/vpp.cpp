#include "tov/vpp/vpp.h"

#include "tov/vpp/glt_platform.h"

namespace vantu::codec {
namespace {

constexpr uint32_t kMethodMask = (1u << Method_Mask_Bits) - 1;

bool AcceptsFormats(uint32_t ulMethod, tovFormat from, tovFormat to)
{
    switch (ulMethod) {
    case Method_ColorSpaceCvt:
    case Method_BackgroundExtraction: return true; // The converter has the last word.
    case Method_Rotate: return from == to && (from == VIDEOFMT_I420 || from == VIDEOFMT_RGBPlanar);
    case Method_Blending: return from == VIDEOFMT_AYUV420Planar && to == VIDEOFMT_I420;
    case Method_ChromaUpsample: return from == VIDEOFMT_I420 && to == VIDEOFMT_I444;
    default: return from == VIDEOFMT_I420 && to == VIDEOFMT_I420;
    }
}

std::optional<tovRotation> ReadRotation(const void* pValue)
{
    const uint32_t ulCode = *static_cast<const uint32_t*>(pValue);
    return IsRotation(ulCode) ? std::optional(static_cast<tovRotation>(ulCode)) : std::nullopt;
}

} // namespace

tovResult CVpp::Init(const tovVppConfig*, uint32_t)
{
    m_state = State{};
    return Code_Ok;
}

void CVpp::Uninit()
{
    m_state.reset();
}

tovResult CVpp::Transform(uint32_t ulMethod, const tovPic* pSource, const tovPic* pDestination)
{
    if (!m_state)
        return Code_NotReady;

    const auto source = ViewOf(pSource);
    const auto destination = ViewOf(pDestination);
    const tovResult result =
        source && destination ? Dispatch(ulMethod, *pSource, *source, *destination) : Code_InvalidArgument;
    if (result != Code_Ok && ulMethod == Method_BackgroundExtraction && m_state->pPlatform && m_state->bUsePlatform)
        m_state->pPlatform->Errors().Report(result, "background extraction failed");
    return result;
}

tovResult CVpp::Dispatch(uint32_t ulMethod, const tovPic& sourcePic, const Picture& source, const Picture& destination)
{
    if (!AcceptsFormats(ulMethod, source.format, destination.format))
        return Code_Unsupported;

    switch (ulMethod) {
    case Method_ColorSpaceCvt: return m_state->converter.Convert(source, destination);
    case Method_Rotate: return Rotate(source, m_state->rotation, destination);
    case Method_Downsample:
    case Method_Upsample: return m_state->scaler.Scale(source, destination);
    case Method_Blending: return Blend(sourcePic, source, destination);
    case Method_ChromaUpsample: return UpsampleChroma(source, destination);
    case Method_BackgroundExtraction: return m_state->background.Replace(source, destination);
    case Method_FaceBeautification: return m_state->smoother.Smooth(source, destination);
    case Method_DirectionalCubicCvt: return m_state->doubler.Double(source, destination);
    default: return Code_Unsupported;
    }
}

tovResult CVpp::Blend(const tovPic& sourcePic, Picture overlay, const Picture& canvas)
{
    const auto* pExtension = ExtensionOf<const tovBlendExt>(sourcePic);
    if (!pExtension)
        return Code_InvalidArgument;

    const Plane alpha = overlay[kY];
    overlay.planes[kY].data = alpha.Row(static_cast<int>(sourcePic.Size.Height));
    return m_state->blender.Blend(overlay, alpha, pExtension->Rc, canvas);
}

tovResult CVpp::UpsampleChroma(const Picture& source, const Picture& destination)
{
    if (!source.SameSize(destination))
        return Code_InvalidArgument;

    CopyPlane(source[kY], destination[kY]);
    for (const int i : {kU, kV}) {
        const Plane& chroma = source[i];
        const Plane doubled =
            chroma.Empty() ? destination[i] : destination[i].Crop(0, 0, 2 * chroma.width, 2 * chroma.height);
        if (const tovResult result = m_state->scaler.Scale(chroma, doubled); result != Code_Ok)
            return result;
        ExtendEdges(destination[i], 0, 0, doubled.width, doubled.height);
    }
    return Code_Ok;
}

tovResult CVpp::Set(uint32_t ulMethodOption, const void* pValue)
{
    if (!m_state)
        return Code_NotReady;
    if (!pValue)
        return Code_InvalidArgument;
    if ((ulMethodOption & kMethodMask) == Method_BackgroundExtraction)
        return SetBackgroundOption(ulMethodOption >> Method_Mask_Bits, pValue);
    if (ulMethodOption != Method_Rotate)
        return Code_Unsupported;

    const auto rotation = ReadRotation(pValue);
    if (!rotation)
        return Code_InvalidArgument;
    m_state->rotation = *rotation;
    return Code_Ok;
}

tovResult CVpp::SetBackgroundOption(uint32_t ulOption, const void* pValue)
{
    switch (ulOption) {
    case BgExtraction_SetVirtualBgPic:
    case BgExtraction_SetBgSamplePicPos:
    case BgExtraction_SetBgSampleAutoGrab: return SetBackgroundPicture(ulOption, *static_cast<const tovPic*>(pValue));
    case BgExtraction_SetStatisticInfo:
        m_state->background.SetStatistics(*static_cast<const tovBgStatInfo*>(pValue));
        return Code_Ok;
    case BgExtraction_SetRotateAngle:
        if (const auto rotation = ReadRotation(pValue)) {
            m_state->background.SetRotation(*rotation);
            return Code_Ok;
        }
        return Code_InvalidArgument;
    case Opt_EnableGLT: m_state->bUsePlatform = *static_cast<const uint32_t*>(pValue) != 0; return Code_Ok;
    case Opt_SetGltPlatform: m_state->pPlatform = static_cast<const tovGltPlatform*>(pValue); return Code_Ok;
    default: return Code_Unsupported;
    }
}

tovResult CVpp::SetBackgroundPicture(uint32_t ulOption, const tovPic& pic)
{
    const auto picture = ViewOf(&pic);
    if (!picture)
        return Code_InvalidArgument;
    if (ulOption == BgExtraction_SetVirtualBgPic)
        return m_state->background.SetBackground(*picture);

    auto* pSample = ExtensionOf<tovBgSample>(pic);
    if (!pSample)
        return Code_InvalidArgument;
    return m_state->background.Sample(*picture, ulOption == BgExtraction_SetBgSampleAutoGrab, *pSample);
}

tovResult CVpp::Get(uint32_t ulMethodOption, void* pValue)
{
    if (!m_state)
        return Code_NotReady;
    if (!pValue)
        return Code_InvalidArgument;

    switch (ulMethodOption) {
    case Method_ChromaUpsample: *static_cast<uint32_t*>(pValue) = kTovChromaUpsampleOnHint; return Code_Ok;
    case Method_DirectionalCubicCvt: *static_cast<uint32_t*>(pValue) = true; return Code_Ok;
    default: return Code_Unsupported;
    }
}

} // namespace vantu::codec
