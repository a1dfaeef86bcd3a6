// The video mixer: one I420 picture made of a background, video inputs and overlay pictures.
// Every operation may be called from any thread; a change shows at the mixer's next tick.
#pragma once

#include "vantu/base.h"
#include "vantu/video_frame.h"

namespace vantu {

struct MixerPicDesc
{
    // An alpha plane followed by an I420 picture, width * height * 5 / 2 bytes. Not copied: it must stay valid and
    // unchanged until the picture is deleted or replaced.
    const uint8_t* pPicData;
    uint32_t ulPicWidth;  // even, not 0
    uint32_t ulPicHeight; // even, not 0
    // Where to draw it, in even pixel positions on the background. What overhangs is cut off.
    int32_t lLeft;
    int32_t lTop;
    int32_t lRight;
    int32_t lBottom;
};

struct MixerInputPortDesc
{
    bool bShow;
    // Pixels on the background; not negative and not empty. What overhangs is cut off.
    int32_t lLeft;
    int32_t lTop;
    int32_t lRight;
    int32_t lBottom;
};

// Holds its producer's newest I420 or YV12 frame, which the mixer fits into the port's rectangle. Hidden at first.
class IVideoMixerInputPort : public IVideoInput
{
public:
    static constexpr InterfaceId<IVideoMixerInputPort> kIid{"B2995FDE-E6EA-4B36-8AE3-897015366D7F"};

    virtual KvResult Set(const MixerInputPortDesc* pDesc) = 0;
    virtual KvResult Get(MixerInputPortDesc* pDesc) = 0;
    // The rectangle is black until the next frame arrives.
    virtual KvResult ClearFrame() = 0;
};

// Draws the background, the ports in creation order, then the pictures in ascending id, and delivers the result from
// its own thread through IVideoOutput.
class IVideoMixer : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoMixer> kIid{"130F0D57-A98C-49C1-B0AB-618E7EEB65FD"};

    virtual KvResult Start() = 0;
    // Waits for a delivery in progress.
    virtual KvResult Stop() = 0;
    // Adds the picture or replaces the one with that id. kFailed without a background.
    virtual KvResult AddPicture(uint32_t ulId, const MixerPicDesc* pPicDesc) = 0;
    // An unknown id is ignored.
    virtual KvResult DelPicture(uint32_t ulId) = 0;
    // kNothingDone for an unknown id.
    virtual KvResult GetPicture(uint32_t ulId, MixerPicDesc* pPicDesc) = 0;
    // An I420 picture, not copied: it must stay valid until it is replaced. It may not be smaller than the one it
    // replaces, even when it is null, which clears it.
    virtual KvResult SetBackground(const uint8_t* pbgData, uint32_t ulbgWidth, uint32_t ulbgHeight) = 0;
    // 25 at first; 0 pauses the output.
    virtual KvResult SetFrameRate(uint32_t ulFramePerSec) = 0;
    // The port leaves the mix with its last reference, which should go before the mixer's.
    virtual KvResult CreateInputPort(IVideoMixerInputPort** ppInputPort) = 0;
};

} // namespace vantu
