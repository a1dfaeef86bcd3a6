/*
 * Draws pictures through Direct3D 11 with one general class and a subclass for dynamic planar
 * 4:2:0 frames, chosen at creation. Uploading fills the planes, placing writes the quad, and
 * drawing joins the two. The subclass adds a doubled luma and a badge, which are made inside the
 * first draw that qualifies and are then kept. From then on new data invalidates the doubled luma
 * and a new placement also moves the badge.
 */
#include "windows/draw_direct3d/draw_pic_d3d11.h"

#include "render/common/placement.h"

namespace vantu {
namespace {

// By FrameLayout.
constexpr const char* kClassNames[] = {"CDrawPic_D3d11_RGB", "CDrawPic_D3d11_YUV420Planar",
                                       "CDrawPic_D3d11_YUV422Packed", "CDrawPic_D3d11_NV12"};

constexpr const char* kPlanarWithDcc = "CDrawPic_D3d11_YUV420Planar_WithDcc";

// The layout's numeric value is the index, so kClassNames has to follow the order of the
// enumeration. The type must be one FrameLayoutOf has an answer for, since the result is
// dereferenced directly.
const char* ClassOf(const DrawPicDesc& desc)
{
    return kClassNames[size_t(*FrameLayoutOf(desc.Raw().type))];
}

// Planar pictures, with or without the upscaling, report their failed steps as the upscaling class.
const char* StepsClassOf(const DrawPicDesc& desc)
{
    return *FrameLayoutOf(desc.Raw().type) == FrameLayout::kYUV420Planar ? kPlanarWithDcc : ClassOf(desc);
}

// The rows share one width, here 24 characters; the Direct3D 9 badge has its own art, 18 wide.
constexpr DccMarkArt kMark{{
    "........................",
    ".oooO............Oo..Oo.",
    ".o...o............o...o.",
    ".o...o.Oooo.Oooo..o...o.",
    ".o...o.o....o.....o...o.",
    ".ooooO.Oooo.Oooo.ooo.ooo",
    "........................",
    "oooooooooooooooooooooooo",
}};

} // namespace

KvResult CDrawPic_D3d11::CreateInstance(const DrawPicDesc& desc, CDrawCtx_D3d11& ctx, IDrawPicture** ppOut)
{
    // A planar picture that is not dynamic gets the general class, so it never doubles its luma,
    // whatever flags it is given.
    if (desc.bDynamic && LayoutOf(desc) == FrameLayout::kYUV420Planar)
        return InitComponent(new (std::nothrow) CDrawPic_D3d11_YUV420Planar_WithDcc(desc, ctx), ppOut);
    return InitComponent(new (std::nothrow) CDrawPic_D3d11(desc, ctx), ppOut);
}

// The last argument to the base makes the flags a step, so UpdateDataExtraFlag is refused and
// traced on a gone context. The Direct3D 9 picture passes false.
CDrawPic_D3d11::CDrawPic_D3d11(const DrawPicDesc& desc, CDrawCtx_D3d11& ctx)
    : CDrawPic_D3d(desc, ctx, kBaseName, true),
      m_device(ctx.Device()), m_trace{this, ClassOf(desc), true}, m_steps{this, StepsClassOf(desc)}
{}

CDrawPic_D3d11::~CDrawPic_D3d11()
{
    m_planes.Free(m_trace("Uninit").QualifiedName().c_str());
    m_quad.Free(m_base("Uninit").QualifiedName().c_str());
}

bool CDrawPic_D3d11::DoCreateTexture()
{
    const auto filling = m_desc.bDynamic ? CD3d11Planes::Filling::kInPlace : CD3d11Planes::Filling::kStaged;
    if (m_planes.Create(m_device, m_desc.Raw().type, m_aligned.size, m_trace("DoCreateTexture_", Variant()), filling))
        return true;
    // A dynamic planar picture traces two lines for one failure, this one and the general one
    // below.
    if (IsPlanar() && m_desc.bDynamic)
        m_steps("DoCreateTexture_Dynamic").Error(", CDrawPic_D3d11_YUV420Planar::DoCreateTexture_Dynamic failed.");
    return m_steps("DoCreateTexture").Error(", DoCreateTexture_%s failed.", Variant());
}

bool CDrawPic_D3d11::DoCreateVertex()
{
    // Other layouts fail without a further line at this level; the planar one adds its own.
    return m_quad.Create(m_device, m_base("DoCreateVertex")) ||
           (IsPlanar() && m_steps("DoCreateVertex").Error(", CDrawPic_D3d11_YUV420Planar::DoCreateVertex failed."));
}

bool CDrawPic_D3d11::DoUpdateData(const RawDesc& raw)
{
    bool bFaulted = false;
    if (m_planes.Upload(m_device, CPictureCopier(nullptr, this), raw, m_aligned, m_trace("DoLockTexture_", Variant()),
                        &bFaulted))
        return true;
    // A fault while the pixels are copied gets its own message instead of the lock failure. Both
    // return false, so both make the context gone.
    if (bFaulted) {
        TraceObj(kTraceError, this, "Vantu::%s::DoUpdateData(), pfn occur an exception!", m_trace.szClass);
        return false;
    }
    return m_trace("DoUpdateData").Error(", DoLockTexture_%s failed.", Variant());
}

bool CDrawPic_D3d11::DoUpdateVertex()
{
    return m_quad.Set(m_device, Destination(), Texcoords(m_planes.Size()), m_placement.alpha);
}

bool CDrawPic_D3d11::DoDraw()
{
    D3d11Pass pass = m_planes.Pass();
    // Whether to blend depends on the picture's format, not on its planes: only kBGRA blends.
    pass.bBlend = IsBlended();
    m_device.Draw(pass, m_quad);
    return true;
}

bool CDrawPic_D3d11_YUV420Planar_WithDcc::DoUpdateData(const RawDesc& raw)
{
    // Without this the next draw could combine the previous frame's luma with the new chroma.
    m_dcc.Invalidate();
    return CDrawPic_D3d11::DoUpdateData(raw);
}

bool CDrawPic_D3d11_YUV420Planar_WithDcc::DoUpdateVertex()
{
    if (!CDrawPic_D3d11::DoUpdateVertex())
        return m_dccTrace("DoUpdateVertex").Error(", CDrawPic_D3d11_YUV420Planar::DoUpdateVertex failed.");
    // Before the first doubled draw there is no badge to move; DoCreateDcc places it when it makes
    // it.
    return !m_dcc || DoUpdateVertexMark();
}

bool CDrawPic_D3d11_YUV420Planar_WithDcc::DoDraw()
{
    // The size judged is that of the source rectangle, not of the texture: a 640 wide cut from a
    // 1920 wide frame counts as 640. The Direct3D 9 picture passes its texture size.
    if (!ChooseDcc("d3d11 ", SizeOf(m_placement.source)))
        return CDrawPic_D3d11::DoDraw();
    // A failure here does not fall back to the plain draw; it returns false, which makes the
    // context gone.
    if (!m_dcc && !DoCreateDcc())
        return false;
    m_dcc.Draw(m_device, m_planes, m_quad);
    return true;
}

// All or nothing, so that a picture never draws with half of it.
bool CDrawPic_D3d11_YUV420Planar_WithDcc::DoCreateDcc()
{
    // The chain stops at the first failure. The badge is placed last, because its buffers have to
    // exist by then. If they cannot be made, for example, the textures and pass buffers already
    // created are freed again below.
    const bool bCreated =
        (m_dcc.CreateTextures(m_device, m_planes.Size(), kMark, m_dccTrace("DoCreateTexture_Dynamic")) ||
         m_dccTrace("DoCreateTexture").Error(", DoCreateTexture_Dynamic failed.")) &&
        (m_dcc.CreatePassBuffers(m_device, m_dccTrace("DoCreateVertexDcc"), "DoCreateVertexDcc pVBDcc",
                                 "DoCreateVertexDcc pCBDcc0") ||
         m_dccTrace("DoCreateVertex").Error(", DoCreateVertexDcc failed.")) &&
        (m_dcc.CreateMarkBuffers(m_device, m_dccTrace("DoCreateVertexMark"), "CreateBuffer for mark") ||
         m_dccTrace("DoCreateVertex").Error(", DoCreateVertexMark failed.")) &&
        DoUpdateVertexMark();
    if (!bCreated)
        m_dcc.Free(m_dccTrace("DoCreateTexture").QualifiedName().c_str());
    return bCreated;
}

bool CDrawPic_D3d11_YUV420Planar_WithDcc::DoUpdateVertexMark()
{
    // The badge is given the picture's rotation and mirroring as well as its rectangle, so it
    // turns with the picture.
    return m_dcc.PlaceMark(m_device, Destination(),
                           GetRotateMirrorXform(m_placement.rotation, m_placement.mirroring)) ||
           m_dccTrace("DoUpdateVertex").Error(", DoUpdateVertexMark failed.");
}

} // namespace vantu
