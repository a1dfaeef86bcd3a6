// The renderer that draws one video stream into one window. Create it with GContent::CreateVideoRenderer, and release
// it, on the window's thread; everything else may be called on any thread.
#pragma once

#include "vantu/render_types.h"
#include "vantu/video_frame.h"

namespace vantu {

// Takes I420, YV12, NV12, YUY2, UYVY and BGR24 frames. Settings show at the next drawing.
class IVideoRenderer : public IVideoInput
{
public:
    static constexpr InterfaceId<IVideoRenderer> kIid{"8EA12AAC-ACD6-4792-8FEA-E04693E663FC"};

    // Adds or replaces an overlay picture; higher ids are drawn on top. The bitmap stays the caller's and must live
    // until the picture is deleted or replaced.
    virtual KvResult AddPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) = 0;
    virtual KvResult DelPicture(uint32_t ulId) = 0;
    // kNothingDone for an unknown id.
    virtual KvResult GetPicture(uint32_t ulId, RenderPicDesc* pPicDesc) = 0;

    // Forgets the video, so that only the background and the pictures are drawn.
    virtual KvResult ClearVideo() = 0;

    // Nothing is drawn between the two, which makes several settings take effect together. They nest.
    virtual KvResult Lock() = 0;
    virtual KvResult Unlock() = 0;

    // Draws the newest frame now. Call it from the window's paint handler.
    virtual KvResult Update() = 0;

    virtual KvResult SetBackgroundColor(const VantuColor* pcolor) = 0;
    virtual KvResult GetBackgroundColor(VantuColor* pcolor) = 0;
    virtual KvResult SetAspectRatio(RenderAspectRatioMode mode) = 0;
    virtual KvResult GetAspectRatio(RenderAspectRatioMode* pmode) = 0;

    // Mirroring about the X axis exchanges top and bottom, about the Y axis left and right. Either pointer may be null.
    virtual KvResult SetMirroring(uint8_t bMirrorXAxis, uint8_t bMirrorYAxis) = 0;
    virtual KvResult GetMirroring(uint8_t* pbMirrorXAxis, uint8_t* pbMirrorYAxis) = 0;
};

enum RenderThreadMethod : uint32_t
{
    kRenderOnCallerThread = 0, // Inside ReceiveVideoFrame.
    kRenderOnWindowPaint = 1,  // A frame invalidates the window, whose paint handler calls Update. The default.
    kRenderOnTaskWorker = 2,   // On the engine's shared worker thread.
};

class IVideoRendererWin : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoRendererWin> kIid{"6BDA86C0-AB9C-48CB-84A7-E18A406CB442"};

    // Call on WM_DISPLAYCHANGE. A renderer that fell back to GDI tries Direct3D again.
    virtual KvResult OnDisplayChange() = 0;
    // Call when the window was moved or resized.
    virtual KvResult OnWindowPositionChange() = 0;

    virtual KvResult SetRenderMethod(RenderMethod mode) = 0;
    // The method in use, which is GDI after Direct3D has failed.
    virtual KvResult GetRenderMethod(RenderMethod* pmode) = 0;

    // Direct3D devices are made and resized on the window's thread only, so call Update on paint in every method.
    virtual KvResult SetRenderThreadMethod(RenderThreadMethod method) = 0;
    virtual KvResult GetRenderThreadMethod(RenderThreadMethod* pmethod) = 0;
};

class IVideoStatistics : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoStatistics> kIid{"4E659519-8F87-4198-9F3E-DFB5C106A68D"};

    // The frames accepted since creation, whether drawn or not.
    virtual KvResult GetFrameCount(uint32_t* pulCount) = 0;
};

class IVideoSnapshot : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoSnapshot> kIid{"D6297AA8-162C-4283-8DE3-C9935257CCBC"};

    // The valid region of the frame drawn last, not rotated, as a new bottom-up 32-bit DIB section that the caller
    // deletes. kNothingDone and null when there is no frame.
    virtual KvResult Snapshot(BitmapHandle* phBitmap) = 0;
};

} // namespace vantu
