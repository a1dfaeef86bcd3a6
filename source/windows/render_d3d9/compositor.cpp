/*
 * Draws one scene into the back buffer, with shaders or with the fixed-function pipeline. Blend
 * opens the Direct3D scene and Compose orders the work: the frame goes into the intermediate Raw2
 * target if there is one, then background, frame and pictures go to the back buffer. Without Raw2
 * the frame textures are drawn straight to the back buffer, perhaps with DCC upscaling of the
 * luma. The quads end in DrawPass and land in whichever render target is bound at that moment, so
 * the SetRenderTarget calls fix what each pass writes to. The buffers must have been prepared and
 * filled beforehand.
 */
#include "windows/render_d3d9/compositor.h"

#include "render/common/window_geometry.h"
#include "vantu/video_frame.h"

#include <cmath>

namespace vantu {
namespace {

struct FramePass
{
    const char* szName;
    D3d9Shader shader;
};

// The name is for traces, the shader does the work. I444 shares the three-plane shader of I420 and
// YV12 under its own name, while YUY2 and UYVY share a name but need different shaders. Types not
// listed are copied without conversion.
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
    // Gives two runs per axis, the frame itself and the filler after it. For a width of 1918 in a
    // Raw2 of 2048 with an edge of 1, columns 0 to 1918 are copied as they are and column 1917 is
    // stretched over 1918 to 2048. The frame must be at least lEdge pixels long, or the source
    // would start below zero.
    const auto runs = [lEdge](LONG lFrame, LONG lRaw2) {
        return std::array<Run, 2>{{{0, lFrame, 0, lFrame}, {lFrame - lEdge, lFrame, lFrame, lRaw2}}};
    };
    for (const Run& y : runs(frame.height, raw2.height)) {
        for (const Run& x : runs(frame.width, raw2.width)) {
            // Empty runs are skipped, so a Raw2 of exactly the frame's size takes one copy, and a
            // larger one up to four.
            if (x.from < x.to && y.from < y.to &&
                !copy(RECT{x.sourceFrom, y.sourceFrom, x.sourceTo, y.sourceTo}, RECT{x.from, y.from, x.to, y.to}))
                return false;
        }
    }
    return true;
}

// Truncates the size by itself instead of the right and bottom edges, so the size does not depend
// on where the rectangle lies. Left 10.7 and right 42.2 give 10 and 41, a width of 31 from 31.5;
// truncating both edges would give 32.
RectF Truncated(const RectF& rect)
{
    const float left = std::trunc(rect.left);
    const float top = std::trunc(rect.top);
    return {left, top, left + std::trunc(rect.right - rect.left), top + std::trunc(rect.bottom - rect.top)};
}

} // namespace

bool CD3d9Compositor::Blend(IDirect3DSurface9* pBackBuffer, const D3d9Scene& scene)
{
    const COperationTrace trace = m_trace("Blend");
    // A plain fill needs no BeginScene, so this case returns early.
    if (!scene.pRaw && !scene.bHasPictures)
        return trace.Step(FillBkgnd(pBackBuffer, scene.background), "FillBkgnd");

    if (!trace.Check(m_device->BeginScene(), "BeginScene"))
        return false;
    const bool bComposed =
        Compose(pBackBuffer, scene, m_trace(IsProgrammable() ? "Blend_Programmable" : "Blend_Fixed"));
    // EndScene stands first in the expression so that it runs even when Compose failed. Otherwise
    // the scene would stay open and the next BeginScene would fail.
    return trace.Check(m_device->EndScene(), "EndScene") && bComposed;
}

bool CD3d9Compositor::Compose(IDirect3DSurface9* pBackBuffer, const D3d9Scene& scene, const COperationTrace& trace)
{
    // Raw2 has to be finished first, because composing it binds Raw2 as the render target; the
    // back buffer is bound only afterwards.
    if (scene.pRaw && m_buffers.Raw2() && !ComposeRaw2(scene, trace))
        return false;
    if (!trace.Check(m_device->SetRenderTarget(0, pBackBuffer), "SetRenderTarget"))
        return false;

    const VantuRect& destination = scene.destination;
    // The fill covers the whole back buffer, so it must precede the frame. It is saved when the
    // frame hides the area completely.
    if (!CoversArea(destination, scene.area) && !trace.Step(FillBkgnd(pBackBuffer, scene.background), "FillBkgnd"))
        return false;
    // pRaw is not tested here, though both ways of drawing the frame dereference it. A scene
    // without a frame must therefore come with an empty destination.
    if (destination.width > 0 && destination.height > 0) {
        const bool bDrawn = m_buffers.Raw2() ? DrawRaw2(scene, trace)
                                             : trace.Step(DrawFrameDirectly(scene), "BltRawBuffer_Programmable");
        if (!bDrawn)
            return false;
    }
    return DrawPictures(scene, trace);
}

