// The facades of the renderers. A handle is the renderer's own interface and carries one reference, so a renderer that
// an output of the host's own still holds lives on after its Destroy. vantu/veneer.h has the rules for all facades.
//
// A capture or a receive channel connects to a renderer or a tile of any engine, or to any IVideoInput of the host's
// own, which is taken as it is. So a renderer or tile that was destroyed is the host's error there: the last 64
// renderers and tiles destroyed are refused, with an error trace, but an older one is taken for an input of the host's
// and followed. A disconnect still takes a destroyed one, and so lets go of one that was destroyed while connected.
// A Destroy of a renderer or a tile disconnects it first from every capture and receive channel that a facade connected
// it to (see vantu/veneer.h); after it, only the host's own references and outputs keep it alive.
#pragma once

#include "vantu/video_renderer.h"
#include "vantu/video_wall.h"

namespace vantu {

// See IVideoRenderer, IVideoSnapshot and IVideoRendererWin.
class VideoRenderer
{
public:
    virtual KvResult CreateRenderer(WindowHandle hWnd, IVideoRenderer** phRenderer) = 0;
    virtual KvResult DestroyRenderer(IVideoRenderer* hRenderer) = 0;
    virtual KvResult AddPicture(IVideoRenderer* hRenderer, uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult DelPicture(IVideoRenderer* hRenderer, uint32_t ulId) = 0;
    virtual KvResult GetPicture(IVideoRenderer* hRenderer, uint32_t ulId, RenderPicDesc* pPicDesc) = 0;
    virtual KvResult ClearVideo(IVideoRenderer* hRenderer) = 0;
    virtual KvResult Lock(IVideoRenderer* hRenderer) = 0;
    virtual KvResult Unlock(IVideoRenderer* hRenderer) = 0;
    virtual KvResult Update(IVideoRenderer* hRenderer) = 0;
    virtual KvResult SetBackgroundColor(IVideoRenderer* hRenderer, const VantuColor* pcolor) = 0;
    virtual KvResult GetBackgroundColor(IVideoRenderer* hRenderer, VantuColor* pcolor) = 0;
    virtual KvResult SetAspectRatio(IVideoRenderer* hRenderer, RenderAspectRatioMode mode) = 0;
    virtual KvResult GetAspectRatio(IVideoRenderer* hRenderer, RenderAspectRatioMode* pmode) = 0;
    // The Y axis (left and right exchanged) comes first here.
    virtual KvResult SetMirroring(IVideoRenderer* hRenderer, uint8_t bMirrorYAxis, uint8_t bMirrorXAxis) = 0;
    virtual KvResult GetMirroring(IVideoRenderer* hRenderer, uint8_t* pbMirrorYAxis, uint8_t* pbMirrorXAxis) = 0;
    virtual KvResult Snapshot(IVideoRenderer* hRenderer, BitmapHandle* phBitmap) = 0;
    virtual KvResult OnDisplayChange(IVideoRenderer* hRenderer) = 0;
    virtual KvResult OnWindowPositionChange(IVideoRenderer* hRenderer) = 0;
    virtual KvResult SetRenderMethod(IVideoRenderer* hRenderer, RenderMethod mode) = 0;
    virtual KvResult GetRenderMethod(IVideoRenderer* hRenderer, RenderMethod* pmode) = 0;
    virtual KvResult SetRenderThreadMethod(IVideoRenderer* hRenderer, RenderThreadMethod method) = 0;
    virtual KvResult GetRenderThreadMethod(IVideoRenderer* hRenderer, RenderThreadMethod* pmethod) = 0;

    virtual KvResult RendererReserved1(IVideoRenderer* hRenderer) = 0;
    virtual KvResult RendererReserved2(IVideoRenderer* hRenderer) = 0;
    virtual KvResult RendererReserved3(IVideoRenderer* hRenderer) = 0;
    virtual KvResult RendererReserved4(IVideoRenderer* hRenderer) = 0;
    virtual KvResult RendererReserved5(IVideoRenderer* hRenderer) = 0;
    virtual KvResult RendererReserved6(IVideoRenderer* hRenderer) = 0;
    virtual KvResult RendererReserved7(IVideoRenderer* hRenderer, uintptr_t, uintptr_t) = 0;
    virtual KvResult RendererReserved8(IVideoRenderer* hRenderer, uintptr_t, uintptr_t, uintptr_t, uintptr_t) = 0;
    virtual KvResult RendererReserved9(IVideoRenderer* hRenderer) = 0;
    virtual KvResult RendererReserved10(IVideoRenderer* hRenderer, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                        uintptr_t) = 0;
    virtual KvResult RendererReserved11(IVideoRenderer* hRenderer) = 0;
    virtual KvResult RendererReserved12(IVideoRenderer* hRenderer, IVideoRenderer** phOther) = 0;
    virtual KvResult RendererReserved13(IVideoRenderer* hRenderer, IVideoRenderer* hOther) = 0;

    virtual ~VideoRenderer() = default;
};

// See IVideoWallRenderer and, for the SubRenderer_ operations, IVideoWallSubRenderer.
class VideoWallRenderer
{
public:
    virtual KvResult CreateRenderer(WindowHandle hWnd, const VantuRect* pArea, IVideoWallRenderer** phWall) = 0;
    virtual KvResult DestroyRenderer(IVideoWallRenderer* hWall) = 0;
    virtual KvResult MoveRenderer(IVideoWallRenderer* hWall, const VantuRect* pRect) = 0;
    virtual KvResult Update(IVideoWallRenderer* hWall) = 0;

