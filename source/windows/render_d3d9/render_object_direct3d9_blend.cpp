// Composing the back buffer: background, frame, cursor and pictures.
#include "render/common/window_geometry.h"
#include "vantu/video_frame.h"
#include "windows/render_d3d9/render_object_direct3d9.h"

#include <cmath>

namespace vantu {
namespace {

// Composes one frame in the back buffer, from the background up to the pictures. Blend opens the
// scene and Compose sets the order: the frame and cursor go into the Raw2 texture if there is one,
// then the back buffer becomes the render target, and background, frame and pictures are laid over
// each other there. Without Raw2 the frame is drawn straight from its textures. The steps share
// the device's current render target, so their order matters. A step that fails ends the
// composition, and the quads all go through DrawPass.
struct FramePass
{
    const char* szName;
    D3d9Shader shader;
};

// I444 runs the same shader as I420 and YV12 and differs only in its trace name. Types without a
// case of their own are drawn with the plain copy shader.
FramePass FramePassOf(RawBufferType type)
{
    switch (type) {
    case RawBufferType::kI420:
    case RawBufferType::kYV12: return {"DoYUV420Trans_Programmable", D3d9Shader::kYUV420};
    case RawBufferType::kI444: return {"DoYUV444Trans_Programmable", D3d9Shader::kYUV420};
    case RawBufferType::kNV12: return {"DoNV12Trans_Programmable", D3d9Shader::kNV12};
    case RawBufferType::kYUY2: return {"DoYUV422Trans_Programmable", D3d9Shader::kYUY2};
    case RawBufferType::kUYVY: return {"DoYUV422Trans_Programmable", D3d9Shader::kUYVY};
    default: return {"DoBltPrimitive_Programmable", D3d9Shader::kCopy};
    }
}

// Where Raw2 is larger than the frame, the frame's last column, row and pixel are stretched over the rest, so that its
// mip maps hold nothing foreign. The edge is lEdge pixels thick.
template <class Copy>
bool ForEachRaw2Part(VantuSize frame, VantuSize raw2, int32_t lEdge, Copy copy)
{
    struct Run
    {
        LONG sourceFrom, sourceTo, from, to;
    };
    // Along each axis the first run is the frame itself and the second stretches its edge over the
    // rest. With a frame 100 wide, Raw2 128 wide and lEdge 1, columns 0 to 100 are copied as they
    // are and column 99 to 100 is stretched over 100 to 128.
    const auto runs = [lEdge](LONG lFrame, LONG lRaw2) {
        return std::array<Run, 2>{{{0, lFrame, 0, lFrame}, {lFrame - lEdge, lFrame, lFrame, lRaw2}}};
    };
    // The two runs of each axis combine into up to four parts: the frame, the strip to its right,
    // the strip below and the corner.
    for (const Run& y : runs(frame.height, raw2.height)) {
        for (const Run& x : runs(frame.width, raw2.width)) {
            // Where Raw2 is exactly as large as the frame, the second run is empty and no copy is
            // made for it. The first copy that fails ends the loop.
            if (x.from < x.to && y.from < y.to &&
                !copy(RECT{x.sourceFrom, y.sourceFrom, x.sourceTo, y.sourceTo}, RECT{x.from, y.from, x.to, y.to}))
                return false;
        }
    }
    return true;
}

// The size is truncated apart from the position, so it does not change with where the rectangle
// lies. Edges 10.6 and 20.4 give left 10 and width 9, hence right 19, where truncating both edges
// would give 20.
RectF Truncated(const RectF& rect)
{
    const float left = std::trunc(rect.left);
    const float top = std::trunc(rect.top);
    return {left, top, left + std::trunc(rect.right - rect.left), top + std::trunc(rect.bottom - rect.top)};
}

} // namespace

bool CRenderObject_Direct3D9::Blend(IDirect3DSurface9* pBackBuffer, const Scene& scene)
{
    const COperationTrace trace = m_trace("Blend");
    // With neither a frame nor a picture a plain fill does the job and no scene is opened. A
    // hidden picture still counts as an entry here and takes the longer way.
    if (!scene.pRaw && m_mapPicObjs.empty())
        return trace.Step(FillBkgnd(pBackBuffer), "FillBkgnd");

    if (!trace.Check(m_device->BeginScene(), "BeginScene"))
        return false;
    const bool bComposed = Compose(pBackBuffer, scene, m_trace(m_bProgrammable ? "Blend_Programmable" : "Blend_Fixed"));
    // EndScene stands first in the condition so that it runs even when Compose failed. With the
    // operands swapped, a failed composition would leave the scene open and upset the next
    // BeginScene.
    return trace.Check(m_device->EndScene(), "EndScene") && bComposed;
}

bool CRenderObject_Direct3D9::Compose(IDirect3DSurface9* pBackBuffer, const Scene& scene, const COperationTrace& trace)
{
    // Raw2 has to be complete before the back buffer becomes the target, because ComposeRaw2 sets
    // a render target of its own and DrawRaw2 then reads from Raw2 as a texture.
    if (scene.pRaw && m_raw2 && !ComposeRaw2(*scene.pRaw, scene.pCursorSpace, trace))
        return false;
    if (!trace.Check(m_device->SetRenderTarget(0, pBackBuffer), "SetRenderTarget"))
        return false;

    // Without a frame the destination stays empty, so the frame is passed over below and only
    // background and pictures are drawn.
    const VantuRect destination = scene.pRaw ? FrameDestination(*scene.pRaw) : VantuRect{};
    // The fill is spared when the frame covers the whole area, since it would be painted over
    // anyway.
    if (!CoversArea(destination, Area()) && !trace.Step(FillBkgnd(pBackBuffer), "FillBkgnd"))
        return false;
    if (destination.width > 0 && destination.height > 0) {
        const bool bDrawn = m_raw2
                                ? DrawRaw2(*scene.pRaw, destination, trace)
                                : trace.Step(DrawFrameDirectly(*scene.pRaw, destination), "BltRawBuffer_Programmable");
        if (!bDrawn)
            return false;
    }
    return DrawPictures(trace);
}

bool CRenderObject_Direct3D9::FillBkgnd(IDirect3DSurface9* pBackBuffer) const
{
    // A COLORREF keeps red in its lowest byte and a D3DCOLOR keeps blue there, so the channels are
    // taken apart and put together again. 0x00102030 has red 0x30, green 0x20 and blue 0x10 and
    // becomes 0xFF302010.
    const D3DCOLOR color =
        D3DCOLOR_XRGB(GetRValue(m_backgroundColor), GetGValue(m_backgroundColor), GetBValue(m_backgroundColor));
    return m_trace("FillBkgnd").Check(m_device->ColorFill(pBackBuffer, nullptr, color), "ColorFill");
}

// Fills Raw2 with the frame, by StretchRect on the fixed path and by shader quads on the
// programmable one, and then draws the cursor into it. As the cursor becomes part of Raw2, it is
// scaled, rotated and mirrored along with the frame in DrawRaw2.
bool CRenderObject_Direct3D9::ComposeRaw2(const RawDesc& raw, const VantuSize* pCursorSpace,
                                          const COperationTrace& trace)
{
    const auto stretch = [&](const RECT& source, const RECT& target) {
        return trace.Check(
            m_device->StretchRect(m_frameSurface.Get(), &source, m_raw2.Surface(), &target, D3DTEXF_POINT),
            "StretchRect(Raw -> Raw2)");
    };
    const auto convert = [&](const RECT& source, const RECT& target) {
        const VantuRect to = RECT_2_VantuRect(target);
        const Corners texcoords =
            CalcFrameTexcoords(RECT_2_VantuRect(source), m_frameTextures.TextureSize(), SizeOf(to));
        return trace.Step(BltRawBuffer_Programmable(raw.type, {EdgesOf(to), texcoords}), "BltRawBuffer_Programmable");
    };

    const EvenSize held = GetEvenSize(raw.region, raw.type);
    const VantuSize size = m_raw2.Texture().Size();
    // In a YUV surface neighbouring pixels share their colour samples, so the edge is two pixels
    // thick there to keep the source rectangles even: for a frame 100 wide it is 98 to 100.
    if (!m_bProgrammable && !ForEachRaw2Part(held.size, size, m_frameSurface.IsYuv() ? 2 : 1, stretch))
        return false;
    // This comes after the stretch, which names its target itself, but before the quads of convert
    // and the cursor, which land in whatever target is set.
    if (!trace.Check(m_device->SetRenderTarget(0, m_raw2.Surface()), "SetRenderTarget"))
        return false;
    if (m_bProgrammable && !ForEachRaw2Part(held.size, size, 1, convert))
        return false;

    // No rectangle means that there is no cursor to draw, which counts as success. A rectangle
    // implies that m_pCursorObj is set, as it is dereferenced right away.
    const auto rect = CursorRectInBuffer(raw, pCursorSpace);
    return !rect || DrawOverlay(static_cast<const D3d9OverlayTexture&>(*m_pCursorObj->pRef), *rect, UINT8_MAX, trace);
}

bool CRenderObject_Direct3D9::DrawRaw2(const RawDesc& raw, const VantuRect& destination, const COperationTrace& trace)
{
    const CD3d9Texture& texture = m_raw2.Texture();
    const VantuRect source = GetEvenSize(raw.region, raw.type).placement;
    const D3d9Quad quad{EdgesOf(destination),
                        CalcFrameTexcoords(source, texture.Size(), SizeOf(destination), raw.rotation, m_mirroring)};

    const VantuRect measured = raw.rotation == Rotation::k0 ? ApplyMirroring(source, m_mirroring) : source;
    // On the fixed path the shader is null, so the custom pass can be chosen on the programmable
    // path only. The scale ratio is worked out last, once the cheaper conditions hold.
    const bool bCustom = m_shaders[D3d9Shader::kCustomBlt] && m_bltMode == BltMode::kCustom &&
                         m_shaderMonitor.AllowsExpensiveShader() &&
                         IsWorthCustomBlt(CalcScaleRatio(SizeOf(measured), SizeOf(destination), raw.rotation));
    if (!bCustom) {
        return RunPass(m_bProgrammable ? "DoBltPrimitive_Programmable" : "DoBlt_Fixed",
                       {m_shaders[D3d9Shader::kCopy], {texture.Get()}}, quad, trace);
    }

    m_shaderMonitor.SetCurrentShader(ShaderCost::kExpensive);
    // The destination size is turned along with the picture, so that the shader's constants
    // compare both sizes along the same axes. The point filter below hands the shader unblended
    // texels.
    const auto constants = CustomBltConstants(source, texture.Size(), Rotated(SizeOf(destination), raw.rotation));
    return RunPass("DoCustomBlt_Programmable",
                   {m_shaders[D3d9Shader::kCustomBlt], {texture.Get()}, D3DTEXF_POINT, false, constants}, quad, trace);
}

bool CRenderObject_Direct3D9::DrawFrameDirectly(const RawDesc& raw, const VantuRect& destination)
{
    const VantuRect source = GetEvenSize(raw.region, raw.type).placement;
    const D3d9Quad quad{EdgesOf(destination), CalcFrameTexcoords(source, m_frameTextures.TextureSize(),
                                                                 SizeOf(destination), raw.rotation, m_mirroring)};
    // Rotation and mirroring are already in the texture coordinates of the quad, so both ways of
    // drawing share it. Frames that are not planar 4:2:0 never ask WantsDcc and leave no trace of
    // the test.
    if (FrameLayoutOf(raw.type) == FrameLayout::kYUV420Planar && WantsDcc(raw, source, destination))
        return DoYUV420Trans_Programmable_dcc(raw, quad);
    return BltRawBuffer_Programmable(raw.type, quad);
}

bool CRenderObject_Direct3D9::WantsDcc(const RawDesc& raw, const VantuRect& source, const VantuRect& destination) const
{
    // Read ahead of the decision because the trace reports it even when another condition rules
    // the pass out.
    const bool bAllowed = m_shaderMonitor.AllowsExpensiveShader();
    TraceObj(kTraceInfo, this, "dcc test render rgnSrc: %d,%d %dx%d, rgnDst: %d,%d %dx%d, %d,%d,%d", source.x, source.y,
             source.width, source.height, destination.x, destination.y, destination.width, destination.height,
             m_options.bDCC, bAllowed, raw.bWantsDcc ? kFrameCubicUpscale : 0);
    if (!m_shaders.HasDcc() || !bAllowed || !raw.bWantsDcc || !IsWorthDcc(SizeOf(source), SizeOf(destination)))
        return false;

    TraceObj(kTraceInfo, this, "dcc applied for src: %dx%d and dst: %dx%d", source.width, source.height,
             destination.width, destination.height);
    return true;
}

bool CRenderObject_Direct3D9::DoYUV420Trans_Programmable_dcc(const RawDesc& raw, const D3d9Quad& quad)
{
    // The expensive cost is reported only when m_dcc is stale, while Update is called either way.
    if (m_dcc.IsStale())
        m_shaderMonitor.SetCurrentShader(ShaderCost::kExpensive);
    // If Update fails, the frame is not drawn at all. Otherwise the doubled luma takes the place
    // of the first plane and the other textures stay the frame's own.
    if (!m_trace("BltRawBuffer_Programmable")
             .Step(m_dcc.Update(m_device, m_shaders, m_frameTextures.Textures()[0],
                                m_trace("DoYUV420Trans_Programmable_dcc"), PassCallTrace::kByLineButDraw),
                   "DoYUV420Trans_Programmable") ||
        !BltRawBuffer_Programmable(raw.type, quad, m_dcc.DoubledLuma()))
        return false;

    // Mirroring reaches the mark only together with a rotation; on an unrotated frame the mark
    // keeps its normal orientation.
    const Xform xform = raw.rotation == Rotation::k0 ? Xform{} : GetRotateMirrorXform(raw.rotation, m_mirroring);
    // The result is dropped on purpose of the flow: the frame is already drawn, so a mark that
    // fails does not fail the frame. Truncated puts the mark on whole pixels.
    RunPass("DoAlphaBlt_Programmable", {m_shaders[D3d9Shader::kRGB], {m_dcc.Mark().Get()}, D3DTEXF_LINEAR, true},
            {Truncated(DccMarkRect(quad.destination)), CalcTexcoords({0, 0, 1, 1}, {1, 1}, xform)},
            m_trace("DoBlt_Programmable"));
    return true;
}

// pLuma stands in for the frame's own.
bool CRenderObject_Direct3D9::BltRawBuffer_Programmable(RawBufferType type, const D3d9Quad& quad,
                                                        IDirect3DTexture9* pLuma) const
{
    const FramePass kind = FramePassOf(type);
    D3d9Pass pass{m_shaders[kind.shader], m_frameTextures.Textures()};
    if (pLuma)
        pass.textures[0] = pLuma;

    const VantuSize size = m_frameTextures.TextureSize();
    // One texel of a packed 4:2:2 texture holds two pixels, so the width in texels is half:
    // 640x480 gives 320 and 480. The array has to outlive the DrawPass call, hence its place
    // outside the branch.
    const float packedSize[] = {float(size.width / 2), float(size.height), 0, 0};
    if (FrameLayoutOf(type) == FrameLayout::kYUV422Packed) {
        // Each texel carries two luma samples side by side, and a linear filter would mix samples
        // that are not neighbours in the picture.
        pass.filter = D3DTEXF_POINT;
        pass.constants = packedSize;
    }
    const bool bDrawn = DrawPass(m_device, pass, quad, m_trace(kind.szName));
    const COperationTrace trace = m_trace("BltRawBuffer_Programmable");
    return type == RawBufferType::kNV12 ? trace.SubStep(bDrawn, kind.szName) : trace.Step(bDrawn, kind.szName);
}

bool CRenderObject_Direct3D9::DrawPictures(const COperationTrace& trace) const
{
    // Pictures are drawn in the order of the map, so a later one covers an earlier one where they
    // overlap. The first failure ends the loop.
    for (const auto& [ulId, picture] : m_mapPicObjs) {
        if (!picture.IsHidden() && !DrawOverlay(static_cast<const D3d9OverlayTexture&>(*picture.pRef),
                                                CalcAnchoredRect(Area(), picture.desc), picture.desc.alpha, trace))
            return false;
    }
    return true;
}

bool CRenderObject_Direct3D9::DrawOverlay(const D3d9OverlayTexture& overlay, const VantuRect& destination,
                                          uint8_t alpha, const COperationTrace& trace) const
{
    const bool bHasAlpha = overlay.texture.Format() == D3DFMT_A8R8G8B8;
    const char* szPass = m_bProgrammable ? (bHasAlpha ? "DoAlphaBlt_Programmable" : "DoBlt_Programmable")
                                         : (bHasAlpha ? "DoAlphaBlt_Fixed" : "DoBlt_Fixed");
    const Corners texcoords =
        CalcFrameTexcoords(RectOf(overlay.size), overlay.texture.Size(), SizeOf(Unmirrored(destination)));
    // Blending is on if either the texture has an alpha channel or the whole overlay is
    // translucent. An overlay without an alpha channel but with alpha 128 is therefore blended,
    // though its trace name is the one of the plain pass.
    return RunPass(
        szPass, {m_shaders[D3d9Shader::kRGB], {overlay.texture.Get()}, D3DTEXF_LINEAR, bHasAlpha || alpha < UINT8_MAX},
        {EdgesOf(destination), texcoords, alpha}, trace);
}

// On the fixed path every shader is null, so the same passes run on the fixed-function pipeline.
bool CRenderObject_Direct3D9::RunPass(const char* szPass, const D3d9Pass& pass, const D3d9Quad& quad,
                                      const COperationTrace& trace) const
{
    const bool bDrawn = DrawPass(m_device, pass, quad, m_trace(szPass));
    // Both paths return the same result and differ only in how the trace records it.
    return m_bProgrammable ? trace.Step(bDrawn, szPass) : trace.SubStep(bDrawn, szPass);
}

} // namespace vantu