bool CD3d9Compositor::FillBkgnd(IDirect3DSurface9* pBackBuffer, COLORREF background) const
{
    // COLORREF keeps red in the lowest byte and D3DCOLOR keeps blue there, so the channels are
    // taken apart and reassembled: 0x000000FF, pure red, becomes 0xFFFF0000.
    const D3DCOLOR color = D3DCOLOR_XRGB(GetRValue(background), GetGValue(background), GetBValue(background));
    return m_trace("FillBkgnd").Check(m_device->ColorFill(pBackBuffer, nullptr, color), "ColorFill");
}

bool CD3d9Compositor::ComposeRaw2(const D3d9Scene& scene, const COperationTrace& trace)
{
    const RawDesc& raw = *scene.pRaw;
    const CD3d9Raw2Target& raw2 = m_buffers.Raw2();
    const auto stretch = [&](const RECT& source, const RECT& target) {
        return trace.Check(
            m_device->StretchRect(m_buffers.Surface().Get(), &source, raw2.Surface(), &target, D3DTEXF_POINT),
            "StretchRect(Raw -> Raw2)");
    };
    // Draws into the bound render target, so it may run only after SetRenderTarget below. Source
    // pixels become texture coordinates relative to the size of the frame textures, which can
    // exceed the frame.
    const auto convert = [&](const RECT& source, const RECT& target) {
        const VantuRect to = RECT_2_VantuRect(target);
        const Corners texcoords =
            CalcFrameTexcoords(RECT_2_VantuRect(source), m_buffers.Textures().TextureSize(), SizeOf(to));
        return trace.Step(BltRawBuffer_Programmable(raw.type, {EdgesOf(to), texcoords}), "BltRawBuffer_Programmable");
    };

    const EvenSize held = GetEvenSize(raw.region, raw.type);
    const VantuSize size = raw2.Texture().Size();
    // StretchRect names its target itself and needs no bound one. A YUV surface shares chroma
    // between neighbouring pixels, so its edge is two pixels thick, to take a whole pair.
    if (!IsProgrammable() && !ForEachRaw2Part(held.size, size, m_buffers.Surface().IsYuv() ? 2 : 1, stretch))
        return false;
    // The fixed path needs this binding as well, since the cursor is drawn as a quad into Raw2.
    if (!trace.Check(m_device->SetRenderTarget(0, raw2.Surface()), "SetRenderTarget"))
        return false;
    if (IsProgrammable() && !ForEachRaw2Part(held.size, size, 1, convert))
        return false;
    // Drawn last to lie over the frame, and then scaled, rotated and mirrored together with it by
    // DrawRaw2.
    return !scene.cursor || DrawOverlay(*scene.cursor, trace);
}

