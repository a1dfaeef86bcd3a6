// The steps of a frame, and the resources that they need.
#include "windows/render_d3d9/render_object_direct3d9.h"

#include <string>

namespace vantu {
namespace {

constexpr int kPresentAttempts = 2;

constexpr DccMarkArt kDccMark{{
    "..................",
    "..oooO..Oooo.Oooo.",
    "..o...o.o....o....",
    "..o...o.o....o....",
    "..o...o.o....o....",
    "..ooooO.Oooo.Oooo.",
    "..................",
    "oooooooooooooooooo",
}};

} // namespace

CRenderObject_Direct3D9::~CRenderObject_Direct3D9()
{
    RemovePicturesAndCursor();
    FreeDeviceObjects();
    m_device.UninitD3D9Object(m_device.IsEx() ? "Vantu::CRenderObject_Direct3D9Ex::UninitD3D9Object"
                                              : "Vantu::CRenderObject_Direct3D9::UninitD3D9Object");
}

bool CRenderObject_Direct3D9::Init()
{
    m_dwWindowThreadId = GetWindowThreadProcessId(m_hWnd, nullptr);
    return m_trace("Init").Step(m_device.InitD3D9Object(m_deviceTrace("InitD3D9Object")), "InitD3D9Object");
}

bool CRenderObject_Direct3D9::Render(const RawDesc& raw, std::span<const VantuRect> dirty,
                                     const VantuSize* pCursorSpace)
{
    AddDirtyRects(raw, dirty);
    return DrawAndPresent({&raw, pCursorSpace}, m_trace("Render"));
}

bool CRenderObject_Direct3D9::RenderBkgnd()
{
    return DrawAndPresent({}, m_trace("RenderBkgnd"));
}

void CRenderObject_Direct3D9::ClearRaw()
{
    FreeRawBuffer();
    CRenderObjectBaseImp::ClearRaw();
}

bool CRenderObject_Direct3D9::UpdateRenderRegion(const VantuRect& region)
{
    (void)CRenderObjectBaseImp::UpdateRenderRegion(region); // the base only keeps the region
    return !HasRenderRegion() ||
           m_trace("UpdateRenderRegion").Step(PrepareBackBuffer(nullptr) != Outcome::kFailed, "PrepareBackBuffer");
}

VantuSize CRenderObject_Direct3D9::GetBackBufferSize() const
{
    if (!m_device)
        return CRenderObjectBaseImp::GetBackBufferSize();
    return {int32_t(m_device.Caps().MaxTextureWidth), int32_t(m_device.Caps().MaxTextureHeight)};
}

bool CRenderObject_Direct3D9::DrawAndPresent(const Scene& scene, const COperationTrace& trace)
{
    if (!HasRenderRegion())
        return true;

    for (int nAttempt = 0; nAttempt < kPresentAttempts; ++nAttempt) {
        m_shaderMonitor.StartRender();
        ComPtr<IDirect3DSurface9> pBackBuffer;
        if (const Outcome prepared = PrepareBackBuffer(&pBackBuffer); prepared != Outcome::kDone)
            return trace.Step(prepared == Outcome::kSkipped, "PrepareBackBuffer");
        if (!PrepareScene(scene, trace) || !trace.Step(Blend(pBackBuffer.Get(), scene), "Blend"))
            return false;

        const Outcome presented = Present();
        if (presented == Outcome::kDone)
            m_shaderMonitor.FinishRender();
        if (presented != Outcome::kSkipped)
            return trace.Step(presented == Outcome::kDone, "Present");
    }
    trace.Warning(" protection nPresentCounter < 2!");
    return true;
}

bool CRenderObject_Direct3D9::PrepareScene(const Scene& scene, const COperationTrace& trace)
{
    if (!trace.Step(PreparePictures(), "PreparePictures"))
        return false;
    return !scene.pRaw || (trace.Step(PrepareCursor(), "PrepareCursor") && PrepareRawBuffer(*scene.pRaw) &&
                           trace.Step(FillRawBuffer(*scene.pRaw), "FillRawBuffer"));
}

bool CRenderObject_Direct3D9::PreparePictures()
{
    for (auto& [ulId, picture] : m_mapPicObjs) {
        if (picture.pRef)
            continue;
        if (const auto pixels = COverlayPixels::OfBitmap(picture.desc.bitMap, m_trace)) {
            picture.pRef = CreateBGR32TextureAndFillData(m_device, *pixels, m_deviceTrace,
                                                         "Vantu::CRenderObject_Direct3D9::FreePicObject");
            // Only traced here: the test below fails the step.
            (void)m_trace("CreateTexture").SubStep(bool(picture.pRef), "CreateBGR32TextureAndFillData");
        }
        if (!picture.pRef)
            return m_trace("PreparePictures").Error(", CreateTexture failed! id = %d", ulId);
    }
    return true;
}

bool CRenderObject_Direct3D9::PrepareCursor()
{
    if (!m_pCursorObj || m_pCursorObj->pRef)
        return true;
    if (const auto pixels = COverlayPixels::OfCursor(m_pCursorObj->shape, m_trace))
        m_pCursorObj->pRef = CreateBGR32TextureAndFillData(m_device, *pixels, m_deviceTrace,
                                                           "Vantu::CRenderObject_Direct3D9::FreeCursorObject");
    return bool(m_pCursorObj->pRef);
}

bool CRenderObject_Direct3D9::PrepareRawBuffer(const RawDesc& raw)
{
    bool bCreated = false;
    const bool bPrepared = m_bProgrammable ? m_frameTextures.Prepare(raw, m_options.bKeepRaw2, bCreated)
                                           : m_frameSurface.Prepare(raw, bCreated);
    if (bCreated)
        MarkAllDirty(raw);
    if (!bPrepared)
        return false;
    if (!m_bProgrammable)
        return PrepareRaw2(raw, m_trace("PrepareRawBuffer_Fixed"),
                           m_trace("PrepareRawBuffer_Fixed").QualifiedName().c_str());

    const char* szLayout = NamesOf(*FrameLayoutOf(raw.type)).szPrepare;
    const COperationTrace trace = m_trace("PrepareRawBuffer_Programmable_", szLayout);
    const std::string strOperation = trace.QualifiedName();
    return (PrepareRaw2(raw, trace, strOperation.c_str()) && PrepareDcc(raw, trace, strOperation.c_str())) ||
           m_trace("PrepareRawBuffer_Programmable").Error(", PrepareRawBuffer_Programmable_%s failed!", szLayout);
}

// Packed 4:2:2 cannot be filtered, so it is always converted at its own size first.
bool CRenderObject_Direct3D9::PrepareRaw2(const RawDesc& raw, const COperationTrace& trace, const char* szOperation)
{
    const bool bNeeded = !m_bProgrammable || m_options.bKeepRaw2 || m_pCursorObj || m_shaders[D3d9Shader::kCustomBlt] ||
                         FrameLayoutOf(raw.type) == FrameLayout::kYUV422Packed;
    if (!bNeeded) {
        m_raw2.Free(szOperation);
        return true;
    }
    const VantuSize size =
        CalcTextureSize(GetEvenSize(raw.region, raw.type).size, m_device.Caps(), m_options.bKeepRaw2);
    return trace.SubStep(m_raw2.PrepareRaw2Buffer(m_device, size, m_options.bKeepRaw2, m_trace), "PrepareRaw2Buffer");
}

// The targets take 24 bytes a pixel, so frames that are too large ever to be upscaled get none.
bool CRenderObject_Direct3D9::PrepareDcc(const RawDesc& raw, const COperationTrace& trace, const char* szOperation)
{
    if (!m_options.bDCC || FrameLayoutOf(raw.type) != FrameLayout::kYUV420Planar ||
        !IsSmallEnoughForDcc(SizeOf(raw.region))) {
        m_dcc.FreeTargets(szOperation);
        return true;
    }

    const VantuSize size = m_frameTextures.TextureSize();
    if (m_dcc.HasTargets()) {
        const VantuSize old = m_dcc.LumaSize();
        if (old == size)
            return true;
        trace.Info(", dcc texture size change! (%d,%d)->(%d,%d).", old.width, old.height, size.width, size.height);
        m_dcc.FreeTargets(szOperation);
    }
    if (!m_device.HasDynamicTextures() || !m_dcc.PrepareMark(m_device, kDccMark, trace, kTraceWarning) ||
        !m_dcc.CreateTargets(m_device, size, trace, kTraceWarning))
        return false;
    const VantuSize held = GetEvenSize(raw.region, raw.type).size;
    trace.Info(", DCC Surface is created! width = %d,height = %d.", held.width, held.height);
    return true;
}

bool CRenderObject_Direct3D9::FillRawBuffer(const RawDesc& raw)
{
    const std::span<const VantuRect> dirty = m_regions.GetRegions();
    if (dirty.empty())
        return true;
    if (!(m_bProgrammable ? m_frameTextures.Fill(m_copier, raw, dirty) : m_frameSurface.Fill(m_copier, raw, dirty)))
        return false;

    m_dcc.Invalidate();
    m_regions.Reset();
    return true;
}

void CRenderObject_Direct3D9::FreeRawBuffer()
{
    constexpr const char* kOperation = "Vantu::CRenderObject_Direct3D9::FreeRawBuffer";
    m_frameSurface.Free(kOperation);
    m_frameTextures.Free(kOperation);
    m_dcc.Free(kOperation);
    m_raw2.Free(kOperation);
}

} // namespace vantu
