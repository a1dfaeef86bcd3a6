// What the fuzzers of the video and sharing elements have in common.
#pragma once

#include "core/frames/frame_check.h"
#include "core/frames/video_frame_allocator.h"
#include "core/libraries/codec_wrappers.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vantu {

// Small enough to be quick, and large enough to pass every alignment that an element pads to.
constexpr uint32_t kMaxFuzzedExtent = 72;

inline VideoSize ConsumeSize(FuzzedDataProvider& input)
{
    return {input.ConsumeIntegralInRange(0U, kMaxFuzzedExtent), input.ConsumeIntegralInRange(0U, kMaxFuzzedExtent)};
}

// A zero byte gives 0, as does the end of the input.
inline int32_t ConsumeNearCoordinate(FuzzedDataProvider& input)
{
    return static_cast<int8_t>(input.ConsumeIntegral<uint8_t>());
}

// Mostly near the picture, and now and then as far off as 32 bits allow.
inline int32_t ConsumeCoordinate(FuzzedDataProvider& input)
{
    constexpr int32_t kFarOff = INT8_MIN;
    const int32_t nNear = ConsumeNearCoordinate(input);
    return nNear == kFarOff ? input.ConsumeIntegral<int32_t>() : nNear;
}

// Mostly inside the picture.
inline VideoRegion ConsumeRegion(FuzzedDataProvider& input, VideoSize picture)
{
    const uint32_t x = input.ConsumeIntegralInRange(0U, picture.ulWidth);
    const uint32_t y = input.ConsumeIntegralInRange(0U, picture.ulHeight);
    return {x, y, picture.ulWidth - x - ConsumeCoordinate(input), picture.ulHeight - y - ConsumeCoordinate(input)};
}

// Hands out buffers of exactly the size asked for, so that the sanitizer sees an overrun, and full of one value.
class CSoilingAllocator final : public CComponent<IVideoFrameAllocator>
{
public:
    explicit CSoilingAllocator(uint8_t ucDirt) : m_ucDirt(ucDirt) {}

    KvResult GetFrame(uint32_t ulSize, IVideoFrame** ppFrame) override
    {
        if (ulSize > kMaxFrameSize)
            return kOutOfMemory;
        MakeComponent<CVideoFrameAllocator>(0)->GetFrame(ulSize, ppFrame);
        uint8_t* pData = nullptr;
        (*ppFrame)->GetDataPointer(&pData);
        memset(pData, m_ucDirt, ulSize);
        return kOk;
    }

    KvResult GetAllocatorConfiguration(uint32_t* pulAlignment) override
    {
        *pulAlignment = alignof(max_align_t);
        return kOk;
    }

private:
    static constexpr uint32_t kMaxFrameSize = 1 << 20;

    const uint8_t m_ucDirt;
};

// Strings together the pixels of all that it is given, without the padding of rows.
class CRecordingSink : public CComponent<IVideoInput, IVideoInputQuery>
{
public:
    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t, const VideoFrameExtraInfo*) override
    {
        VideoFormat format{};
        uint8_t* pData = nullptr;
        pFrame->GetVideoFormat(&format);
        pFrame->GetDataPointer(&pData);
        if (format.videotype != vtBGR24) {
            strBytes.append(pData, pData + PictureSize(format));
            return kOk;
        }
        const auto planes = LocatePlanes(*LayoutOf(vtBGR24), pData, format.ulWidth, format.ulHeight);
        for (uint32_t y = 0; y < format.ulHeight; ++y)
            strBytes.append(planes.Row(0, y), planes.Row(0, y) + 3 * format.ulWidth);
        return kOk;
    }

    KvResult QueryMaxSize(VideoSize* pSize) override
    {
        *pSize = limit;
        return kOk;
    }

    VideoSize limit{kNoSizeLimit, kNoSizeLimit};
    std::string strBytes;
};

// An element must not ask the codec library for what the library refuses.
class CRefusalWatch final : public ITraceSink
{
public:
    CRefusalWatch() { SetTraceSink(UINT32_MAX, UINT32_MAX, this); }
    ~CRefusalWatch() { SetTraceSink(0, 0, nullptr); }

    void OnTrace(TraceModule, TraceLevel, const char* szText, uint32_t) override
    {
        m_bRefused = m_bRefused || strstr(szText, "tovrt") || strstr(szText, "InitVpp failed!");
        if (m_bRefused)
            fprintf(stderr, "%s\n", szText);
    }

    bool SawRefusal() const { return m_bRefused; }

private:
    bool m_bRefused = false;
};

// Runs a scenario on soiled memory of two kinds. What reaches the sink may not depend on the kind.
inline void PlayTwice(const uint8_t* pData, size_t nSize,
                      void (*pfnPlay)(FuzzedDataProvider&, IVideoFrameAllocator*, CRecordingSink&))
{
    static CTovWrapper* const s_pKeptLoaded = CGlobalShare::GetGlobalShare().Rob<CTovWrapper>();
    const CRefusalWatch watch;
    const auto play = [&](uint8_t ucDirt) {
        FuzzedDataProvider input(pData, nSize);
        const auto pSink = MakeComponent<CRecordingSink>();
        pfnPlay(input, MakeComponent<CSoilingAllocator>(ucDirt).Get(), *pSink);
        return pSink->strBytes;
    };
    if (!s_pKeptLoaded || play(0) != play(UINT8_MAX) || watch.SawRefusal())
        abort();
}

} // namespace vantu
