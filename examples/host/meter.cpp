#include "meter.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace {

// Small pictures are kept for longer, because they are what slow machines run.
constexpr size_t kFewestSourcesKept = 120;
constexpr size_t kSourceBytesKept = 16 << 20;
constexpr vantu::VideoSize kThumbnail{80, 45};
constexpr double kCorruptBelowDb = 25;
constexpr double kIdenticalDb = 99;

// Each pixel is the mean of those that it covers; when enlarging, of the nearest.
void Resize(const Luma& from, vantu::VideoSize size, Luma& to)
{
    const auto edges = [](uint32_t i, uint32_t ulFrom, uint32_t ulTo) {
        return std::pair(i * ulFrom / ulTo, std::max(i * ulFrom / ulTo + 1, ((i + 1) * ulFrom + ulTo - 1) / ulTo));
    };
    to.size = size;
    to.pixels.resize(size_t{size.ulWidth} * size.ulHeight);
    uint8_t* pOut = to.pixels.data();
    for (uint32_t y = 0; y < size.ulHeight; ++y) {
        const auto [ulTop, ulBottom] = edges(y, from.size.ulHeight, size.ulHeight);
        for (uint32_t x = 0; x < size.ulWidth; ++x) {
            const auto [ulLeft, ulRight] = edges(x, from.size.ulWidth, size.ulWidth);
            uint32_t ulSum = 0;
            for (uint32_t ulRow = ulTop; ulRow < ulBottom; ++ulRow) {
                const uint8_t* pRow = &from.pixels[size_t{ulRow} * from.size.ulWidth];
                ulSum = std::accumulate(pRow + ulLeft, pRow + ulRight, ulSum);
            }
            const uint32_t ulCount = (ulBottom - ulTop) * (ulRight - ulLeft);
            *pOut++ = static_cast<uint8_t>((ulSum + ulCount / 2) / ulCount);
        }
    }
}

double Psnr(const Luma& a, const Luma& b)
{
    const auto square = [](int x, int y) { return (x - y) * (x - y); };
    const int64_t llError =
        std::inner_product(a.pixels.begin(), a.pixels.end(), b.pixels.begin(), int64_t{0}, std::plus(), square);
    return llError == 0
               ? kIdenticalDb
               : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.pixels.size()) / static_cast<double>(llError));
}

} // namespace

void Measurements::AddShown(double dPsnr, uint32_t ulLatencyMs)
{
    ++ulShown;
    ulCorrupt += dPsnr < kCorruptBelowDb;
    dPsnrSum += dPsnr;
    ++latencyMs[ulLatencyMs];
}

Measurements& Measurements::operator+=(const Measurements& other)
{
    ulSent += other.ulSent;
    ulShown += other.ulShown;
    ulCorrupt += other.ulCorrupt;
    dPsnrSum += other.dPsnrSum;
    for (const auto& [ulMs, ulCount] : other.latencyMs)
        latencyMs[ulMs] += ulCount;
    return *this;
}

void Measurements::Print() const
{
    uint32_t ulMedianMs = 0;
    for (uint32_t ulBelow = 0; const auto& [ulMs, ulCount] : latencyMs) {
        ulMedianMs = ulMs;
        if ((ulBelow += ulCount) > ulShown / 2)
            break;
    }
    std::printf("sent=%u shown=%u corrupt=%u psnr=%.1f latency_ms=%u", ulSent, ulShown, ulCorrupt,
                ulShown == 0 ? 0 : dPsnrSum / ulShown, ulMedianMs);
}

void Luma::Read(const PictureBytes& picture)
{
    const vantu::VideoRegion& region = picture.region;
    size = {region.ulWidth, region.ulHeight};
    pixels.resize(size_t{region.ulWidth} * region.ulHeight);
    uint8_t* pOut = pixels.data();
    for (size_t y = 0; y < region.ulHeight; ++y) {
        const size_t first = (region.ulY + y) * picture.ulPitchPixels + region.ulX;
        if (picture.layout == PictureBytes::Layout::kPlanar) {
            pOut = std::copy_n(picture.pData + first, region.ulWidth, pOut);
            continue;
        }
        const uint8_t* p = picture.pData + 4 * first;
        for (uint32_t x = 0; x < region.ulWidth; ++x, p += 4)
            *pOut++ = static_cast<uint8_t>(16 + (25 * p[0] + 129 * p[1] + 66 * p[2] + 128) / 256); // BT.601
    }
}

void CMeter::OnSource(const PictureBytes& picture)
{
    const uint32_t ulNow = timeGetTime();
    const size_t nKept =
        std::max(kFewestSourcesKept,
                 kSourceBytesKept / std::max<size_t>(1, size_t{picture.region.ulWidth} * picture.region.ulHeight));
    std::shared_ptr<Source> pSource = TakeOldest(nKept);
    if (!pSource)
        pSource = std::make_shared<Source>();
    pSource->picture.Read(picture);
    Resize(pSource->picture, kThumbnail, pSource->thumbnail);
    pSource->ulTimeMs = ulNow;
    const std::lock_guard lock(m_mutex);
    m_sources.push_front(std::move(pSource));
}

// The pictures kept outlive the many made in the meantime: giving each new one the block of the oldest, unless a
// comparison still holds it, keeps the heap from fragmenting. When pictures grew, fewer are kept.
std::shared_ptr<CMeter::Source> CMeter::TakeOldest(size_t nKept)
{
    const std::lock_guard lock(m_mutex);
    std::shared_ptr<Source> pOldest;
    while (m_sources.size() >= nKept) {
        pOldest = std::move(m_sources.back());
        m_sources.pop_back();
    }
    return pOldest && pOldest.use_count() == 1 ? pOldest : nullptr;
}

void CMeter::OnShown(const PictureBytes& picture)
{
    const uint32_t ulNow = timeGetTime();
    const std::lock_guard shownLock(m_shownMutex);
    m_shown.Read(picture);
    Resize(m_shown, kThumbnail, m_shownThumbnail);
    const std::shared_ptr<const Source> pSource = FindSource(m_shownThumbnail);
    if (!pSource)
        return;
    const Luma* pCompared = &pSource->picture;
    if (pSource->picture.size != m_shown.size) {
        Resize(pSource->picture, m_shown.size, m_scaledSource);
        pCompared = &m_scaledSource;
    }
    const double dPsnr = Psnr(*pCompared, m_shown);

    const std::lock_guard lock(m_mutex);
    m_measurements.AddShown(dPsnr, ulNow - pSource->ulTimeMs);
}

Measurements CMeter::Read() const
{
    const std::lock_guard lock(m_mutex);
    return m_measurements;
}

std::shared_ptr<const CMeter::Source> CMeter::FindSource(const Luma& thumbnail) const
{
    const std::lock_guard lock(m_mutex);
    const auto best = std::ranges::max_element(
        m_sources, {}, [&](const auto& pSource) { return Psnr(pSource->thumbnail, thumbnail); });
    return best == m_sources.end() ? nullptr : *best;
}