bool CD3d9Compositor::DrawRaw2(const D3d9Scene& scene, const COperationTrace& trace)
{
    const RawDesc& raw = *scene.pRaw;
    const VantuRect& destination = scene.destination;
    const CD3d9Texture& texture = m_buffers.Raw2().Texture();
    const VantuRect source = GetEvenSize(raw.region, raw.type).placement;
    const D3d9Quad quad{EdgesOf(destination),
                        CalcFrameTexcoords(source, texture.Size(), SizeOf(destination), raw.rotation, scene.mirroring)};

    const VantuRect measured = raw.rotation == Rotation::k0 ? ApplyMirroring(source, scene.mirroring) : source;
    // The shader slot is empty on the fixed path and on devices without model 3.0, so these fall
    // through to the plain copy. The monitor can also withdraw the shader while running, and the
    // scale ratio decides last.
    const bool bCustom = Shaders()[D3d9Shader::kCustomBlt] && scene.bltMode == BltMode::kCustom &&
                         m_shaderMonitor.AllowsExpensiveShader() &&
                         IsWorthCustomBlt(CalcScaleRatio(SizeOf(measured), SizeOf(destination), raw.rotation));
    if (!bCustom) {
        return RunPass(IsProgrammable() ? "DoBltPrimitive_Programmable" : "DoBlt_Fixed",
                       {Shaders()[D3d9Shader::kCopy], {texture.Get()}}, quad, trace);
    }

    // Told before the pass runs, so that the time of this frame counts against the expensive
    // shader.
    m_shaderMonitor.SetCurrentShader(ShaderCost::kExpensive);
    // The destination size is turned back into the source's axes: at a quarter turn, a 480x640
    // destination is measured as 640x480.
    const auto constants = CustomBltConstants(source, texture.Size(), Rotated(SizeOf(destination), raw.rotation));
    return RunPass("DoCustomBlt_Programmable",
                   {Shaders()[D3d9Shader::kCustomBlt], {texture.Get()}, D3DTEXF_POINT, false, constants}, quad, trace);
}

// Reached only when there is no Raw2. PrepareRaw2 demands one for the fixed pipeline and for
// packed 4:2:2, so what arrives here is drawn by shaders and can be filtered while scaling. DCC is
// considered on this path alone.
bool CD3d9Compositor::DrawFrameDirectly(const D3d9Scene& scene)
{
    const RawDesc& raw = *scene.pRaw;
    const VantuRect& destination = scene.destination;
    const VantuRect source = GetEvenSize(raw.region, raw.type).placement;
    const D3d9Quad quad{EdgesOf(destination), CalcFrameTexcoords(source, m_buffers.Textures().TextureSize(),
                                                                 SizeOf(destination), raw.rotation, scene.mirroring)};
    if (FrameLayoutOf(raw.type) == FrameLayout::kYUV420Planar && WantsDcc(raw, source, destination))
        return DoYUV420Trans_Programmable_dcc(scene, quad);
    return BltRawBuffer_Programmable(raw.type, quad);
}

bool CD3d9Compositor::WantsDcc(const RawDesc& raw, const VantuRect& source, const VantuRect& destination) const
{
    const bool bAllowed = m_shaderMonitor.AllowsExpensiveShader();
    TraceObj(kTraceInfo, m_trace.pObject, "dcc test render rgnSrc: %d,%d %dx%d, rgnDst: %d,%d %dx%d, %d,%d,%d",
             source.x, source.y, source.width, source.height, destination.x, destination.y, destination.width,
             destination.height, m_options.bDCC, bAllowed, raw.bWantsDcc ? kFrameCubicUpscale : 0);
    // The device, the monitor, the frame's own wish and the scaling must all agree. The trace
    // above is written either way and shows the inputs of a refusal.
    if (!Shaders().HasDcc() || !bAllowed || !raw.bWantsDcc || !IsWorthDcc(SizeOf(source), SizeOf(destination)))
        return false;

    TraceObj(kTraceInfo, m_trace.pObject, "dcc applied for src: %dx%d and dst: %dx%d", source.width, source.height,
             destination.width, destination.height);
    return true;
}

bool CD3d9Compositor::DoYUV420Trans_Programmable_dcc(const D3d9Scene& scene, const D3d9Quad& quad)
{
    const RawDesc& raw = *scene.pRaw;
    CD3d9Dcc& dcc = m_buffers.Dcc();
    // Only a frame whose upscaled luma is out of date is booked as expensive.
    // CD3d9FrameBuffers::Fill marks it so, which means that repainting the same picture does not
    // count.
    if (dcc.IsStale())
        m_shaderMonitor.SetCurrentShader(ShaderCost::kExpensive);
    // First the luma plane, texture 0, is upscaled, then the frame is drawn with the result in its
    // place. The quad still fits, because texture coordinates run from 0 to 1 whatever the
    // texture's size.
    if (!m_trace("BltRawBuffer_Programmable")
             .Step(dcc.Update(m_device, Shaders(), m_buffers.Textures().Textures()[0],
                              m_trace("DoYUV420Trans_Programmable_dcc"), PassCallTrace::kByLineButDraw),
                   "DoYUV420Trans_Programmable") ||
        !BltRawBuffer_Programmable(raw.type, quad, dcc.DoubledLuma()))
        return false;

    // The badge only tells that upscaling is on: the frame is right without it.
    const Xform xform = raw.rotation == Rotation::k0 ? Xform{} : GetRotateMirrorXform(raw.rotation, scene.mirroring);
    (void)RunPass("DoAlphaBlt_Programmable", {Shaders()[D3d9Shader::kRGB], {dcc.Mark().Get()}, D3DTEXF_LINEAR, true},
                  {Truncated(DccMarkRect(quad.destination)), CalcTexcoords({0, 0, 1, 1}, {1, 1}, xform)},
                  m_trace("DoBlt_Programmable"));
    return true;
}

