// The interfaces of the engine's own DirectShow filters. They are COM interfaces of the platform's kind.
#pragma once

#include <dshow.h>

#include "vantu/video_frame.h"

namespace vantu {

// One sample, as the grabber shows it to its callback. The data is valid during the call.
struct GrabbedSampleInfo
{
    enum class Path : uint32_t
    {
        kRawData = 0,     // pData points at the bytes
        kEngineFrame = 1, // pData is an IVideoFrame
    };

    Path path;
    void* pData;
    GUID subtype;
    LONG lWidth;
    LONG lHeight; // with the sign that a bitmap header gives it
    REFERENCE_TIME timePerFrame;
    LONG lSize;
    void* pContext;
};

using GrabberCallback = void (*)(const GrabbedSampleInfo* pSample);

struct IVideoFrameHolder : IUnknown
{
    STDMETHOD(GetVideoFrame)(IVideoFrame** ppFrame) = 0;
};

struct IGrabberMediaSampleAllocator : IUnknown
{
    // The most that a camera may ask for as buffer size and as prefix; 0 for no bound.
    STDMETHOD(SetUBSize)(LONG lSize) = 0;
};

struct IQuonVideoSampleGrabber : IUnknown
{
    // The callback runs on the streaming thread, once for each sample that is not empty.
    STDMETHOD(SetCallback)(GrabberCallback pfnCallback, void* pContext) = 0;
    // These two only while the filter is stopped. A width or height of 0 and an empty list accept anything.
    STDMETHOD(SetAcceptedMediaType)(LONG lWidth, LONG lHeight, const GUID* pSubtypes, ULONG ulCount) = 0;
    STDMETHOD(SetFrameAllocator)(IVideoFrameAllocator* pAllocator) = 0;
    // The type with which the input is connected. Any pointer may be null.
    STDMETHOD(GetAcceptedMediaType)(LONG* plWidth, LONG* plHeight, REFERENCE_TIME* pTimePerFrame, GUID* pSubtype) = 0;
};

struct IQuonVideoTransformer : IUnknown
{
    // Readies the decoder before the first picture; S_FALSE when the filter is not part of the stream.
    STDMETHOD(Preprepare)() = 0;
};

} // namespace vantu

__CRT_UUID_DECL(vantu::IVideoFrameHolder, 0xFD48BC68, 0xE84D, 0x4AF4, 0xAC, 0x27, 0xF6, 0xF1, 0xB0, 0xA2, 0x68, 0x4D)
__CRT_UUID_DECL(vantu::IGrabberMediaSampleAllocator, 0x44B24677, 0xE9D0, 0x4FE5, 0x94, 0xDA, 0x8A, 0xC3, 0xF6, 0xE7,
                0x31, 0xDD)
__CRT_UUID_DECL(vantu::IQuonVideoSampleGrabber, 0xE70EF146, 0x4630, 0x4573, 0x9D, 0x3D, 0x51, 0xFC, 0x47, 0x07, 0xCB,
                0x66)
__CRT_UUID_DECL(vantu::IQuonVideoTransformer, 0x74107E9B, 0x7A99, 0x4D84, 0x9A, 0x81, 0xEF, 0xB4, 0x18, 0xD5, 0xB0,
                0x63)
