// Video frames, their pool, and the ports through which components hand them on.
#pragma once

#include "vantu/base.h"

namespace vantu {

// Rows of the 24-bit types are padded to a multiple of 4 bytes; all other rows are tight.
enum VideoType : uint32_t
{
    vtNone = 0, // No preference, where a format is asked for.
    vtI420 = 1,
    vtYV12 = 2,
    vtYUY2 = 3,
    vtUYVY = 4,
    vtBGR24 = 5,
    vtBGR24VFlip = 6, // Bottom row first.
    vtRGB24 = 7,
    vtRGB24VFlip = 8,
    vtRGBA = 9,
    vtBGRA = 10,
    vtNV12 = 11,
    vtNV21 = 12,
    vtMJPG = 13, // Only capture devices produce it.
};

struct VideoFormat
{
    VideoType videotype;
    uint32_t ulWidth;
    uint32_t ulHeight;
};

struct VideoSize
{
    uint32_t ulWidth;
    uint32_t ulHeight;
};

// A part of a picture, in pixels from its top left corner. An empty valid region means the whole picture.
struct VideoRegion
{
    uint32_t ulX;
    uint32_t ulY;
    uint32_t ulWidth;
    uint32_t ulHeight;
};

constexpr bool operator==(const VideoFormat& a, const VideoFormat& b)
{
    return a.videotype == b.videotype && a.ulWidth == b.ulWidth && a.ulHeight == b.ulHeight;
}

constexpr bool operator==(const VideoSize& a, const VideoSize& b)
{
    return a.ulWidth == b.ulWidth && a.ulHeight == b.ulHeight;
}

constexpr bool operator==(const VideoRegion& a, const VideoRegion& b)
{
    return a.ulX == b.ulX && a.ulY == b.ulY && a.ulWidth == b.ulWidth && a.ulHeight == b.ulHeight;
}

// A width or height that stands for "no limit".
constexpr uint32_t kNoSizeLimit = 0xFFFFFFFF;

// Bits of VideoFrameExtraInfo::ulFlags.
constexpr uint32_t kFrameSharingContent = 1;
constexpr uint32_t kFrameRepeated = 2;     // The same picture as the frame before.
constexpr uint32_t kFrameCubicUpscale = 8; // Directional cubic upscaling is wanted.
constexpr uint32_t kFrameBeautified = 16;

// Travels with every frame. A null pointer stands for these defaults.
struct VideoFrameExtraInfo
{
    float fFrameRate = 30.0F;
    uint32_t ulFlags = 0;
};

// One picture in a pooled buffer; the last Release returns it to its pool. It has no lock: one thread fills it, and
// once delivered it is read-only. A null pointer gives kInvalidArgument everywhere.
class IVideoFrame : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoFrame> kIid{"954DBACA-05F4-49C1-905E-C2C6A6BE4A9D"};

    virtual KvResult GetBufferSize(uint32_t* pulSize) = 0;
    virtual KvResult GetBufferPointer(uint8_t** ppBuffer) = 0;
    virtual KvResult GetDataPointer(uint8_t** ppData) = 0;
    virtual KvResult GetDataLength(uint32_t* pulLength) = 0;
    virtual KvResult GetVideoFormat(VideoFormat* pFormat) = 0;
    virtual KvResult GetValidRegion(VideoRegion* pRegion) = 0;
    // 0, 90, 180 or 270 degrees clockwise.
    virtual KvResult GetRotation(uint32_t* pulDegrees) = 0;
    // The pointer must lie in the buffer or at its end.
    virtual KvResult SetDataPointer(uint8_t* pData) = 0;
    // At most the buffer's size.
    virtual KvResult SetDataLength(uint32_t ulLength) = 0;
    virtual KvResult SetVideoFormat(const VideoFormat* pFormat) = 0;
    virtual KvResult SetValidRegion(const VideoRegion* pRegion) = 0;
    virtual KvResult SetRotation(uint32_t ulDegrees) = 0;
    // A value for the frame's current user; cleared when the frame returns to its pool.
    virtual KvResult SetUserData(uint32_t ulValue) = 0;
    virtual KvResult GetUserData(uint32_t* pulValue) = 0;
};

// A pool of frames, for any thread. Frames that stay unused for ten seconds are freed.
class IVideoFrameAllocator : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoFrameAllocator> kIid{"72F46008-FEF3-4738-A317-C71D3B1A4EDD"};

    // A frame with a buffer of ulSize bytes. A reused one still has its last format, region and rotation: set all
    // three.
    virtual KvResult GetFrame(uint32_t ulSize, IVideoFrame** ppFrame) = 0;
    // The alignment of the buffers, in bytes.
    virtual KvResult GetAllocatorConfiguration(uint32_t* pulAlignment) = 0;
};

class IVideoInput : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoInput> kIid{"54292D69-97E6-4AC5-BF91-B162FB4C9E97"};

    // Called on the producer's thread, under its output's lock. ulTimestamp is in milliseconds; pExtra may be null.
    // Add a reference to keep the frame beyond the call.
    virtual KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp,
                                       const VideoFrameExtraInfo* pExtra) = 0;
};

// Feeds one input. All three operations wait for a delivery in progress.
class IVideoOutput : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoOutput> kIid{"B207B970-C89F-4C0B-8DE8-CACB8E945DC1"};

    // kNothingDone when this input is connected already; kInputOwned when either end is connected elsewhere.
    virtual KvResult ConnectInput(IVideoInput* pInput) = 0;
    virtual KvResult DisconnectInput() = 0;
    // Gives null when nothing is connected.
    virtual KvResult GetConnectedInput(IVideoInput** ppInput) = 0;
};

// Offered by an input that takes one producer at a time; the output that connects to it locks it.
class IVideoInputGuard : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoInputGuard> kIid{"BD6AE2D3-74E1-4D90-B086-2ED505CC0291"};

    // kInputOwned when it is locked already.
    virtual KvResult Lock() = 0;
    virtual KvResult Unlock() = 0;
};

// Offered by an input that limits the size of its pictures.
class IVideoInputQuery : public IKvUnknown
{
public:
    static constexpr InterfaceId<IVideoInputQuery> kIid{"FB66D7F8-32CA-4160-BB2C-08B97C333E10"};

    virtual KvResult QueryMaxSize(VideoSize* pSize) = 0;
};

// Offered by a video or sharing input that takes side information.
class IInputExtra : public IKvUnknown
{
public:
    static constexpr InterfaceId<IInputExtra> kIid{"60D1A4E2-864C-46A5-B61A-20E370FCB1AE"};

    // With the key "decode_qp_info", first points at one quantiser for each macroblock of the frame that follows, and
    // ulSecond counts them.
    virtual KvResult InputExtraData(const char* szKey, uintptr_t first, uint32_t ulSecond) = 0;
};

} // namespace vantu
