// Screens and cursors of any geometry, as a peer may send them, through the coordinator and the converter to video.
#include "fuzz/element_rig.h"
#include "sharing/pipeline/as_coordinator.h"
#include "sharing/pipeline/as_data2video_frame_converter.h"
#include "sharing/pipeline/as_tee.h"
#include "video/geometry.h"

#include <cstdlib>

using namespace vantu;

namespace {

constexpr int kRounds = 4;
constexpr uint8_t kPattern = 0xA5;

// Takes nothing, and limits the size of all that its tee is given.
class CLimit final : public CImplements<CASFilter<CASOutputPort>, IASInputQuery>
{
public:
    explicit CLimit(ASSize limit) : CImplements("CLimit"), m_limit(limit) {}

    KvResult QueryMaxSize(ASSize* pSize) override
    {
        *pSize = m_limit;
        return kOk;
    }

private:
    KvResult OnCursor(const TraceSite&, const ASCursor&) override { return kOk; }
    KvResult OnFrame(const TraceSite&, const ASFrame&) override { return kOk; }

    const ASSize m_limit;
};

// Mostly the size in pixels, since only then is a cursor drawn.
ASSize ConsumeLogicalSize(FuzzedDataProvider& input, ASSize pixels)
{
    // The sums are unsigned, so an offset below zero can wrap: a width of 10 with an offset of -11
    // becomes 4294967295. The braces fix the order in which input is read, width first.
    return {pixels.ulWidth + ConsumeCoordinate(input), pixels.ulHeight + ConsumeCoordinate(input)};
}

void SendScreen(FuzzedDataProvider& input, IASInput& element)
{
    // The range ends one past atI444, so a type value beyond that one is tried too.
    const auto astype = ASType(input.ConsumeIntegralInRange<uint32_t>(atNone, atI444 + 1));
    const ASSize size = ConsumeSize(input);
    const ASFormat format{astype, size.ulWidth, size.ulHeight};
    const ASRgn valid = ConsumeRegion(input, size);
    // For a picture of 100 bytes the buffer has 100 or 99, so a frame may arrive one byte short.
    // Raising the size to at least 1 first keeps a picture of no bytes from wrapping at 0 - 1.
    const std::vector<uint8_t> pixels(std::max<size_t>(PictureSize(format), 1) - input.ConsumeBool(), kPattern);
    const uint32_t ulId = input.ConsumeBool();
    // Only faults matter here.
    (void)ASFrame{ulId, pixels, format, valid, {}, ConsumeLogicalSize(input, SizeOf(valid)), 0}.DeliverTo(element);
}

void SendCursor(FuzzedDataProvider& input, IASInput& element)
{
    // The length is drawn apart from the width, height and stride below, so the masks may be far
    // too short for the size that the cursor claims. Both masks share this buffer, which must
    // outlive the delivery.
    const std::vector<uint8_t> bits(input.ConsumeIntegral<uint16_t>(), kPattern);
    const auto any = [&] { return ConsumeCoordinate(input); };
    const ASCursorInfo info{.nHotSpotX = any(),
                            .nHotSpotY = any(),
                            .nWidth = any(),
                            .nHeight = any(),
                            .nWidthBytes = any(),
                            .ucBitsPixel = input.PickValueInArray<uint8_t>({32, 1, 8}),
                            .pAndBits = bits.data(),
                            .ulAndBitsLen = uint32_t(bits.size()),
                            .pXorBits = bits.data(),
                            .ulXorBitsLen = uint32_t(bits.size())};
    const ASSize logicalSize = ConsumeLogicalSize(input, {uint32_t(info.nWidth), uint32_t(info.nHeight)});
    (void)ASCursor{input.ConsumeBool(), info, logicalSize, {any(), any()}, 0}.DeliverTo(element); // Only faults matter.
}

// Builds the chain from its end: the coordinator feeds the tee, which feeds both the converter,
// with the sink behind it, and the limit.
void Play(FuzzedDataProvider& input, IVideoFrameAllocator* pAllocator, CRecordingSink& sink)
{
    RefPtr<CASData2VideoFrameConverter> pConverter;
    if (Failed(CreateComponent<CASData2VideoFrameConverter>(pConverter.Put(), nullptr, pAllocator)))
        std::abort();
    pConverter->ConnectInput(&sink);
    const auto pTee = MakeComponent<CASTee>();
    pTee->ConnectInput(pConverter.Get());
    pTee->ConnectInput(MakeComponent<CLimit>(ConsumeSize(input)).Get());
    const auto pCoordinator = MakeComponent<CASCoordinator>();
    pCoordinator->ConnectInput(pTee.Get());

    // The rounds share one chain, so a later one meets the state that an earlier one left. Once
    // the input runs out, ConsumeBool gives false and the remaining rounds send screens of type
    // atNone.
    for (int i = 0; i < kRounds; ++i)
        (input.ConsumeBool() ? SendCursor : SendScreen)(input, *pCoordinator);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    PlayTwice(pData, nSize, Play);
    return 0;
}