    virtual KvResult SubRenderer_SetBackgroundColor(IVideoWallSubRenderer* hTile, const VantuColor* pcolor) = 0;
    virtual KvResult SetBackgroundColor(IVideoWallRenderer* hWall, const VantuColor* pcolor) = 0;
    virtual KvResult SubRenderer_GetBackgroundColor(IVideoWallSubRenderer* hTile, VantuColor* pcolor) = 0;
    virtual KvResult GetBackgroundColor(IVideoWallRenderer* hWall, VantuColor* pcolor) = 0;
    virtual KvResult SubRenderer_AddBackgroundPicture(IVideoWallSubRenderer* hTile, uint32_t ulId,
                                                      const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult AddBackgroundPicture(IVideoWallRenderer* hWall, uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult SubRenderer_SetBackgroundPicture(IVideoWallSubRenderer* hTile, uint32_t ulId,
                                                      const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult SetBackgroundPicture(IVideoWallRenderer* hWall, uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult SubRenderer_DelBackgroundPicture(IVideoWallSubRenderer* hTile, uint32_t ulId) = 0;
    virtual KvResult DelBackgroundPicture(IVideoWallRenderer* hWall, uint32_t ulId) = 0;
    virtual KvResult SubRenderer_GetBackgroundPicture(IVideoWallSubRenderer* hTile, uint32_t ulId,
                                                      RenderPicDesc* pPicDesc) = 0;
    virtual KvResult GetBackgroundPicture(IVideoWallRenderer* hWall, uint32_t ulId, RenderPicDesc* pPicDesc) = 0;
    virtual KvResult SubRenderer_AddForegroundPicture(IVideoWallSubRenderer* hTile, uint32_t ulId,
                                                      const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult AddForegroundPicture(IVideoWallRenderer* hWall, uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult SubRenderer_SetForegroundPicture(IVideoWallSubRenderer* hTile, uint32_t ulId,
                                                      const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult SetForegroundPicture(IVideoWallRenderer* hWall, uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult SubRenderer_DelForegroundPicture(IVideoWallSubRenderer* hTile, uint32_t ulId) = 0;
    virtual KvResult DelForegroundPicture(IVideoWallRenderer* hWall, uint32_t ulId) = 0;
    virtual KvResult SubRenderer_GetForegroundPicture(IVideoWallSubRenderer* hTile, uint32_t ulId,
                                                      RenderPicDesc* pPicDesc) = 0;
    virtual KvResult GetForegroundPicture(IVideoWallRenderer* hWall, uint32_t ulId, RenderPicDesc* pPicDesc) = 0;
    virtual KvResult SubRenderer_CreateSubRenderer(IVideoWallSubRenderer* hTile,
                                                   IVideoWallSubRenderer** ppSubRenderer) = 0;
    virtual KvResult CreateSubRenderer(IVideoWallRenderer* hWall, IVideoWallSubRenderer** ppSubRenderer) = 0;
    virtual KvResult SetRenderStrategy(IVideoWallRenderer* hWall, RenderStrategy strategy) = 0;
    virtual KvResult GetRenderStrategy(IVideoWallRenderer* hWall, RenderStrategy* pstrategy) = 0;

    virtual KvResult SubRenderer_MoveSubRenderer(IVideoWallSubRenderer* hTile, const VantuRect* pRect) = 0;
    virtual KvResult SubRenderer_ShowSubRenderer(IVideoWallSubRenderer* hTile, bool bVisible) = 0;
    virtual KvResult SubRenderer_SetAspectRatio(IVideoWallSubRenderer* hTile, RenderAspectRatioMode mode) = 0;
    virtual KvResult SubRenderer_GetAspectRatio(IVideoWallSubRenderer* hTile, RenderAspectRatioMode* pmode) = 0;
    // The Y axis (left and right exchanged) comes first here.
    virtual KvResult SubRenderer_SetMirroring(IVideoWallSubRenderer* hTile, bool bMirrorYAxis, bool bMirrorXAxis) = 0;
    virtual KvResult SubRenderer_GetMirroring(IVideoWallSubRenderer* hTile, bool* pbMirrorYAxis,
                                              bool* pbMirrorXAxis) = 0;
    virtual KvResult SubRenderer_ClearVideo(IVideoWallSubRenderer* hTile) = 0;
    virtual KvResult DestroySubRenderer(IVideoWallSubRenderer* hTile) = 0;

    virtual ~VideoWallRenderer() = default;
};

} // namespace vantu
