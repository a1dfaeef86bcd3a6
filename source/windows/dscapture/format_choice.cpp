/*
 * Translates between what a camera driver lists and what the engine asks for. AppendCapa turns a
 * candidate into concrete sizes with their frame rates, without duplicates. ChooseMediaType goes
 * the other way: it keeps the candidates that fit the wanted subtype and size, takes the one whose
 * frame interval comes closest, and writes size and interval into a copy of its type. Both trust a
 * candidate's ranges only if IsValidStreamCaps accepts them, and otherwise fall back on the one
 * format in its media type.
 */
#include "windows/dscapture/format_choice.h"

#include <algorithm>
#include <limits>

#include "core/arithmetic.h"
#include "windows/dscapture/video_subtype.h"

namespace vantu {
namespace {

// Tried by AppendCapa on cameras that give a range, beside the two ends of that range.
constexpr SIZE kStandardSizes[] = {{160, 120}, {320, 240}, {640, 480}, {176, 144}, {352, 288},
                                   {704, 576}, {160, 90},  {320, 180}, {640, 360}, {1280, 720}};
constexpr REFERENCE_TIME kUnlimitedInterval = std::numeric_limits<REFERENCE_TIME>::max();

// The sizes that a camera can give along one side: from the smallest upwards in steps.
struct SideRange
{
    int64_t smallest;
    int64_t largest;
    int64_t step;

    // A step of 0 leaves just the smallest size on the grid, and is kept out of the division.
    bool IsOnGrid(int64_t side) const { return side == smallest || (step > 0 && (side - smallest) % step == 0); }
    bool Spans(int64_t side) const { return side >= smallest && side <= largest; }

