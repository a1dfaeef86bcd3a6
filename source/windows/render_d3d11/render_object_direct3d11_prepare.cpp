// The textures and quads of the frame, the pictures and the cursor.
#include "windows/render_d3d11/render_object_direct3d11.h"

#include <string>

namespace vantu {
namespace {

constexpr DccMarkArt kDccMark{{
    "........................",
    ".oooO..Oooo.Oooo........",
    ".o...o.o....o....Oo..Oo.",
    ".o...o.o....o.....o...o.",
    ".o...o.o....o.....o...o.",
    ".ooooO.Oooo.Oooo.ooo.ooo",
    "........................",
    "oooooooooooooooooooooooo",
}};

// Unlike EdgesOf, this lets a mirrored rectangle end at its x and y instead of including them.
RectF PlainEdgesOf(const VantuRect& rect)
{
    // A rectangle at x 100 with width -40 gives left 100 and right 60.
    return {float(rect.x), float(rect.y), float(rect.x + rect.width), float(rect.y + rect.height)};
}

} // namespace

bool CRenderObject_Direct3D11::PreparePictures()
{
    for (auto& [ulId, picture] : m_mapPicObjs) {
        // One picture that cannot be prepared fails the whole frame, since DrawOverlay relies on
        // every visible picture having its texture.
        if (!PreparePicObj(picture))
            return m_trace("PreparePictures").Error(", PreparePicObj failed! id = %d", ulId);
    }
    return true;
}

bool CRenderObject_Direct3D11::PreparePicObj(PicObject& picture)
{
    const COperationTrace trace = m_trace("PreparePicObj");
    // The texture is made once and kept in pRef. After a failure pRef stays null, so the next
    // frame tries again.
    if (!picture.pRef)
        picture.pRef = CreateOverlay(COverlayPixels::OfBitmap(picture.desc.bitMap, m_trace),
                                     "Vantu::CRenderObject_Direct3D11::FreePicObject");
    if (!trace.SubStep(bool(picture.pRef), "CreateTexture"))
        return false;

    // Set for each frame, because the area, the anchoring and the alpha can change while the
    // texture stays.
    const RectF destination = PlainEdgesOf(CalcAnchoredRect(Area(), picture.desc));
    CD3d11Quad& quad = static_cast<Overlay&>(*picture.pRef).quad;
    return trace.SubStep(quad.Set(m_device, destination, kUnitCorners, picture.desc.alpha), "CreateVertex");
}

bool CRenderObject_Direct3D11::PrepareCursor(const RawDesc& raw, const VantuSize* pCursorSpace)
{
    // Nothing to prepare is success; DrawThroughRaw2 makes the same test before it draws the
    // cursor.
    if (!m_pCursorObj || !pCursorSpace)
        return true;

    const COperationTrace trace = m_trace("PrepareCursor");
    if (!m_pCursorObj->pRef)
        m_pCursorObj->pRef = CreateOverlay(COverlayPixels::OfCursor(m_pCursorObj->shape, m_trace),
                                           "Vantu::CRenderObject_Direct3D11::FreeCursorObject");
    if (!trace.SubStep(bool(m_pCursorObj->pRef), "CreateTextureForCursor"))
        return false;

    // A cursor without a rectangle gets an all-zero one, so its absence from the buffer does not
    // fail the frame.
    const VantuRect rect = CursorRectInBuffer(raw, pCursorSpace).value_or(VantuRect{});
    return trace.SubStep(static_cast<Overlay&>(*m_pCursorObj->pRef).quad.Set(m_device, EdgesOf(rect)), "CreateVertex");
}

std::unique_ptr<CRenderObject_Direct3D11::Overlay> CRenderObject_Direct3D11::CreateOverlay(
    const std::optional<COverlayPixels>& pixels, const char* szFreeOperation) const
{
    if (!pixels)
        return nullptr;
    auto pOverlay = std::make_unique<Overlay>(szFreeOperation);
    const bool bCreated = pOverlay->texture.CreateBGR32TextureAndFillData(m_device, pixels->View(), pixels->HasAlpha());
    // On failure the overlay is destroyed here, which frees whatever its texture already holds.
    return m_trace("CreateTexture").SubStep(bCreated, "CreateBGR32TextureAndFillData") ? std::move(pOverlay) : nullptr;
}

bool CRenderObject_Direct3D11::PrepareRawBuffer(const RawDesc& raw)
{
    const COperationTrace trace = m_trace("PrepareRawBuffer");
    // even.size is the size the planes must have, and even.placement is where the region lies
    // inside them.
    const EvenSize even = GetEvenSize(raw.region, raw.type);
    // Planes are made for one type, so a new type drops them and PreparePlanes makes others.
    if (m_frame.planes && raw.type != m_frame.planes.Type()) {
        trace.Info(", bbt change! (%d)->(%d).", int(m_frame.planes.Type()), int(raw.type));
        m_frame.planes.Free("Vantu::CRenderObject_Direct3D11::PrepareRawBuffer");
    } else if (m_frame.planes && even.placement != m_frame.placement) {
        trace.Info(", Raw size change! mark lost (%d,%d)->(%d,%d).", m_frame.placement.width, m_frame.placement.height,
                   even.placement.width, even.placement.height);
        // The region can move within planes that keep their size. Their pixels then belong to the
        // old placement, so everything must be uploaded again, even where the caller reported no
        // change.
        MarkAllDirty(raw);
    }

    const auto layout = FrameLayoutOf(raw.type);
    if (!layout)
        return trace.Error(", unsupported bbt! bbt = %d.", int(raw.type));
    const char* szLayout = NamesOf(*layout).szPrepare;
    if (!PreparePlanes(raw, even.size, szLayout))
        return trace.Error(", PrepareRawBuffer_%s failed!", szLayout);

    // Stored only now because the comparison above needs the previous placement; PrepareRawVertex
    // reads the new one.
    m_frame.placement = even.placement;
    return trace.SubStep(PrepareRaw2Buffer(), "PrepareRaw2Buffer");
}

bool CRenderObject_Direct3D11::PreparePlanes(const RawDesc& raw, VantuSize size, const char* szLayout)
{
    const COperationTrace trace = m_device.Owner()("PrepareRawBuffer_", szLayout);
    if (const VantuSize old = m_frame.planes.Size(); old != size) {
        if (m_frame.planes)
            trace.Info(", Raw size change! (%d,%d)->(%d,%d).", old.width, old.height, size.width, size.height);
        // New planes hold no picture yet. With only the reported areas, FillRawBuffer could find
        // nothing to do and leave them unfilled.
        MarkAllDirty(raw);
        m_frame.planes.Free((std::string("Vantu::CRenderObject_Direct3D11::PrepareRawBuffer_") + szLayout).c_str());
        if (!m_frame.planes.Create(m_device, raw.type, size, trace))
            return false;
        trace.Info(", Raw Surface is created! width = %d,height = %d.", size.width, size.height);
    }

    // Asked even when the planes are unchanged, because the DCC targets are created and freed on
    // conditions of their own.
    if (PrepareRawBuffer_forDcc(raw))
        return true;
    trace.Info(" PrepareRawBuffer_forDcc failed");
    return false;
}

// The targets take 24 bytes a pixel, so frames that are too large ever to be upscaled get none.
bool CRenderObject_Direct3D11::PrepareRawBuffer_forDcc(const RawDesc& raw)
{
    const VantuSize size = m_frame.planes.Size();
    constexpr const char* kOperation = "Vantu::CRenderObject_Direct3D11::PrepareRawBuffer_forDcc";
    // Going without DCC is success: WantsDcc finds no targets and the plain pass is used. At
    // 1280x720 the targets would take 22118400 bytes.
    if (!m_options.bDCC || FrameLayoutOf(raw.type) != FrameLayout::kYUV420Planar || !IsSmallEnoughForDcc(size)) {
        m_frame.dcc.Free(kOperation);
        return true;
    }

    const COperationTrace trace = m_device.Owner()("PrepareRawBuffer_forDcc");
    if (m_frame.dcc) {
        const VantuSize old = m_frame.dcc.LumaSize();
        if (old == size)
            return true;
        trace.Info(", Raw size change! (%d,%d)->(%d,%d).", old.width, old.height, size.width, size.height);
        m_frame.dcc.Free(kOperation);
    }
    if (!m_frame.dcc.Create(m_device, size, kDccMark, trace))
        return false;
    trace.Info(", Raw Surface is created! width = %d,height = %d.", size.width, size.height);
    return true;
}

bool CRenderObject_Direct3D11::PrepareRaw2Buffer()
{
    // Mipmaps, the custom blit and the cursor each need the frame as RGB first. Without them raw2
    // is freed, and its absence makes Blend draw directly.
    if (!m_options.bKeepRaw2 && !m_options.bCustomBlt && !m_pCursorObj) {
        FreeRaw2("Vantu::CRenderObject_Direct3D11::PrepareRawBuffer");
        return true;
    }

    const COperationTrace trace = m_device.Owner()("PrepareRaw2Buffer");
    const VantuSize size = m_frame.planes.Size();
    if (m_frame.raw2) {
        const VantuSize old = m_frame.raw2.Size();
        if (old == size)
            return true;
        trace.Info(", Raw2 size change! (%d,%d)->(%d,%d).", old.width, old.height, size.width, size.height);
        FreeRaw2("Vantu::CRenderObject_Direct3D11::PrepareRaw2Buffer");
    }

    // GenerateMips in DrawThroughRaw2 works only on a texture created for it, so this must follow
    // the same option.
    const auto use = m_options.bKeepRaw2 ? D3d11TextureUse::kMipMappedTarget : D3d11TextureUse::kTarget;
    // The quad is set before the texture is made, so a raw2 that exists has its quad; the early
    // return for an unchanged size relies on that.
    if (!m_frame.raw2Quad.Set(m_device, EdgesOf(RectOf(size))) ||
        !m_frame.raw2.Create(m_device, size, DXGI_FORMAT_B8G8R8X8_UNORM, use, trace))
        return false;
    trace.Info(", Raw2 Texture %s is created! width = %d,height = %d.", m_options.bKeepRaw2 ? "(mm)" : "", size.width,
               size.height);
    return true;
}

void CRenderObject_Direct3D11::FreeRaw2(const char* szOperation)
{
    m_frame.raw2.Free(szOperation);
    m_frame.raw2Quad.Free(szOperation);
}

void CRenderObject_Direct3D11::FreeRawBuffer()
{
    constexpr const char* kOperation = "Vantu::CRenderObject_Direct3D11::FreeRawBuffer";
    m_frame.planes.Free(kOperation);
    m_frame.dcc.Free(kOperation);
    m_frame.customBltConstants.Free(kOperation);
    m_frame.quad.Free(kOperation);
    FreeRaw2(kOperation);
    // Also clears placement and destination, so the next mark is traced as created and not as
    // updated.
    m_frame = {};
}

bool CRenderObject_Direct3D11::PrepareRawVertex(const RawDesc& raw)
{
    const COperationTrace trace = m_trace("PrepareRawVertex");
    // The old destination is kept only for PlaceDccMark, which compares it with the new one.
    const VantuRect previous = std::exchange(m_frame.destination, FrameDestination(raw));
    const VantuRect& destination = m_frame.destination;
    const VantuSize texture = m_frame.planes.Size();

    // The coordinates cut the region out of the planes and carry rotation and mirroring, while the
    // quad's edges are simply the destination. raw2 is filled through raw2Quad without any of
    // this, so the turn is applied once on either path.
    const Corners texcoords =
        CalcFrameTexcoords(m_frame.placement, texture, SizeOf(destination), raw.rotation, m_mirroring);
    if (!trace.SubStep(m_frame.quad.Set(m_device, EdgesOf(destination), texcoords), "CreateVertex"))
        return false;

    // The destination is turned back to the frame's own orientation: after a quarter turn,
    // 720x1280 on screen counts as 1280x720 here.
    const auto constants = CustomBltConstants(m_frame.placement, texture, Rotated(SizeOf(destination), raw.rotation));
    if (m_options.bCustomBlt && !trace.SubStep(m_frame.customBltConstants.WriteFloats(
                                                   m_device, constants, m_device.Owner()("CreateVertexCustomblt")),
                                               "CreateVertexCustomblt"))
        return false;
    // Without DCC there is no mark to place, which is success.
    return !m_frame.dcc || trace.SubStep(PlaceDccMark(raw, previous), "CreateVertex for mark");
}

bool CRenderObject_Direct3D11::PlaceDccMark(const RawDesc& raw, const VantuRect& previousDestination)
{
    const RectF destination = EdgesOf(m_frame.destination);
    // Only the trace depends on a changed destination. The mark is placed each time, since
    // rotation or mirroring may change alone.
    if (m_frame.destination != previousDestination) {
        const RectF mark = DccMarkRect(destination);
        Trace(kTraceInfo, "CRenderObject_Direct3D11::%s mark: %.2f, %.2f, %.2f, %.2f",
              previousDestination == VantuRect{} ? "CreateVertexMark" : "UpdateVertexMark", mark.left, mark.top,
              mark.right - mark.left, mark.bottom - mark.top);
    }
    return m_frame.dcc.PlaceMark(m_device, destination, GetRotateMirrorXform(raw.rotation, m_mirroring));
}

// A discarding map cannot keep anything, so any change uploads the whole region.
bool CRenderObject_Direct3D11::FillRawBuffer(const RawDesc& raw)
{
    // The planes still hold the last upload, so a mere repaint needs no copying.
    if (m_regions.GetRegions().empty())
        return true;

    // PrepareRawBuffer has already refused types without a layout, so there is a value here.
    const FrameLayout layout = *FrameLayoutOf(raw.type);
    const char* szFill = NamesOf(layout).szFill;
    // A failed upload leaves the regions marked, so the next frame tries them again.
    if (!m_frame.planes.Upload(m_device, m_copier, raw, GetEvenSize(raw.region, raw.type),
                               m_device.Owner()("FillRawBuffer_2_", szFill))) {
        return TraceFillFailure(m_trace("FillRawBuffer"), "FillRawBuffer_2_", szFill,
                                layout == FrameLayout::kRGB ? RawBufferType::kX8R8G8B8 : raw.type);
    }
    // Whatever DCC derived from the previous planes no longer matches them.
    m_frame.dcc.Invalidate();
    // Cleared only after the upload has succeeded; earlier, a failure would lose the changes.
    m_regions.Reset();
    return true;
}

} // namespace vantu
