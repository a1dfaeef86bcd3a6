// Sharing data (a shared screen with its changed regions, and its cursor) and the ports that carry it.
#pragma once

#include "vantu/video_frame.h"

namespace vantu {

// Rows are never padded.
enum ASType : uint32_t
{
    atNone = 0,
    atI420 = 1,
    atBGR32 = 2,
    atBGR32VFlip = 3, // Bottom row first.
    atRGB32 = 4,      // The two RGB types are taken only by the converter to video frames.
    atRGB32VFlip = 5,
    atI444 = 6,
};

struct ASFormat
{
    ASType astype;
    uint32_t ulWidth;
    uint32_t ulHeight;
};

constexpr bool operator==(const ASFormat& a, const ASFormat& b)
{
    return a.astype == b.astype && a.ulWidth == b.ulWidth && a.ulHeight == b.ulHeight;
}

using ASRgn = VideoRegion;
using ASSize = VideoSize;
using ASPoint = VantuPoint;

// A cursor shape. With one bit for each pixel, the rows of both bit runs are nWidthBytes apart.
struct ASCursorInfo
{
    int32_t nHotSpotX;
    int32_t nHotSpotY;
    int32_t nWidth;
    int32_t nHeight;
    int32_t nWidthBytes;
    uint8_t ucPlanes;
    uint8_t ucBitsPixel; // 1 or 32.
    const uint8_t* pAndBits;
    uint32_t ulAndBitsLen;
    const uint8_t* pXorBits; // The colour bits.
    uint32_t ulXorBitsLen;
};

// Called on the producer's thread, under its output's lock. What the arguments point at lasts only for the call; time
// stamps are in milliseconds.
class IASInput : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASInput> kIid{"631DDB2A-B176-4832-9D03-A3E3631A9FDC"};

    // ulId changes with the shape. The position is in the logical coordinates of the shared area.
    virtual KvResult ReceiveCursorData(uint32_t ulId, const ASCursorInfo* pInfo, const ASSize* pLogicalSize,
                                       const ASPoint* pLogicalPosition, uint32_t ulTimestamp) = 0;
    // A frame with changed regions has the previous id plus one, and a frame without repeats the id; any other id means
    // that everything changed. Changed regions are relative to the valid region.
    virtual KvResult ReceiveASData(uint32_t ulId, const uint8_t* pData, uint32_t ulDataLen, const ASFormat* pFormat,
                                   const ASRgn* prgnValid, const ASRgn* prgnChanged, uint32_t ulChangedRgnNum,
                                   const ASSize* pLogicalSize, uint32_t ulTimestamp) = 0;
};

// As IVideoOutput.
class IASOutput : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASOutput> kIid{"A41BF2F6-A15C-422F-A6AB-138134687F39"};

    virtual KvResult ConnectInput(IASInput* pInput) = 0;
    virtual KvResult DisconnectInput() = 0;
    virtual KvResult GetConnectedInput(IASInput** ppInput) = 0;
};

// As IVideoInputGuard.
class IASInputGuard : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASInputGuard> kIid{"60CF722A-0AC9-4317-8483-17B28CEBD830"};

    virtual KvResult Lock() = 0;
    virtual KvResult Unlock() = 0;
};

// As IVideoInputQuery.
class IASInputQuery : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASInputQuery> kIid{"8932ED59-AC2D-4E16-9686-75D6B6AE29BF"};

    virtual KvResult QueryMaxSize(ASSize* pSize) = 0;
};

} // namespace vantu