// pLuma stands in for the frame's own.
bool CD3d9Compositor::BltRawBuffer_Programmable(RawBufferType type, const D3d9Quad& quad,
                                                IDirect3DTexture9* pLuma) const
{
    const FramePass kind = FramePassOf(type);
    D3d9Pass pass{Shaders()[kind.shader], m_buffers.Textures().Textures()};
    if (pLuma)
        pass.textures[0] = pLuma;

    const VantuSize size = m_buffers.Textures().TextureSize();
    // Declared outside the branch because pass.constants only refers to it and DrawPass reads it
    // later. One packed texel holds two pixels, so a 640x480 texture gives 320 and 480.
    const float packedSize[] = {float(size.width / 2), float(size.height), 0, 0};
    if (FrameLayoutOf(type) == FrameLayout::kYUV422Packed) {
        // Linear filtering would mix luma samples of different pixels, as each texel carries two
        // of them.
        pass.filter = D3DTEXF_POINT;
        pass.constants = packedSize;
    }
    const bool bDrawn = DrawPass(m_device, pass, quad, m_trace(kind.szName));
    const COperationTrace trace = m_trace("BltRawBuffer_Programmable");
    return type == RawBufferType::kNV12 ? trace.SubStep(bDrawn, kind.szName) : trace.Step(bDrawn, kind.szName);
}

bool CD3d9Compositor::DrawPictures(const D3d9Scene& scene, const COperationTrace& trace) const
{
    // Later pictures cover earlier ones. The first failure ends the loop and makes the whole Blend
    // fail.
    for (const D3d9Overlay& picture : scene.pictures) {
        if (!DrawOverlay(picture, trace))
            return false;
    }
    return true;
}

bool CD3d9Compositor::DrawOverlay(const D3d9Overlay& overlay, const COperationTrace& trace) const
{
    const CD3d9Texture& texture = overlay.pTexture->texture;
    // Decides the pass name and, together with the overlay's alpha, the blending: an opaque
    // X8R8G8B8 picture at alpha 255 is drawn unblended, at 128 it is blended though the name stays
    // DoBlt.
    const bool bHasAlpha = texture.Format() == D3DFMT_A8R8G8B8;
    const char* szPass = IsProgrammable() ? (bHasAlpha ? "DoAlphaBlt_Programmable" : "DoBlt_Programmable")
                                          : (bHasAlpha ? "DoAlphaBlt_Fixed" : "DoBlt_Fixed");
    // The texture may be larger than the picture: of a 128-pixel texture holding a 100-pixel
    // picture, only the picture's part may be sampled.
    const Corners texcoords =
        CalcFrameTexcoords(RectOf(overlay.pTexture->size), texture.Size(), SizeOf(Unmirrored(overlay.destination)));
    return RunPass(
        szPass, {Shaders()[D3d9Shader::kRGB], {texture.Get()}, D3DTEXF_LINEAR, bHasAlpha || overlay.alpha < UINT8_MAX},
        {EdgesOf(overlay.destination), texcoords, overlay.alpha}, trace);
}

// On the fixed path every shader is null, so the same passes run on the fixed-function pipeline.
bool CD3d9Compositor::RunPass(const char* szPass, const D3d9Pass& pass, const D3d9Quad& quad,
                              const COperationTrace& trace) const
{
    const bool bDrawn = DrawPass(m_device, pass, quad, m_trace(szPass));
    return IsProgrammable() ? trace.Step(bDrawn, szPass) : trace.SubStep(bDrawn, szPass);
}

} // namespace vantu
