// Elements that route or transform video frames. GContent creates them; each filter also answers IVideoInput,
// IVideoInputGuard and IVideoOutput. Every operation may be called from any thread, also while frames flow.
#pragma once

#include "vantu/base.h"
#include "vantu/video_frame.h"

namespace vantu {

// Fans one stream out to any number of inputs, in connection order, on the producer's thread.
class IVideoTeeOutput : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoTeeOutput> kIid{"D7F60433-02E8-4D5A-903C-088ECBDBB5CB"};

    // kNothingDone when already connected, kInputOwned when another output owns it. Null is ignored.
    virtual KvResult ConnectInput(IVideoInput* pInput) = 0;
    // Waits for a delivery in progress. An input that is not connected is ignored.
    virtual KvResult DisconnectInput(IVideoInput* pInput) = 0;
    // The input at that position with a reference added; kNothingDone past the end.
    virtual KvResult GetConnectedInput(uint32_t ulIndex, IVideoInput** ppInput) = 0;
};

// The data grabber's observer. It must outlive the grabber.
class IVideoDataCB_RealTime
{
public:
    // Called on the producer's thread before the frame is passed on; the pointers are valid for the call only and the
    // result is ignored. The region is never empty, the rotation is in degrees, pExtra may be null.
    virtual KvResult OnVideoDataCB(const uint8_t* pData, uint32_t ulDataLen, const VideoFormat* pFormat,
                                   const VideoRegion* pValidRegion, uint32_t ulRotation, uint32_t ulTimestamp,
                                   const VideoFrameExtraInfo* pExtra) = 0;

protected:
    ~IVideoDataCB_RealTime() = default;
};

// Delivers the newest frame at a constant rate from its own thread, marked as a repeat when nothing new has come.
class IVideoRepeater : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoRepeater> kIid{"FA0A43CC-35A0-4E6D-872B-8B4AD3099E06"};

    // 0, the initial rate, stops the output.
    virtual KvResult SetFrameRate(uint32_t ulFramePerSec) = 0;
};

// Brings I420, YV12 and BGR24 frames into a size window, as upright I420 with black bars where the aspect differs.
// A frame that lies inside the window and has the preferred aspect passes untouched.
class IVideoReshaper : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoReshaper> kIid{"4B7CECF5-D483-4F07-B07C-9B41ECABC9FE"};

    // Pixels; 0 means not set. The preferred aspect is that of the minimum or, without one, of the maximum.
    virtual KvResult SetCondition(uint32_t ulMaxWidth, uint32_t ulMaxHeight, uint32_t ulMinWidth,
                                  uint32_t ulMinHeight) = 0;
};

struct EffectorPicDesc
{
    // An alpha plane followed by an I420 picture, width * height * 5 / 2 bytes. Not copied: it must stay valid and
    // unchanged until the picture is deleted or replaced.
    const uint8_t* pPicData;
    uint32_t ulPicWidth;  // even, not 0
    uint32_t ulPicHeight; // even, not 0
    // Where to draw it, in fractions of the frame's valid region.
    float fLeft;
    float fTop;
    float fRight;
    float fBottom;
};

// Blends overlay pictures, in ascending id, onto I420, YV12 and BGR24 frames. Without pictures frames pass untouched.
class IVideoEffector : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoEffector> kIid{"35E3BAF9-E7E4-4CB0-ACF0-B519F026D664"};

    // Adds the picture or replaces the one with that id.
    virtual KvResult AddPicture(uint32_t ulId, const EffectorPicDesc* pPicDesc) = 0;
    // An unknown id is ignored.
    virtual KvResult DelPicture(uint32_t ulId) = 0;
    // kNothingDone for an unknown id.
    virtual KvResult GetPicture(uint32_t ulId, EffectorPicDesc* pPicDesc) = 0;
};

// What the codec library has learnt about a backdrop. A host may store it and hand it to another extractor.
struct BackgroundStatInfo
{
    uint32_t ulInfo;
    VantuColor color;
};
static_assert(sizeof(BackgroundStatInfo) == 8);

// The virtual background. Frames pass untouched until statistics or a picture have been given; from then on they leave
// as upright I420 with the backdrop replaced. Settings take effect with the next frame.
class IVideoBackgroundExtractor : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoBackgroundExtractor> kIid{"521C50CE-AF44-4792-A957-91E44AD4B2C0"};

    // Samples the last frame at (x, y), fractions of the upright picture; outside 0..1 the point is chosen
    // automatically. The result is only returned, not applied. kFailed before the first frame.
    virtual KvResult CalcBackgroundStatInfo(float x, float y, BackgroundStatInfo* pInfo) = 0;
    virtual KvResult InputBackgroundStatInfo(const BackgroundStatInfo* pInfo) = 0;
    // The bitmap's pixels are copied during the call.
    virtual KvResult SelectVirtulBackgroundImage(BitmapHandle hBitmap) = 0;
    virtual KvResult EnableHardwareAcceleration(bool bEnable) = 0;
};

} // namespace vantu
