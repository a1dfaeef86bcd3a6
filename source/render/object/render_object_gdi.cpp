/*
 * Draws through off-screen 32-bit surfaces: Render converts the changed parts of the frame into
 * m_rawBuffer, draws the cursor there, then scales, mirrors or turns the frame into m_backBuffer.
 * Render and RenderBkgnd both end in Finish, which puts pictures and the label on top and copies
 * the result to the window. m_regions carries the dirty area from one call to the next, and Render
 * empties it only after a successful conversion. m_rawBuffer and m_rcRaw describe the same frame,
 * so they change together.
 */
#include "render/object/render_object_gdi.h"

#include "core/os/system.h"
#include "render/object/cursor_icon.h"

#include <cstdlib>

namespace vantu {
namespace {

using BackEndObject = CRenderObjectBaseImp::BackEndObject;

struct GdiCursor final : BackEndObject
{
    explicit GdiCursor(const RenderCursorDesc& shape) : icon(shape) {}

    CCursorIcon icon;
};

// AlphaBlend neither mirrors nor fades a bitmap without alpha, so such pictures are blended from a 32-bit copy that is
// already scaled and mirrored.
struct ConvertedPicture final : BackEndObject
{
    CGdiSurface surface;
    VantuSize signedSize{};
};

// Sets the fourth byte of each pixel, its alpha, to 255, so that a picture without alpha counts as
// opaque.
void MakeOpaque(const PictureView& pixels)
{
    for (uint32_t y = 0; y < pixels.ulHeight; ++y) {
        for (uint32_t x = 0; x < pixels.ulWidth; ++x)
            pixels.Row(0, y)[4 * x + 3] = 0xFF;
    }
}

// The sign of a side carries the mirroring and its magnitude the size: {-200, 100} gives a 200 by
// 100 surface flipped left to right. signedSize is recorded even if the surface cannot be created,
// so BlendPic does not try again while the size stays the same.
std::unique_ptr<ConvertedPicture> ConvertPicture(HDC hSource, const VantuRect& source, bool bHasAlpha,
                                                 VantuSize signedSize)
{
    auto pCopy = std::make_unique<ConvertedPicture>();
    pCopy->signedSize = signedSize;
    if (pCopy->surface.Create({std::abs(signedSize.width), std::abs(signedSize.height)})) {
        const Mirroring mirroring{.bXAxis = signedSize.height < 0, .bYAxis = signedSize.width < 0};
        CopyOrStretch(pCopy->surface.Dc(), ApplyMirroring(RectOf(pCopy->surface.Size()), mirroring), hSource, source);
        if (!bHasAlpha)
            MakeOpaque(pCopy->surface.Pixels());
    }
    return pCopy;
}

} // namespace

bool CRenderObject_GDI::Render(const RawDesc& raw, std::span<const VantuRect> dirty, const VantuSize* pCursorSpace)
{
    // Comes before the early returns, so that changes in a frame that is not drawn are converted
    // with a later one.
    AddDirtyRects(raw, dirty);
    if (!HasRenderRegion() || !PrepareBackBuffer())
        return true;

    const COperationTrace trace = m_trace("Render");
    PrepareRawBuffer(raw);
    if (!trace.Step(FillRawBuffer(raw), "FillRawBuffer"))
        return true;
    // Must stay ahead of DrawCursor, which marks the cursor's place for the next frame. Resetting
    // later would leave the old cursor in the raw buffer.
    m_regions.Reset();

    if (const auto cursorRect = CursorRectInBuffer(raw, pCursorSpace))
        DrawCursor(*cursorRect);
    DrawFrame(raw);
    Finish(trace);
    return true;
}

bool CRenderObject_GDI::RenderBkgnd()
{
    if (HasRenderRegion() && PrepareBackBuffer()) {
        FillSolid(m_backBuffer.Dc(), Area(), m_backgroundColor);
        Finish(m_trace("RenderBkgnd"));
    }
    return true;
}

void CRenderObject_GDI::ClearRaw()
{
    m_rawBuffer.Free();
    m_turnedBuffer.Free();
    m_rcRaw = {};
    CRenderObjectBaseImp::ClearRaw();
}

bool CRenderObject_GDI::PrepareBackBuffer()
{
    return m_backBuffer.Resize(SizeOf(m_renderRegion)) ||
           m_trace("PrepareBackBuffer").Error(" CreateDIBSection failed!   errorcode = 0x%x.", LastSystemError());
}

void CRenderObject_GDI::PrepareRawBuffer(const RawDesc& raw)
{
    const EvenSize even = GetEvenSize(raw.region, raw.type);
    // Pixels kept for another size or placement are of no use, so the whole frame is converted.
    // The test has to precede Resize, after which the sizes would match.
    if (even.size != m_rawBuffer.Size() || even.placement != m_rcRaw)
        MarkAllDirty(raw);
    if (!m_rawBuffer.Resize(even.size))
        m_trace("PrepareRawBuffer").Error(" CreateDIBSection failed!   errorcode = 0x%x.", LastSystemError());
    m_rcRaw = even.placement;
}

bool CRenderObject_GDI::FillRawBuffer(const RawDesc& raw)
{
    const COperationTrace trace = m_trace("FillRawBuffer");
    // Catches a bitmap that PrepareRawBuffer could not get, which that method only traces.
    if (m_rawBuffer.IsEmpty())
        return trace.Error(" NULL == m_dsRawBuffer.dsBm.bmBits!");
    return m_copier.BltDirtyRects(raw, m_regions.GetRegions(), RawBufferType::kX8R8G8B8, m_rawBuffer.Pixels()) ||
           trace.Error(" Blt_To_BGR_X8R8G8B8 occur an exception!");
}

// The cursor goes straight into the raw buffer; marking it dirty has the next frame wipe it out.
void CRenderObject_GDI::DrawCursor(const VantuRect& rect)
{
    if (!m_pCursorObj->pRef)
        m_pCursorObj->pRef = std::make_unique<GdiCursor>(m_pCursorObj->shape);
    static_cast<GdiCursor&>(*m_pCursorObj->pRef).icon.Draw(m_rawBuffer.Dc(), rect);
    // rect counts from the buffer's corner, the dirty area from the frame's region. With m_rcRaw
    // at (1, 0), a cursor at x = 101 is recorded at x = 100.
    const VantuRect covered{rect.x - m_rcRaw.x, rect.y - m_rcRaw.y, rect.width, rect.height};
    m_regions.Combine({&covered, 1});
}

void CRenderObject_GDI::DrawFrame(const RawDesc& raw)
{
    const VantuRect destination = FrameDestination(raw);
    if (!CoversArea(destination, Area()))
        FillSolid(m_backBuffer.Dc(), Area(), m_backgroundColor);

    // An unrotated frame needs no extra buffer: the mirroring goes into the source rectangle, and
    // the copy flips while it scales.
    if (raw.rotation == Rotation::k0) {
        m_turnedBuffer.Free();
        CopyOrStretch(m_backBuffer.Dc(), destination, m_rawBuffer.Dc(), ApplyMirroring(m_rcRaw, m_mirroring));
        return;
    }

    // Turned by hand, because not every GDI applies a rotating world transform to StretchBlt.
    if (!m_turnedBuffer.Resize(Rotated(SizeOf(m_rcRaw), raw.rotation)))
        return;
    // OrientPixels turns and mirrors in one pass, so the copy below takes a plain rectangle;
    // mirroring there again would undo the flip. For a quarter turn, 640 by 480 pixels become 480
    // by 640.
    OrientPixels(m_rawBuffer.Pixels().Crop(m_rcRaw.x, m_rcRaw.y, m_rcRaw.width, m_rcRaw.height),
                 m_turnedBuffer.Pixels(), raw.rotation, m_mirroring);
    CopyOrStretch(m_backBuffer.Dc(), destination, m_turnedBuffer.Dc(), RectOf(m_turnedBuffer.Size()));
}

void CRenderObject_GDI::BlendPics()
{
    if (m_mapPicObjs.empty())
        return;

    CMemoryDc pictureDc;
    if (!pictureDc.Get()) {
        m_trace("BlendPics").Error(" CreateCompatibleDC failed.  errorcode=0x%x.", LastSystemError());
        return;
    }
    // The map runs by ascending id, so where pictures overlap, the one with the higher id ends on
    // top.
    for (auto& [ulId, picture] : m_mapPicObjs) {
        if (!picture.IsHidden())
            BlendPic(picture, pictureDc);
    }
}

void CRenderObject_GDI::BlendPic(PicObject& picture, CMemoryDc& pictureDc)
{
    DIBSECTION section{};
    // GetObjectW fills the whole DIBSECTION for a DIB section but only its BITMAP part for a
    // device-dependent bitmap, so HasAlphaBits needs the byte count too. Zero means the handle
    // gave no bitmap, and the picture is skipped.
    const int nDescribed = GetObjectW(picture.desc.bitMap, sizeof(section), &section);
    if (nDescribed == 0)
        return;

    const bool bHasAlpha = HasAlphaBits(section, nDescribed);
    const VantuRect source{0, 0, section.dsBm.bmWidth, section.dsBm.bmHeight};
    const VantuRect destination = CalcAnchoredRect(Area(), picture.desc);
    const bool bMirrored = destination.width < 0 || destination.height < 0;
    const uint8_t alpha = picture.desc.alpha;
    pictureDc.Select(static_cast<HBITMAP>(picture.desc.bitMap));

    // The two direct ways come first. What is left needs the converted copy: a mirrored picture
    // with alpha, or one without alpha that is to be faded, say at 128.
    if (bHasAlpha && !bMirrored)
        return BlendOver(m_backBuffer.Dc(), destination, pictureDc.Get(), source, alpha);
    if (!bHasAlpha && alpha == UINT8_MAX)
        return CopyOrStretch(m_backBuffer.Dc(), destination, pictureDc.Get(), source);

    // The signed sizes are compared, so a flip from {200, 100} to {-200, 100} also makes a new
    // copy. The fading is not part of the copy; BlendOver applies it each time.
    if (!picture.pRef || static_cast<ConvertedPicture&>(*picture.pRef).signedSize != SizeOf(destination))
        picture.pRef = ConvertPicture(pictureDc.Get(), source, bHasAlpha, SizeOf(destination));
    const CGdiSurface& copy = static_cast<ConvertedPicture&>(*picture.pRef).surface;
    BlendOver(m_backBuffer.Dc(), Unmirrored(destination), copy.Dc(), RectOf(copy.Size()), alpha);
}

void CRenderObject_GDI::Finish(const COperationTrace& trace)
{
    BlendPics();
    m_label.Draw(m_backBuffer.Dc(), {0, 0}, m_renderRegion.width);

    const HDC hWindowDc = GetDcForCopying(m_hWnd);
    if (!hWindowDc) {
        trace.Error(" GetDC failed!   errorcode=0x%x.", LastSystemError());
        return;
    }
    // The back buffer starts at (0, 0); the region's place in the window matters only in this
    // copy.
    if (!BitBlt(hWindowDc, m_renderRegion.x, m_renderRegion.y, m_renderRegion.width, m_renderRegion.height,
                m_backBuffer.Dc(), 0, 0, SRCCOPY))
        trace.Error(" BitBlt failed!   errorcode=0x%x.", LastSystemError());
    ReleaseDC(m_hWnd, hWindowDc);
}

} // namespace vantu
