/*
 * Draws pictures through Direct3D 9: textures and a quad are joined into a pass whose shader
 * follows from the pixel format. Dynamic planar 4:2:0 frames get a subclass that can double the
 * luma first, compose the picture from it and put a badge on top. Its targets are made inside the
 * first draw that qualifies, and new data invalidates the doubled luma.
 */
#include "windows/draw_direct3d/draw_pic_d3d9.h"

namespace vantu {
namespace {

// By FrameLayout.
constexpr const char* kClassNames[] = {"CDrawPic_D3d9_RGB", "CDrawPic_D3d9_YUV420Planar", "CDrawPic_D3d9_YUV422Packed",
                                       "CDrawPic_D3d9_NV12"};

constexpr DccMarkArt kMark{{
    "..................",
    "..oooO............",
    "..o...o...........",
    "..o...o.Oooo.Oooo.",
    "..o...o.o....o....",
    "..ooooO.Oooo.Oooo.",
    "..................",
    "oooooooooooooooooo",
}};

// The two planar formats share a shader, so the order of their chroma planes has to be settled
// before the textures reach the pass. The packed ones need one each, because their luma and chroma
// bytes are swapped. What is not listed, kBGRA included, is drawn as RGB.
D3d9Shader ShaderOf(DrawPicFormat format)
{
    switch (format) {
    case DrawPicFormat::kI420:
    case DrawPicFormat::kYV12: return D3d9Shader::kYUV420;
    case DrawPicFormat::kYUY2: return D3d9Shader::kYUY2Split;
    case DrawPicFormat::kUYVY: return D3d9Shader::kUYVYSplit;
    case DrawPicFormat::kNV12: return D3d9Shader::kNV12;
    default: return D3d9Shader::kRGB;
    }
}

} // namespace

KvResult CDrawPic_D3d9::CreateInstance(const DrawPicDesc& desc, CDrawCtx_D3d9& ctx, IDrawPicture** ppOut)
{
    if (desc.bDynamic && LayoutOf(desc) == FrameLayout::kYUV420Planar)
        return InitComponent(new (std::nothrow) CDrawPic_D3d9_YUV420Planar_WithDcc(desc, ctx), ppOut);
    return InitComponent(new (std::nothrow) CDrawPic_D3d9(desc, ctx, kClassNames[size_t(LayoutOf(desc))]), ppOut);
}

// The base traces under szClass, while m_trace uses the name for the layout; for the doubling
// subclass the two differ. m_textures is built from m_device and m_trace, so both have to stay
// declared before it.
CDrawPic_D3d9::CDrawPic_D3d9(const DrawPicDesc& desc, CDrawCtx_D3d9& ctx, const char* szClass)
    : CDrawPic_D3d(desc, ctx, szClass, false), m_trace{this, kClassNames[size_t(LayoutOf(desc))], true},
      m_device(ctx.Device()), m_shaders(ctx.Shaders()), m_textures(m_device, desc, m_trace)
{}

CDrawPic_D3d9::~CDrawPic_D3d9()
{
    const std::string strOperation = m_trace("Uninit").QualifiedName();
    m_quad.Free(strOperation.c_str());
    m_textures.Free(strOperation.c_str());
}

bool CDrawPic_D3d9::DoUpdateVertex()
{
    return m_quad.Write({Destination(), Texcoords(m_textures.Size()), m_placement.alpha}, m_trace("DoUpdateVertex"));
}

D3d9Pass CDrawPic_D3d9::Pass() const
{
    // Built anew for each draw, so a caller may alter its copy, as DoDraw_dcc does.
    return {.pShader = m_shaders[ShaderOf(m_desc.format)], .textures = m_textures.Textures(), .bBlend = IsBlended()};
}

CDrawPic_D3d9_YUV420Planar_WithDcc::~CDrawPic_D3d9_YUV420Planar_WithDcc()
{
    const std::string strOperation = m_dccTrace("Uninit").QualifiedName();
    m_markQuad.Free(strOperation.c_str());
    m_dcc.Free(strOperation.c_str());
}

bool CDrawPic_D3d9_YUV420Planar_WithDcc::DoUpdateData(const RawDesc& raw)
{
    // Done before the upload, so the old doubled luma is not taken for the new frame's.
    m_dcc.Invalidate();
    return CDrawPic_D3d9::DoUpdateData(raw);
}

bool CDrawPic_D3d9_YUV420Planar_WithDcc::DoUpdateVertex()
{
    if (!CDrawPic_D3d9::DoUpdateVertex())
        return m_dccTrace("DoUpdateVertex").Error(", CDrawPic_D3d9_YUV420Planar::DoUpdateVertex failed.");
    return !m_dcc.HasTargets() || DoUpdateVertexMark();
}

bool CDrawPic_D3d9_YUV420Planar_WithDcc::DoDraw()
{
    // Without the shaders or a dynamic texture the size passed is 0x0. ChooseDcc then declines but
    // still traces its test.
    const bool bAble = m_shaders.HasDcc() && m_textures.IsDynamic();
    if (!ChooseDcc("", bAble ? m_textures.Size() : VantuSize{}))
        return CDrawPic_D3d9::DoDraw();
    return (m_dcc.HasTargets() || CreateDcc()) && DoDraw_dcc();
}

bool CDrawPic_D3d9_YUV420Planar_WithDcc::CreateDcc()
{
    // Each step has its own trace for details, and its result is recorded as a substep of DoDraw.
    const auto step = [this](const char* szStep, auto body) {
        return m_dccTrace("DoDraw").SubStep(body(m_dccTrace(szStep)), szStep);
    };
    // Nothing is rolled back here: if the badge fails, the targets stay until the destructor.
    // HasTargets() would then be true without a badge, but the false result makes the context
    // gone.
    return step("DoCreateTextureDcc_Dynamic",
                [&](const auto& trace) {
                    return m_dcc.CreateTargets(m_device, m_textures.Size(), trace, kTraceError);
                }) &&
           step("DoCreateTextureMark_Dynamic",
                [&](const auto& trace) { return m_dcc.PrepareMark(m_device, kMark, trace, kTraceError); }) &&
           step("DoCreateVertexMark",
                [&](const auto& trace) { return m_markQuad.Create(m_device, trace, "CreateVertexBuffer mark"); }) &&
           DoUpdateVertexMark();
}

bool CDrawPic_D3d9_YUV420Planar_WithDcc::DoUpdateVertexMark()
{
    return m_markQuad.Write({DccMarkRect(Destination())}, m_dccTrace("DoUpdateVertexMark")) ||
           m_dccTrace("DoUpdateVertex").Error(", DoUpdateVertexMark failed.");
}

bool CDrawPic_D3d9_YUV420Planar_WithDcc::DoDraw_dcc()
{
    const COperationTrace trace = m_dccTrace("DoDraw_dcc");
    D3d9Pass composition = Pass();
    // The exchange gives the original luma as input for the doubling and leaves the doubled one in
    // slot 0 for the composition; the other planes stay. The pointer is taken before Update runs,
    // so the targets must already exist, which DoDraw sees to.
    IDirect3DTexture9* const pLuma = std::exchange(composition.textures[0], m_dcc.DoubledLuma());
    // The order matters: the composition samples what Update produced, and the badge is drawn last
    // to lie over the picture. A failed pass skips those after it.
    return m_dcc.Update(m_device, m_shaders, pLuma, trace, PassCallTrace::kByLine) &&
           DrawPass(m_device, composition, m_quad, trace) &&
           DrawPass(m_device, {m_shaders[D3d9Shader::kCopy], {m_dcc.Mark().Get()}}, m_markQuad, trace);
}

} // namespace vantu
