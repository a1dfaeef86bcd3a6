// The video wall: a tree of tiles drawn into one window by the wall's own thread. Create it with
// GContent::CreateVideoWallRenderer on a thread that pumps window messages. Every operation may be called on any
// thread; changes are queued and show in the next pass.
//
// Each tile, and the wall itself, draws its colour, its background pictures, its video and its foreground pictures
// (pictures in id order), and then its own tiles in the order of their creation.
#pragma once

#include "vantu/render_types.h"
#include "vantu/video_frame.h"

namespace vantu {

// One tile. Releasing it removes it, with the tiles inside it; a tile that outlives its wall does nothing.
class IVideoWallSubRenderer : public IVideoInput
{
public:
    static constexpr InterfaceId<IVideoWallSubRenderer> kIid{"CA0BC4A4-19F8-44AE-B82B-0F992E775A4E"};

    // Relative to the parent, which clips it. A new tile is visible and has no size.
    virtual KvResult MoveSubRenderer(const VantuRect* pRect) = 0;
    virtual KvResult ShowSubRenderer(bool bVisible) = 0;

    // The colour and picture operations work as the wall's. No getter is implemented (kNotImplemented).
    virtual KvResult SetBackgroundColor(const VantuColor* pcolor) = 0;
    virtual KvResult GetBackgroundColor(VantuColor* pcolor) = 0;
    virtual KvResult AddBackgroundPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult SetBackgroundPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult DelBackgroundPicture(uint32_t ulId) = 0;
    virtual KvResult GetBackgroundPicture(uint32_t ulId, RenderPicDesc* pPicDesc) = 0;
    virtual KvResult AddForegroundPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult SetForegroundPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult DelForegroundPicture(uint32_t ulId) = 0;
    virtual KvResult GetForegroundPicture(uint32_t ulId, RenderPicDesc* pPicDesc) = 0;

    virtual KvResult SetAspectRatio(RenderAspectRatioMode mode) = 0;
    virtual KvResult GetAspectRatio(RenderAspectRatioMode* pmode) = 0;
    // Mirroring about the X axis exchanges top and bottom, about the Y axis left and right.
    virtual KvResult SetMirroring(bool bMirrorXAxis, bool bMirrorYAxis) = 0;
    virtual KvResult GetMirroring(bool* pbMirrorXAxis, bool* pbMirrorYAxis) = 0;

    // Forgets the tile's video.
    virtual KvResult ClearVideo() = 0;

    // A tile inside this one.
    virtual KvResult CreateSubRenderer(IVideoWallSubRenderer** ppSubRenderer) = 0;
};

enum RenderStrategy : uint32_t
{
    kRenderContinuously = 0, // At the display's pace. The default.
    kRenderOnChange = 1,     // After a new frame, a changed setting or Update.
};

class IVideoWallRenderer : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoWallRenderer> kIid{"EE316608-5A95-44B8-9625-AE8A9AEDE3B6"};

    // The wall's area in the window's client coordinates. An empty one is ignored.
    virtual KvResult MoveRenderer(const VantuRect* pRect) = 0;

    // The colour and picture getters are not implemented (kNotImplemented).
    virtual KvResult SetBackgroundColor(const VantuColor* pcolor) = 0;
    virtual KvResult GetBackgroundColor(VantuColor* pcolor) = 0;

    // Add copies the bitmap, which the caller may then delete. Set changes only a picture's place and alpha.
    virtual KvResult AddBackgroundPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult SetBackgroundPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult DelBackgroundPicture(uint32_t ulId) = 0;
    virtual KvResult GetBackgroundPicture(uint32_t ulId, RenderPicDesc* pPicDesc) = 0;
    virtual KvResult AddForegroundPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult SetForegroundPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult DelForegroundPicture(uint32_t ulId) = 0;
    virtual KvResult GetForegroundPicture(uint32_t ulId, RenderPicDesc* pPicDesc) = 0;

    virtual KvResult CreateSubRenderer(IVideoWallSubRenderer** ppSubRenderer) = 0;

    virtual KvResult SetRenderStrategy(RenderStrategy strategy) = 0;
    virtual KvResult GetRenderStrategy(RenderStrategy* pstrategy) = 0;

    // Asks for one more pass, as after WM_PAINT.
    virtual KvResult Update() = 0;
};

class IVideoWallRendererWin : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoWallRendererWin> kIid{"8A6C719B-1488-4EC0-8D70-8002A1860910"};

    virtual KvResult SetRenderMethod(RenderMethod mode) = 0;
    // The method asked for, even while the wall has fallen back to GDI.
    virtual KvResult GetRenderMethod(RenderMethod* pmode) = 0;
};

} // namespace vantu
