// A retained layer over the draw layer. Its objects are prepared anew for every pass and do the least work that brings
// their draw pictures up to date, so the context may throw those away, or change its back end, between any two passes.
// Nothing here is synchronised but the making and releasing of objects.
#pragma once

#include "core/memory/simple_buffer.h"
#include "render/common/orientation.h"
#include "vantu/render_types.h"
#include "vantu/video_frame.h"

namespace vantu {

// An overlay picture: tight top-down rows of premultiplied B, G, R, A, which never change.
struct PicturePixels
{
    BufferPtr pBuffer;
    VantuSize size;
};

// Must be released before its context.
class IRenderObj : public IKvUnknown
{
public:
    // Draws what was last prepared, if anything.
    [[nodiscard]] virtual KvResult Render() = 0;
};

class IRenderFrame : public IRenderObj
{
public:
    static constexpr InterfaceId<IRenderFrame> kIid{"75C3DA2F-6D51-4977-B0C3-3EC3AB0B01B0"};

    // Holds the frame until the next call; null lets go of it. What overhangs dst is for the caller to clip.
    [[nodiscard]] virtual KvResult Prepare(IVideoFrame* pFrame, const VideoFrameExtraInfo& extra,
                                           RenderAspectRatioMode aspect, Mirroring mirroring, const VantuRect& dst) = 0;
};

class IRenderPicture : public IRenderObj
{
public:
    static constexpr InterfaceId<IRenderPicture> kIid{"E78D9588-68AF-47FF-9E3E-ED9CBDD810F0"};

    // The descriptor places the pixels in the area; its bitmap is not read.
    [[nodiscard]] virtual KvResult Prepare(const RenderPicDesc& desc, const PicturePixels& pixels,
                                           const VantuRect& area) = 0;
};

class IRenderColor : public IRenderObj
{
public:
    static constexpr InterfaceId<IRenderColor> kIid{"745C3688-7496-48E7-A6C4-2B1B7D33598E"};

    // The colour is always opaque.
    [[nodiscard]] virtual KvResult Prepare(const VantuColor& color, const VantuRect& rect) = 0;
};

class IRenderContext : public IKvUnknown
{
public:
    static constexpr InterfaceId<IRenderContext> kIid{"5BEF6F61-F21E-479C-B648-AE22C8C40E6E"};

    [[nodiscard]] virtual KvResult Move(const VantuRect& area) = 0;
    [[nodiscard]] virtual KvResult CreateRenderFrame(IRenderFrame** ppFrame) = 0;
    [[nodiscard]] virtual KvResult CreateRenderPicture(IRenderPicture** ppPicture) = 0;
    [[nodiscard]] virtual KvResult CreateRenderColor(IRenderColor** ppColor) = 0;
    [[nodiscard]] virtual KvResult FillColor(const VantuRect& rect, const VantuColor& color) = 0;
    [[nodiscard]] virtual KvResult SetClipping(const VantuRect& rect) = 0;
    [[nodiscard]] virtual KvResult RenderBegin() = 0;
    // After anything but kOk, draw no more until CheckDeviceState has given kOk.
    [[nodiscard]] virtual KvResult RenderEnd() = 0;
};

class IRenderContextWin : public IKvUnknown
{
public:
    static constexpr InterfaceId<IRenderContextWin> kIid{"63998204-42ED-47FB-ABDC-24A063BC0B08"};

    // Resets, recreates or replaces the device as needed. kNothingDone when it cannot draw yet.
    [[nodiscard]] virtual KvResult CheckDeviceState() = 0;
    // Both choose the back end anew.
    [[nodiscard]] virtual KvResult OnDisplayChange() = 0;
    [[nodiscard]] virtual KvResult SetRenderMethod(RenderMethod mode) = 0;
};

} // namespace vantu