    // Rounds up to the grid, which may lead past the largest size.
    std::optional<int64_t> Fit(int64_t side) const
    {
        // Too large is a refusal, while too small is raised to the smallest size.
        if (side > largest)
            return std::nullopt;
        if (side == largest || side <= smallest)
            return std::max(side, smallest);
        // With smallest 160 and step 16, a side of 170 becomes 160 + 16 = 176. Without a step
        // there is nothing between the two ends.
        return step > 0 ? std::optional(smallest + AlignUp(side - smallest, step)) : std::nullopt;
    }
};

SideRange Widths(const VIDEO_STREAM_CONFIG_CAPS& caps)
{
    return {caps.MinOutputSize.cx, caps.MaxOutputSize.cx, caps.OutputGranularityX};
}

SideRange Heights(const VIDEO_STREAM_CONFIG_CAPS& caps)
{
    return {caps.MinOutputSize.cy, caps.MaxOutputSize.cy, caps.OutputGranularityY};
}

// Does not check that the shortest interval is below the longest, nor that the steps are positive;
// the code that uses them copes with both.
bool IsValidStreamCaps(const std::optional<VIDEO_STREAM_CONFIG_CAPS>& caps)
{
    const auto isValid = [](const SideRange& range) { return range.smallest >= 1 && range.largest >= range.smallest; };
    return caps && caps->MinFrameInterval > 0 && caps->MaxFrameInterval > 0 && isValid(Widths(*caps)) &&
           isValid(Heights(*caps));
}

// Each side is fitted by itself, so the shape can change: 160 x 90 on a camera that starts at 160
// x 120 becomes 160 x 120.
std::optional<SIZE> FitSizeToCaps(const SIZE& size, const VIDEO_STREAM_CONFIG_CAPS& caps)
{
    const auto width = Widths(caps).Fit(size.cx);
    const auto height = Heights(caps).Fit(size.cy);
    return width && height ? std::optional(SIZE{static_cast<LONG>(*width), static_cast<LONG>(*height)}) : std::nullopt;
}

// Rates are compared with a tolerance, since they are computed from intervals and need not match
// to the last bit.
void AddUniqueCapa(const VideoCapCapability& added, std::vector<VideoCapCapability>& capabilities)
{
    const auto isSame = [&](const VideoCapCapability& known) {
        return known.vt == added.vt && known.ulWidth == added.ulWidth && known.ulHeight == added.ulHeight &&
               FloatNearlyEqual(known.fMaxFramesPerSecond, added.fMaxFramesPerSecond) &&
               FloatNearlyEqual(known.fMinFramesPerSecond, added.fMinFramesPerSecond);
    };
    if (std::ranges::none_of(capabilities, isSame))
        capabilities.push_back(added);
}

// The type must have a video header, as the result is used without a test.
VideoFormat OwnFormat(const CapsCandidate& candidate)
{
    const BITMAPINFOHEADER& bitmap = VideoHeaderOf(candidate.type)->bitmap;
    return VideoFormatOf(candidate.type.subtype, bitmap.biWidth, bitmap.biHeight);
}

bool IsCandidateSizeSupported(const CapsCandidate& candidate, const VideoFormat& format)
{
    if (!IsValidStreamCaps(candidate.caps)) {
        const VideoFormat own = OwnFormat(candidate);
        return own.ulWidth == format.ulWidth && own.ulHeight == format.ulHeight;
    }
    const SideRange widths = Widths(*candidate.caps);
    const SideRange heights = Heights(*candidate.caps);
    // The largest size counts even when it is off the grid: from 160 in steps of 100, a largest
    // width of 640 is never reached. It must be the largest on both sides at once.
    if (format.ulWidth == widths.largest && format.ulHeight == heights.largest)
        return true;
    return widths.Spans(format.ulWidth) && widths.IsOnGrid(format.ulWidth) && heights.Spans(format.ulHeight) &&
           heights.IsOnGrid(format.ulHeight);
}

// The interval that the candidate would really run at when asked for the wanted one. Without valid
// ranges it is the interval in its header, whatever was wanted, with negative values raised to 0.
REFERENCE_TIME ClampFrameInterval(const CapsCandidate& candidate, REFERENCE_TIME wanted)
{
    if (!IsValidStreamCaps(candidate.caps))
        return std::max<REFERENCE_TIME>(VideoHeaderOf(candidate.type)->timePerFrame, 0);
    // Unlike std::clamp, this stays defined when the shortest interval exceeds the longest.
    return wanted < candidate.caps->MinFrameInterval ? candidate.caps->MinFrameInterval
                                                     : std::min(wanted, candidate.caps->MaxFrameInterval);
}

REFERENCE_TIME WantedInterval(float fFramesPerSecond)
{
    constexpr float kSlowestRate = 1e-6F; // keeps the interval inside 64 bits
    // Written this way round so that NaN also gives 0. An interval of 0 asks for the fastest rate,
    // because ClampFrameInterval raises it to the camera's shortest.
    if (!(fFramesPerSecond > 0))
        return 0;
    // The half rounds to the nearest unit: 30 frames per second give 333,333.
    return static_cast<REFERENCE_TIME>(kTimeUnitsPerSecond / double{std::max(fFramesPerSecond, kSlowestRate)} + 0.5);
}

bool HasUncommonSubtype(const CapsCandidate* pCandidate)
{
    const VideoType videotype = VideoTypeOf(pCandidate->type.subtype);
    return videotype == vtNone || videotype == vtNV12;
}

CMediaType WithSizeAndInterval(CMediaType type, const VideoFormat& format, REFERENCE_TIME interval)
{
    // The header refers into the type's own format block, so these writes change the copy that is
    // returned.
    if (const auto header = VideoHeaderOf(type)) {
        header->timePerFrame = interval;
        header->bitmap.biWidth = static_cast<LONG>(format.ulWidth);
        header->bitmap.biHeight = SignedHeight(format);
        header->bitmap.biSizeImage = type.lSampleSize =
            BitmapImageSize(header->bitmap.biBitCount, format.ulWidth, format.ulHeight);
    }
    return type;
}

} // namespace

void AppendCapa(const CapsCandidate& candidate, std::vector<VideoCapCapability>& capabilities)
{
    const VideoFormat own = OwnFormat(candidate);
    if (!IsValidStreamCaps(candidate.caps)) {
        // A fixed format has one rate, which serves as both highest and lowest.
        const float fRate = FrameRateOf(VideoHeaderOf(candidate.type)->timePerFrame);
        AddUniqueCapa({own.videotype, own.ulWidth, own.ulHeight, fRate, fRate}, capabilities);
        return;
    }

    const VIDEO_STREAM_CONFIG_CAPS& caps = *candidate.caps;
    // Interval and rate are inverse, so the shortest interval gives the highest rate.
    const float fMax = FrameRateOf(caps.MinFrameInterval);
    // With no upper limit the rate would come out close to zero, so 1 frame per second is
    // reported.
    const float fMin = caps.MaxFrameInterval == kUnlimitedInterval ? 1.0F : FrameRateOf(caps.MaxFrameInterval);
    const auto add = [&](const SIZE& size) {
        AddUniqueCapa({own.videotype, static_cast<uint32_t>(size.cx), static_cast<uint32_t>(size.cy), fMax, fMin},
                      capabilities);
    };
    add(caps.MinOutputSize);
    add(caps.MaxOutputSize);
    // Several sizes may be fitted to the same result, or to one of the ends; AddUniqueCapa drops
    // the repeats.
    for (const SIZE& standard : kStandardSizes) {
        if (const auto fitted = FitSizeToCaps(standard, caps))
            add(*fitted);
    }
}

std::optional<CMediaType> ChooseMediaType(std::span<const CapsCandidate> candidates, const VideoFormat& format,
                                          float fFramesPerSecond)
{
    // vtNone as the wanted type means that any subtype will do, and the list of subtypes is then
    // not consulted.
    const bool bAnySubtype = format.videotype == vtNone;
    const std::vector<GUID> subtypes = SubtypesOf(format.videotype);
    std::vector<const CapsCandidate*> fitting;
    for (const CapsCandidate& candidate : candidates) {
        if ((bAnySubtype || std::ranges::count(subtypes, candidate.type.subtype) != 0) &&
            IsCandidateSizeSupported(candidate, format))
            fitting.push_back(&candidate);
    }
    if (fitting.empty())
        return std::nullopt;
    // Moves these candidates to the front and keeps the order otherwise. The search below returns
    // the first of equals, so they win ties but not against a closer interval.
    if (bAnySubtype)
        std::stable_partition(fitting.begin(), fitting.end(), HasUncommonSubtype);

    const REFERENCE_TIME wanted = WantedInterval(fFramesPerSecond);
    // For 333,333 wanted, a candidate whose shortest interval is 400,000 is 66,667 away and loses
    // to one that can run at 333,333. The list is not empty here, as the search requires.
    const CapsCandidate& best = *std::ranges::min(fitting, {}, [&](const CapsCandidate* pCandidate) {
        return llabs(ClampFrameInterval(*pCandidate, wanted) - wanted);
    });
    return WithSizeAndInterval(best.type, format, ClampFrameInterval(best, wanted));
}

} // namespace vantu
