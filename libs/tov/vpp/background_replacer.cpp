/*
 * Replaces the one-coloured backdrop of camera frames with a stored picture, or with black while
 * there is none. A frame is turned upright, brought to the destination's size and keyed per chroma
 * sample into a rough matte, which is blurred, choked and enlarged for luma before the planes are
 * blended. The key comes from given statistics or from a repeated search, and must exist before a
 * matte is cut. Key, fitted background and buffers persist between calls.
 */
#include "tov/vpp/background_replacer.h"

#include "tov/vpp/blender.h"

#include <algorithm>

namespace vantu::codec {
namespace {

// A camera's first frames are often dark, and light changes, so a key that nobody chose is looked for again.
constexpr int kFramesBetweenSearches = 30;

// Sample pictures are padded with zeros to a multiple of 16, on whichever sides their rotation has left the padding.
constexpr int kLargestPadding = 15;

// Opacity below this is dropped after the blur. That removes speckles, and the rim that the backdrop has tinted.
constexpr int16_t kChoke = 112;

bool IsZero(const Picture& strip)
{
    for (const Plane& plane : strip.planes) {
        for (int y = 0; y < plane.height; ++y) {
            if (std::any_of(plane.Row(y), plane.Row(y) + plane.width, [](uint8_t value) { return value != 0; }))
                return false;
        }
    }
    return true;
}

// Counts all-zero strips inwards from each side. The limit size / 2 - 1 leaves at least two
// columns and two rows even if everything is zero: a width of 16 loses at most 7 on the left and 7
// on the right.
tovRect FindContent(const Picture& picture)
{
    const auto countPadding = [](int size, auto strip) {
        int count = 0;
        while (count < kLargestPadding && count < size / 2 - 1 && IsZero(strip(count)))
            ++count;
        return count;
    };
    const int width = picture.width;
    const int height = picture.height;
    const int left = countPadding(width, [&](int i) { return picture.Crop(i, 0, 1, height); });
    const int right = countPadding(width, [&](int i) { return picture.Crop(width - 1 - i, 0, 1, height); });
    const int top = countPadding(height, [&](int i) { return picture.Crop(0, i, width, 1); });
    const int bottom = countPadding(height, [&](int i) { return picture.Crop(0, height - 1 - i, width, 1); });
    return {left, top, width - left - right, height - top - bottom};
}

void KeyRow(const CColourKey& key, const Picture& frame, int chromaRow, uint8_t* __restrict pOut)
{
    // One luma value stands for a 2 x 2 block: the mean of its upper left and lower right samples,
    // so 100 and 103 give 101.
    const uint8_t* pUpper = frame[kY].Row(2 * chromaRow);
    const uint8_t* pLower = frame[kY].Row(2 * chromaRow + 1);
    const uint8_t* pU = frame[kU].Row(chromaRow);
    const uint8_t* pV = frame[kV].Row(chromaRow);
    for (int x = 0, width = frame[kU].width; x < width; ++x)
        pOut[x] = key.Opacity((pUpper[2 * x] + pLower[2 * x + 1]) / 2, pU[x], pV[x]);
}

// A 3 x 3 binomial blur, then the choke.
void RefineRow(const uint8_t* pAbove, const uint8_t* pRow, const uint8_t* pBelow, uint8_t* __restrict pOut, int width)
{
    const auto column = [=](int x) -> int16_t { return pAbove[x] + 2 * pRow[x] + pBelow[x]; };
    for (int x = 0; x < width; ++x) {
        // The weights add up to 16, hence the shift. A lone opaque sample blurs to 4 * 255 / 16 =
        // 63 and vanishes, while one just inside a straight edge gets 191 and comes out as 158.
        const int16_t blurred = static_cast<int16_t>(column(x - 1) + 2 * column(x) + column(x + 1)) >> 4;
        pOut[x] = static_cast<uint8_t>(std::clamp<int16_t>(2 * (blurred - kChoke), 0, UINT8_MAX));
    }
}

} // namespace

tovResult CBackgroundReplacer::SetBackground(const Picture& background)
{
    // The fitted copy is recognised by its size alone, so without this the old background would
    // stay in use.
    m_fitted.reset();
    m_background = m_backgroundMemory.GetPicture(VIDEOFMT_I420, background.width, background.height);
    const tovResult result = m_background ? m_converter.Convert(background, *m_background) : Code_OutOfMemory;
    if (result != Code_Ok)
        m_background.reset();
    return result;
}

void CBackgroundReplacer::SetStatistics(const tovBgStatInfo& statistics)
{
    m_key.emplace(statistics);
    // From here on FollowBackdrop leaves the key alone.
    m_bKeyGiven = true;
}

tovResult CBackgroundReplacer::Sample(const Picture& picture, bool bAutomatic, tovBgSample& sample)
{
    if (picture.format != VIDEOFMT_RGBPlanar || picture.width < 2 || picture.height < 2)
        return Code_InvalidArgument;

    const tovRect content = FindContent(picture);
    Picture frame;
    const tovResult result =
        m_upright.Convert(picture.Crop(content.x, content.y, content.Width, content.Height), kTovRotate0, frame);
    if (result != Code_Ok)
        return result;

    // The caller's point counts from the padded picture's corner, so the trimmed padding is
    // subtracted. A point within the padding turns negative, as in 3 - 8 = -5, and SampleBackdrop
    // clamps it to the edge.
    sample.Stat = bAutomatic
                      ? FindBackdrop(frame)
                      : SampleBackdrop(frame, std::max(sample.x, 0) - content.x, std::max(sample.y, 0) - content.y);
    return Code_Ok;
}

tovResult CBackgroundReplacer::Replace(const Picture& camera, const Picture& destination)
{
    if (destination.format != VIDEOFMT_I420 || destination[kU].Empty())
        return Code_InvalidArgument;

    Picture frame;
    if (const tovResult result = m_upright.Convert(camera, m_rotation, frame); result != Code_Ok)
        return result;
    if (!frame.SameSize(destination)) {
        if (const tovResult result = m_scaler.Scale(frame, destination); result != Code_Ok)
            return result;
        // The scaled frame already lies in the destination, so the blend below works in place.
        frame = destination;
    }

    // Has to precede CutMatte, which dereferences the key.
    FollowBackdrop(frame);
    const auto background = FitBackground(frame.width, frame.height);
    const auto chromaMatte = CutMatte(frame);
    const auto lumaMatte = m_lumaMatte.GetPlane(frame.width, frame.height);
    if (!background || !chromaMatte || !lumaMatte || m_scaler.Scale(*chromaMatte, *lumaMatte) != Code_Ok)
        return Code_OutOfMemory;

    for (int i = 0; i < kTovMaxPlanes; ++i)
        BlendPlanes(frame[i], (*background)[i], i == kY ? *lumaMatte : *chromaMatte, destination[i]);
    return Code_Ok;
}

void CBackgroundReplacer::FollowBackdrop(const Picture& frame)
{
    // The counter starts at 0, so the first frame is searched. The next 30 frames count it down
    // from 30, and the one after them searches again.
    if (m_bKeyGiven || m_nFramesUntilSearch-- > 0)
        return;
    m_key.emplace(FindBackdrop(frame));
    m_nFramesUntilSearch = kFramesBetweenSearches;
}

std::optional<Picture> CBackgroundReplacer::FitBackground(int width, int height)
{
    if (m_fitted && m_fitted->width == width && m_fitted->height == height)
        return m_fitted;

    // On failure nothing stays cached, so the next frame tries again.
    m_fitted = m_fittedMemory.GetPicture(VIDEOFMT_I420, width, height);
    if (m_fitted && !m_background)
        FillBlack(*m_fitted);
    else if (m_fitted && m_scaler.Scale(*m_background, *m_fitted) != Code_Ok)
        m_fitted.reset();
    return m_fitted;
}

// The subject's opacity, at the resolution of the chroma planes.
std::optional<Plane> CBackgroundReplacer::CutMatte(const Picture& frame)
{
    const auto rough = m_roughMatte.GetPlane(frame[kU].width, frame[kU].height, 1);
    const auto matte = m_chromaMatte.GetPlane(frame[kU].width, frame[kU].height);
    if (!rough || !matte)
        return std::nullopt;

    for (int y = 0; y < rough->height; ++y)
        KeyRow(*m_key, frame, y, rough->Row(y));
    // RefineRow reads one sample beyond each side, so the margin is filled after keying and before
    // the blur.
    FillMargin(*rough, 1);
    for (int y = 0; y < matte->height; ++y)
        RefineRow(rough->Row(y - 1), rough->Row(y), rough->Row(y + 1), matte->Row(y), matte->width);
    return matte;
}

} // namespace vantu::codec
