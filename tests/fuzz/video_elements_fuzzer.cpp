// Frames of any type, size, region and rotation, through one of the elements that draw, set up in any way.
#include "fuzz/element_rig.h"
#include "video/filters/video_background_extractor.h"
#include "video/filters/video_coordinator.h"
#include "video/filters/video_directional_cubic_converter.h"
#include "video/filters/video_effector.h"
#include "video/filters/video_face_beautifier.h"
#include "video/filters/video_reshaper.h"
#include "video/mixer/video_mixer.h"

#include <cstdlib>

using namespace vantu;

namespace {

constexpr int kRounds = 3;
constexpr uint8_t kGray = 100;

RefPtr<IVideoFrame> ConsumeFrame(FuzzedDataProvider& input)
{
    const auto videotype = VideoType(input.ConsumeIntegralInRange<uint32_t>(vtI420, vtMJPG));
    const VideoSize size = ConsumeSize(input);
    const VideoFormat format{videotype, size.ulWidth, size.ulHeight};
    const VideoRegion region = ConsumeRegion(input, size);
    // A picture size of 0 still gets a buffer of one byte, so the frame has real storage and a
    // length to match.
    const auto ulLength = std::max(uint32_t(PictureSize(format)), 1U);

    RefPtr<IVideoFrame> pFrame;
    MakeComponent<CSoilingAllocator>(kGray)->GetFrame(ulLength, pFrame.Put());
    pFrame->SetDataLength(ulLength);
    pFrame->SetVideoFormat(&format);
    pFrame->SetValidRegion(&region);
    pFrame->SetRotation(input.PickValueInArray({0, 90, 180, 270, 45}));
    return pFrame;
}

void Feed(FuzzedDataProvider& input, IVideoInput& element)
{
    const VideoFrameExtraInfo extra{.ulFlags = input.ConsumeIntegral<uint8_t>()};
    // Neither the frame nor extra outlasts Feed by itself: an element that keeps the frame for
    // later needs a reference of its own.
    element.ReceiveVideoFrame(ConsumeFrame(input).Get(), 0, &extra);
}

// A picture that the host keeps for an element.
struct HostPicture
{
    HostPicture(FuzzedDataProvider& input, ColorSpace space)
        : size(ConsumeSize(input)), bytes(PictureView::ContiguousSize(space, size.ulWidth, size.ulHeight), kGray)
    {}

    // Must stay ahead of bytes, whose initialiser reads it: members are initialised in the order
    // of declaration.
    VideoSize size;
    std::vector<uint8_t> bytes;
};

// Catches the filters that have no overload of their own, as conversion to the base ranks behind
// an exact match. It reads no input, so such a filter's rounds differ by what Feed sends alone.
void Prepare(FuzzedDataProvider&, CVideoFilter&, const HostPicture&) {}

void Prepare(FuzzedDataProvider& input, CVideoReshaper& reshaper, const HostPicture&)
{
    const VideoSize maxSize = ConsumeSize(input), minSize = ConsumeSize(input);
    reshaper.SetCondition(maxSize.ulWidth, maxSize.ulHeight, minSize.ulWidth, minSize.ulHeight);
}

void Prepare(FuzzedDataProvider& input, CVideoEffector& effector, const HostPicture& overlay)
{
    // Gives a fraction of the extent: a coordinate of half kMaxFuzzedExtent becomes 0.5. The cast
    // comes first so that the division is one of floats.
    const auto edge = [&] { return float(ConsumeNearCoordinate(input)) / kMaxFuzzedExtent; };
    const EffectorPicDesc desc{
        overlay.bytes.data(), overlay.size.ulWidth, overlay.size.ulHeight, edge(), edge(), edge(), edge()};
    // Two possible ids over three rounds mean that at least one is added again on the same
    // effector.
    effector.AddPicture(input.ConsumeBool(), &desc);
}

void Prepare(FuzzedDataProvider& input, CVideoBackgroundExtractor& extractor, const HostPicture&)
{
    const float x = float(ConsumeCoordinate(input)) / kMaxFuzzedExtent;
    // Zeroed, so that what is put in below is defined even where the calculation fills nothing in.
    // In the first round the extractor is asked before it has had a frame.
    BackgroundStatInfo info{};
    extractor.CalcBackgroundStatInfo(x, x, &info);
    extractor.InputBackgroundStatInfo(&info);
}

template <class Filter>
void PlayFilter(FuzzedDataProvider& input, IVideoFrameAllocator* pAllocator, CRecordingSink& sink)
{
    // Declared before the filter and so destroyed after it, since the effector is handed a pointer
    // into these bytes.
    const HostPicture overlay(input, ColorSpace::kAYUV420Planar);
    RefPtr<Filter> pFilter;
    if (Failed(CreateComponent<Filter>(pFilter.Put(), pAllocator)))
        std::abort();
    pFilter->ConnectInput(&sink);
    sink.limit = ConsumeSize(input);
    for (int i = 0; i < kRounds; ++i) {
        Prepare(input, *pFilter, overlay);
        Feed(input, *pFilter);
    }
}

void PlayMixer(FuzzedDataProvider& input, IVideoFrameAllocator* pAllocator, CRecordingSink& sink)
{
    const HostPicture background(input, ColorSpace::kI420), overlay(input, ColorSpace::kAYUV420Planar);
    RefPtr<CVideoMixer> pMixer;
    if (Failed(CreateComponent<CVideoMixer>(pMixer.Put(), pAllocator)))
        std::abort();
    pMixer->SetBackground(background.bytes.data(), background.size.ulWidth, background.size.ulHeight);

    const auto edge = [&] { return ConsumeCoordinate(input); };
    const MixerPicDesc picture{
        overlay.bytes.data(), overlay.size.ulWidth, overlay.size.ulHeight, edge(), edge(), edge(), edge()};
    pMixer->AddPicture(0, &picture);

    // Held until after DoMix, so the ports are still there when the picture is mixed.
    RefPtr<IVideoMixerInputPort> ports[kRounds];
    for (auto& pPort : ports) {
        const MixerInputPortDesc desc{true, edge(), edge(), edge(), edge()};
        pMixer->CreateInputPort(pPort.Put());
        pPort->Set(&desc);
        Feed(input, *pPort);
    }
    if (const auto pMix = pMixer->DoMix())
        sink.ReceiveVideoFrame(pMix.Get(), 0, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    constexpr decltype(&PlayMixer) kScenarios[] = {
        PlayMixer,
        PlayFilter<CVideoCoordinator>,
        PlayFilter<CVideoReshaper>,
        PlayFilter<CVideoEffector>,
        PlayFilter<CVideoBackgroundExtractor>,
        PlayFilter<CVideoFaceBeautifier>,
        PlayFilter<CVideoDirectionalCubicConverter>,
    };
    // The first byte picks the scenario and the rest is its input: a byte of 9 gives 9 % 7 = 2,
    // the reshaper. An empty input has no such byte. Adding or moving a table entry changes what
    // saved inputs play.
    if (nSize > 0)
        PlayTwice(pData + 1, nSize - 1, kScenarios[pData[0] % std::size(kScenarios)]);
    return 0;
}
