#pragma once

#include "veneer/facade.h"
#include "veneer/shared_data.h"

namespace vantu {

class CVeneer_VideoRenderer : public CFacade<VideoRenderer, CVeneer_VideoSharedData>
{
public:
    explicit CVeneer_VideoRenderer(CVeneer_VideoSharedData& shared) : CFacade(shared, "CVeneer_VideoRenderer") {}

    KvResult CreateRenderer(WindowHandle hWnd, IVideoRenderer** phRenderer) override
    {
        return CreateHandle(__func__, "m_pSession->CreateVideoRenderer", phRenderer,
                            [&] { return m_shared.m_pContent->CreateVideoRenderer(hWnd, phRenderer); });
    }
    KvResult DestroyRenderer(IVideoRenderer* hRenderer) override { return ReleaseHandle(__func__, hRenderer); }

    KvResult AddPicture(IVideoRenderer* hRenderer, uint32_t ulId, const RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRenderer::AddPicture, ulId, pPicDesc);
    }
    KvResult DelPicture(IVideoRenderer* hRenderer, uint32_t ulId) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRenderer::DelPicture, ulId);
    }
    KvResult GetPicture(IVideoRenderer* hRenderer, uint32_t ulId, RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRenderer::GetPicture, ulId, pPicDesc);
    }
    KvResult ClearVideo(IVideoRenderer* hRenderer) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRenderer::ClearVideo);
    }
    KvResult Lock(IVideoRenderer* hRenderer) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRenderer::Lock);
    }
    KvResult Unlock(IVideoRenderer* hRenderer) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRenderer::Unlock);
    }
    KvResult Update(IVideoRenderer* hRenderer) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRenderer::Update);
    }
    KvResult SetBackgroundColor(IVideoRenderer* hRenderer, const VantuColor* pcolor) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRenderer::SetBackgroundColor, pcolor);
    }
    KvResult GetBackgroundColor(IVideoRenderer* hRenderer, VantuColor* pcolor) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRenderer::GetBackgroundColor, pcolor);
    }
    KvResult SetAspectRatio(IVideoRenderer* hRenderer, RenderAspectRatioMode mode) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRenderer::SetAspectRatio, mode);
    }
    KvResult GetAspectRatio(IVideoRenderer* hRenderer, RenderAspectRatioMode* pmode) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRenderer::GetAspectRatio, pmode);
    }
    KvResult SetMirroring(IVideoRenderer* hRenderer, uint8_t bMirrorYAxis, uint8_t bMirrorXAxis) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRenderer::SetMirroring, bMirrorXAxis, bMirrorYAxis);
    }
    KvResult GetMirroring(IVideoRenderer* hRenderer, uint8_t* pbMirrorYAxis, uint8_t* pbMirrorXAxis) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRenderer::GetMirroring, pbMirrorXAxis, pbMirrorYAxis);
    }
    KvResult Snapshot(IVideoRenderer* hRenderer, BitmapHandle* phBitmap) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoSnapshot::Snapshot, phBitmap);
    }
    KvResult OnDisplayChange(IVideoRenderer* hRenderer) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRendererWin::OnDisplayChange);
    }
    KvResult OnWindowPositionChange(IVideoRenderer* hRenderer) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRendererWin::OnWindowPositionChange);
    }
    KvResult SetRenderMethod(IVideoRenderer* hRenderer, RenderMethod mode) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRendererWin::SetRenderMethod, mode);
    }
    KvResult GetRenderMethod(IVideoRenderer* hRenderer, RenderMethod* pmode) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRendererWin::GetRenderMethod, pmode);
    }
    KvResult SetRenderThreadMethod(IVideoRenderer* hRenderer, RenderThreadMethod method) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRendererWin::SetRenderThreadMethod, method);
    }
    KvResult GetRenderThreadMethod(IVideoRenderer* hRenderer, RenderThreadMethod* pmethod) override
    {
        return Forward(Hold(__func__, hRenderer), &IVideoRendererWin::GetRenderThreadMethod, pmethod);
    }

    KvResult RendererReserved1(IVideoRenderer* hRenderer) override { return Reserved(Hold(__func__, hRenderer)); }
    KvResult RendererReserved2(IVideoRenderer* hRenderer) override { return Reserved(Hold(__func__, hRenderer)); }
    KvResult RendererReserved3(IVideoRenderer* hRenderer) override { return Reserved(Hold(__func__, hRenderer)); }
    KvResult RendererReserved4(IVideoRenderer* hRenderer) override { return Reserved(Hold(__func__, hRenderer)); }
    KvResult RendererReserved5(IVideoRenderer* hRenderer) override { return Reserved(Hold(__func__, hRenderer)); }
    KvResult RendererReserved6(IVideoRenderer* hRenderer) override { return Reserved(Hold(__func__, hRenderer)); }
    KvResult RendererReserved7(IVideoRenderer* hRenderer, uintptr_t, uintptr_t) override
    {
        return Reserved(Hold(__func__, hRenderer));
    }
    KvResult RendererReserved8(IVideoRenderer* hRenderer, uintptr_t, uintptr_t, uintptr_t, uintptr_t) override
    {
        return Reserved(Hold(__func__, hRenderer));
    }
    KvResult RendererReserved9(IVideoRenderer* hRenderer) override { return Reserved(Hold(__func__, hRenderer)); }
    KvResult RendererReserved10(IVideoRenderer* hRenderer, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                uintptr_t) override
    {
        return Reserved(Hold(__func__, hRenderer));
    }
    KvResult RendererReserved11(IVideoRenderer* hRenderer) override { return Reserved(Hold(__func__, hRenderer)); }
    KvResult RendererReserved12(IVideoRenderer* hRenderer, IVideoRenderer**) override
    {
        return Reserved(Hold(__func__, hRenderer));
    }
    KvResult RendererReserved13(IVideoRenderer* hRenderer, IVideoRenderer* hOther) override
    {
        return Reserved(Hold(__func__, hRenderer), HoldPeer(__func__, hOther).Get());
    }
};

