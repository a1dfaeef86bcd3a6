// The steps of a frame, and the resources that they need.
#include "windows/render_d3d9/render_object_direct3d9.h"

#include "windows/render_d3d9/window_device_ex.h"

namespace vantu {
namespace {

constexpr int kPresentAttempts = 2;

std::unique_ptr<CD3d9WindowDevice> MakeWindowDevice(D3d9Kind kind, HWND hWnd, const RenderObjectOptions& options,
                                                    ID3d9DeviceObjects& objects, const void* pOwner)
{
    if (kind == D3d9Kind::kEx)
        return std::make_unique<CD3d9ExWindowDevice>(hWnd, options, objects, pOwner);
    return std::make_unique<CD3d9WindowDevice>(kind, hWnd, options, objects, pOwner, "CRenderObject_Direct3D9");
}

} // namespace

CRenderObject_Direct3D9::CRenderObject_Direct3D9(HWND hWnd, CCscHelper* pCscHelper, const RenderObjectOptions& options,
                                                 D3d9Kind kind)
    : CRenderObjectBaseImp(hWnd, pCscHelper), m_pDevice(MakeWindowDevice(kind, hWnd, options, *this, this)),
      m_frameBuffers(m_pDevice->Device(), m_pDevice->Pipeline(), options, m_trace),
      m_compositor(m_pDevice->Device(), m_pDevice->Pipeline(), m_frameBuffers, options, m_trace)
{}

CRenderObject_Direct3D9::~CRenderObject_Direct3D9()
{
    RemovePicturesAndCursor();
    m_pDevice->Uninit();
}

bool CRenderObject_Direct3D9::Init()
{
    return m_trace("Init").Step(m_pDevice->Init(), "InitD3D9Object");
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
    m_frameBuffers.Free();
    CRenderObjectBaseImp::ClearRaw();
}

bool CRenderObject_Direct3D9::UpdateRenderRegion(const VantuRect& region)
{
    (void)CRenderObjectBaseImp::UpdateRenderRegion(region); // the base only keeps the region
    return !HasRenderRegion() ||
           m_trace("UpdateRenderRegion")
               .Step(m_pDevice->PrepareBackBuffer(m_renderRegion, nullptr) != Outcome::kFailed, "PrepareBackBuffer");
}

VantuSize CRenderObject_Direct3D9::GetBackBufferSize() const
{
    const CD3d9Device& device = m_pDevice->Device();
    if (!device)
        return CRenderObjectBaseImp::GetBackBufferSize();
    return {int32_t(device.Caps().MaxTextureWidth), int32_t(device.Caps().MaxTextureHeight)};
}

bool CRenderObject_Direct3D9::DrawAndPresent(const Scene& scene, const COperationTrace& trace)
{
    if (!HasRenderRegion())
        return true;

    for (int nAttempt = 0; nAttempt < kPresentAttempts; ++nAttempt) {
        m_compositor.StartFrame();
        ComPtr<IDirect3DSurface9> pBackBuffer;
        if (const Outcome prepared = m_pDevice->PrepareBackBuffer(m_renderRegion, &pBackBuffer);
            prepared != Outcome::kDone)
            return trace.Step(prepared == Outcome::kSkipped, "PrepareBackBuffer");
        if (!PrepareScene(scene, trace) ||
            !trace.Step(m_compositor.Blend(pBackBuffer.Get(), DescribeScene(scene)), "Blend"))
            return false;

        const Outcome presented = m_pDevice->Present();
        if (presented == Outcome::kDone)
            m_compositor.FinishFrame();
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
            picture.pRef = CreateBGR32TextureAndFillData(m_pDevice->Device(), *pixels, m_pDevice->DeviceTrace(),
                                                         "Vantu::CRenderObject_Direct3D9::FreePicObject");
            // Only traced: the failure of the picture follows.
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
        m_pCursorObj->pRef = CreateBGR32TextureAndFillData(m_pDevice->Device(), *pixels, m_pDevice->DeviceTrace(),
                                                           "Vantu::CRenderObject_Direct3D9::FreeCursorObject");
    return bool(m_pCursorObj->pRef);
}

bool CRenderObject_Direct3D9::PrepareRawBuffer(const RawDesc& raw)
{
    bool bCreated = false;
    const bool bPrepared = m_frameBuffers.Prepare(raw, m_pCursorObj != nullptr, bCreated);
    if (bCreated)
        MarkAllDirty(raw);
    return bPrepared;
}

bool CRenderObject_Direct3D9::FillRawBuffer(const RawDesc& raw)
{
    const std::span<const VantuRect> dirty = m_regions.GetRegions();
    if (dirty.empty())
        return true;
    if (!m_frameBuffers.Fill(m_copier, raw, dirty))
        return false;
    m_regions.Reset();
    return true;
}

D3d9Scene CRenderObject_Direct3D9::DescribeScene(const Scene& scene)
{
    m_shownPictures.clear();
    for (const auto& [ulId, picture] : m_mapPicObjs) {
        if (!picture.IsHidden())
            m_shownPictures.push_back({static_cast<const D3d9OverlayTexture*>(picture.pRef.get()),
                                       CalcAnchoredRect(Area(), picture.desc), picture.desc.alpha});
    }

    D3d9Scene described{.pRaw = scene.pRaw,
                        .area = Area(),
                        .bHasPictures = !m_mapPicObjs.empty(),
                        .pictures = m_shownPictures,
                        .background = m_backgroundColor,
                        .mirroring = m_mirroring,
                        .bltMode = m_bltMode};
    if (!scene.pRaw)
        return described;
    described.destination = FrameDestination(*scene.pRaw);
    if (const auto rect = CursorRectInBuffer(*scene.pRaw, scene.pCursorSpace))
        described.cursor = D3d9Overlay{static_cast<const D3d9OverlayTexture*>(m_pCursorObj->pRef.get()), *rect};
    return described;
}

void CRenderObject_Direct3D9::FreeAllObjects()
{
    FreeBackEndObjects();
    m_frameBuffers.Free();
}

} // namespace vantu
