#include "tov/encode/screen_watcher.h"

#include "tov/h264/parameter_sets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantu::codec {
namespace {

// A calm picture has at most one macroblock in so many changed. Only then are specks marked: in a busier one the
// noise could hide a scroll, which is found by exact comparison.
constexpr int kCalmShare = 10;
constexpr int kCalmPicturesAfterFilm = 5;
constexpr int kCutsOfFilm = 4;

// A speck is a change that is plain to see but adds up to little.
constexpr int kLeastSpeckContrast = 40;
constexpr int kMostSpeckSum = 3000;

struct Change
{
    int sum = 0;
    int peak = 0;
};

Change Measure(const Plane& a, const Plane& b)
{
    Change change;
    for (int y = 0; y < a.height; ++y) {
        const uint8_t* pA = a.Row(y);
        const uint8_t* pB = b.Row(y);
        for (int x = 0; x < a.width; ++x) {
            const int difference = std::abs(pA[x] - pB[x]);
            change.sum += difference;
            change.peak = std::max(change.peak, difference);
        }
    }
    return change;
}

bool AreEqual(const Plane& a, const Plane& b)
{
    for (int y = 0; y < a.height; ++y) {
        if (memcmp(a.Row(y), b.Row(y), a.width) != 0)
            return false;
    }
    return true;
}

Plane Crop(const Plane& plane, const tovRect& rect)
{
    return plane.Crop(rect.x, rect.y, rect.Width, rect.Height);
}

// The signs are a bent function, whose energy is spread evenly over all coefficients of a 4 x 4 transform.
void AddNoise(const Plane& block, int qp)
{
    constexpr float kAmplitudeAtQp0 = 0.22f; // a third of the quantiser step, which doubles with every six
    const int amplitude = static_cast<int>(kAmplitudeAtQp0 * std::exp2(qp / 6.0f));
    for (int y = 0; y < block.height; ++y) {
        for (int x = 0; x < block.width; ++x) {
            uint8_t& sample = block.Row(y)[x];
            const bool bUp = ((x & y) ^ (x & y) >> 1) & 1;
            sample = static_cast<uint8_t>(std::clamp(sample + (bUp ? amplitude : -amplitude), 0, UINT8_MAX));
        }
    }
}

} // namespace

Picture CScreenWatcher::Prepare(const Picture& picture, int qp)
{
    Compare(picture[kY]);
    const auto luma = m_bCalm && !m_specks.empty() ? m_marked.GetPlane(picture.width, picture.height) : std::nullopt;
    if (!luma)
        return picture;

    CopyPlane(picture[kY], *luma);
    for (const tovRect& speck : m_specks)
        AddNoise(Crop(*luma, speck), qp);
    Picture marked = picture;
    marked.planes[kY] = *luma;
    return marked;
}

void CScreenWatcher::Compare(const Plane& luma)
{
    m_specks.clear();
    m_bCalm = m_previous && m_previous->width == luma.width && m_previous->height == luma.height;
    int changesLeft = MacroblockCount(luma.width, luma.height) / kCalmShare + 1;

    for (int y = 0; y < luma.height && m_bCalm; y += kMacroblockSize) {
        const tovRect row{0, y, luma.width, std::min(kMacroblockSize, luma.height - y)};
        if (AreEqual(Crop(luma, row), Crop(*m_previous, row)))
            continue;
        for (int x = 0; x < luma.width; x += kMacroblockSize) {
            const tovRect block{x, y, std::min(kMacroblockSize, luma.width - x), row.Height};
            const Change change = Measure(Crop(luma, block), Crop(*m_previous, block));
            changesLeft -= change.sum > 0;
            if (change.peak >= kLeastSpeckContrast && change.sum <= kMostSpeckSum)
                m_specks.push_back(block);
        }
        m_bCalm = changesLeft >= 0;
    }
}

void CScreenWatcher::Commit(const Picture& picture, bool bUnaskedIdr)
{
    m_previous = m_previousMemory.GetPlane(picture.width, picture.height);
    if (m_previous)
        CopyPlane(picture[kY], *m_previous);

    m_nCalmPictures = m_bCalm ? std::min(m_nCalmPictures + 1, kCalmPicturesAfterFilm) : 0;
    m_nCutsSinceCalm = m_nCalmPictures == kCalmPicturesAfterFilm ? 0 : m_nCutsSinceCalm + bUnaskedIdr;
}

bool CScreenWatcher::SeesFilm() const
{
    return m_nCutsSinceCalm >= kCutsOfFilm;
}

} // namespace vantu::codec