class CVeneer_VideoWallRenderer : public CFacade<VideoWallRenderer, CVeneer_VideoSharedData>
{
    using Wall = IVideoWallRenderer;
    using Tile = IVideoWallSubRenderer;

public:
    explicit CVeneer_VideoWallRenderer(CVeneer_VideoSharedData& shared) : CFacade(shared, "CVeneer_VideoWallRenderer")
    {}

    KvResult CreateRenderer(WindowHandle hWnd, const VantuRect* pArea, Wall** phWall) override
    {
        return CreateHandle(__func__, "m_pSession->CreateVideoWallRenderer", phWall,
                            [&] { return m_shared.m_pContent->CreateVideoWallRenderer(hWnd, pArea, phWall); });
    }
    KvResult DestroyRenderer(Wall* hWall) override { return ReleaseHandle(__func__, hWall); }
    KvResult MoveRenderer(Wall* hWall, const VantuRect* pRect) override
    {
        return Forward(Hold(__func__, hWall), &Wall::MoveRenderer, pRect);
    }
    KvResult Update(Wall* hWall) override { return Forward(Hold(__func__, hWall), &Wall::Update); }
    KvResult SetBackgroundColor(Wall* hWall, const VantuColor* pcolor) override
    {
        return Forward(Hold(__func__, hWall), &Wall::SetBackgroundColor, pcolor);
    }
    KvResult GetBackgroundColor(Wall* hWall, VantuColor* pcolor) override
    {
        return Forward(Hold(__func__, hWall), &Wall::GetBackgroundColor, pcolor);
    }
    KvResult AddBackgroundPicture(Wall* hWall, uint32_t ulId, const RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, hWall), &Wall::AddBackgroundPicture, ulId, pPicDesc);
    }
    KvResult SetBackgroundPicture(Wall* hWall, uint32_t ulId, const RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, hWall), &Wall::SetBackgroundPicture, ulId, pPicDesc);
    }
    KvResult DelBackgroundPicture(Wall* hWall, uint32_t ulId) override
    {
        return Forward(Hold(__func__, hWall), &Wall::DelBackgroundPicture, ulId);
    }
    KvResult GetBackgroundPicture(Wall* hWall, uint32_t ulId, RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, hWall), &Wall::GetBackgroundPicture, ulId, pPicDesc);
    }
    KvResult AddForegroundPicture(Wall* hWall, uint32_t ulId, const RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, hWall), &Wall::AddForegroundPicture, ulId, pPicDesc);
    }
    KvResult SetForegroundPicture(Wall* hWall, uint32_t ulId, const RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, hWall), &Wall::SetForegroundPicture, ulId, pPicDesc);
    }
    KvResult DelForegroundPicture(Wall* hWall, uint32_t ulId) override
    {
        return Forward(Hold(__func__, hWall), &Wall::DelForegroundPicture, ulId);
    }
    KvResult GetForegroundPicture(Wall* hWall, uint32_t ulId, RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, hWall), &Wall::GetForegroundPicture, ulId, pPicDesc);
    }
    KvResult SetRenderStrategy(Wall* hWall, RenderStrategy strategy) override
    {
        return Forward(Hold(__func__, hWall), &Wall::SetRenderStrategy, strategy);
    }
    KvResult GetRenderStrategy(Wall* hWall, RenderStrategy* pstrategy) override
    {
        return Forward(Hold(__func__, hWall), &Wall::GetRenderStrategy, pstrategy);
    }

    KvResult CreateSubRenderer(Wall* hWall, Tile** phNew) override
    {
        return CreateTile("CreateSubRenderer", Hold(__func__, hWall), phNew);
    }
    KvResult SubRenderer_CreateSubRenderer(Tile* hTile, Tile** phNew) override
    {
        return CreateTile("sub CreateSubRenderer", Hold(__func__, hTile), phNew);
    }
    KvResult DestroySubRenderer(Tile* hTile) override { return ReleaseHandle(__func__, hTile); }
    KvResult SubRenderer_SetBackgroundColor(Tile* hTile, const VantuColor* pcolor) override
    {
        return Forward(Hold(__func__, hTile), &Tile::SetBackgroundColor, pcolor);
    }
    KvResult SubRenderer_GetBackgroundColor(Tile* hTile, VantuColor* pcolor) override
    {
        return Forward(Hold(__func__, hTile), &Tile::GetBackgroundColor, pcolor);
    }
    KvResult SubRenderer_AddBackgroundPicture(Tile* hTile, uint32_t ulId, const RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, hTile), &Tile::AddBackgroundPicture, ulId, pPicDesc);
    }
    KvResult SubRenderer_SetBackgroundPicture(Tile* hTile, uint32_t ulId, const RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, hTile), &Tile::SetBackgroundPicture, ulId, pPicDesc);
    }
    KvResult SubRenderer_DelBackgroundPicture(Tile* hTile, uint32_t ulId) override
    {
        return Forward(Hold(__func__, hTile), &Tile::DelBackgroundPicture, ulId);
    }
    KvResult SubRenderer_GetBackgroundPicture(Tile* hTile, uint32_t ulId, RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, hTile), &Tile::GetBackgroundPicture, ulId, pPicDesc);
    }
    KvResult SubRenderer_AddForegroundPicture(Tile* hTile, uint32_t ulId, const RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, hTile), &Tile::AddForegroundPicture, ulId, pPicDesc);
    }
    KvResult SubRenderer_SetForegroundPicture(Tile* hTile, uint32_t ulId, const RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, hTile), &Tile::SetForegroundPicture, ulId, pPicDesc);
    }
    KvResult SubRenderer_DelForegroundPicture(Tile* hTile, uint32_t ulId) override
    {
        return Forward(Hold(__func__, hTile), &Tile::DelForegroundPicture, ulId);
    }
    KvResult SubRenderer_GetForegroundPicture(Tile* hTile, uint32_t ulId, RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, hTile), &Tile::GetForegroundPicture, ulId, pPicDesc);
    }
    KvResult SubRenderer_MoveSubRenderer(Tile* hTile, const VantuRect* pRect) override
    {
        return Forward(Hold(__func__, hTile), &Tile::MoveSubRenderer, pRect);
    }
    KvResult SubRenderer_ShowSubRenderer(Tile* hTile, bool bVisible) override
    {
        return Forward(Hold(__func__, hTile), &Tile::ShowSubRenderer, bVisible);
    }
    KvResult SubRenderer_SetAspectRatio(Tile* hTile, RenderAspectRatioMode mode) override
    {
        return Forward(Hold(__func__, hTile), &Tile::SetAspectRatio, mode);
    }
    KvResult SubRenderer_GetAspectRatio(Tile* hTile, RenderAspectRatioMode* pmode) override
    {
        return Forward(Hold(__func__, hTile), &Tile::GetAspectRatio, pmode);
    }
    KvResult SubRenderer_ClearVideo(Tile* hTile) override { return Forward(Hold(__func__, hTile), &Tile::ClearVideo); }
    KvResult SubRenderer_SetMirroring(Tile* hTile, bool bMirrorYAxis, bool bMirrorXAxis) override
    {
        return Forward(Hold(__func__, hTile), &Tile::SetMirroring, bMirrorXAxis, bMirrorYAxis);
    }
    KvResult SubRenderer_GetMirroring(Tile* hTile, bool* pbMirrorYAxis, bool* pbMirrorXAxis) override
    {
        return Forward(Hold(__func__, hTile), &Tile::GetMirroring, pbMirrorXAxis, pbMirrorYAxis);
    }

private:
    // Both trace as CreateSubRenderer.
    template <class Parent>
    [[nodiscard]] KvResult CreateTile(const char* szCall, const CHeldHandle<Parent>& parent, Tile** phNew)
    {
        if (!parent)
            return kInvalidArgument;
        return CreateHandle("CreateSubRenderer", szCall, phNew, [&] { return parent->CreateSubRenderer(phNew); });
    }
};

} // namespace vantu
