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
Luma Resize(const Luma& from, vantu::VideoSize size)
{
    const auto edges = [](uint32_t i, uint32_t ulFrom, uint32_t ulTo) {
        return std::pair(i * ulFrom / ulTo, std::max(i * ulFrom / ulTo + 1, ((i + 1) * ulFrom + ulTo - 1) / ulTo));
    };
    Luma to{size, {}};
    to.pixels.reserve(size_t{size.ulWidth} * size.ulHeight);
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
            to.pixels.push_back(static_cast<uint8_t>((ulSum + ulCount / 2) / ulCount));
        }
    }
    return to;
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

Measurements& Measurements::operator+=(const Measurements& other)
{
    ulSent += other.ulSent;
    ulCorrupt += other.ulCorrupt;
    psnr.insert(psnr.end(), other.psnr.begin(), other.psnr.end());
    latencyMs.insert(latencyMs.end(), other.latencyMs.begin(), other.latencyMs.end());
    return *this;
}

void Measurements::Print() const
{
    std::vector<uint32_t> sorted = latencyMs;
    std::ranges::sort(sorted);
    const double dMeanPsnr =
        psnr.empty() ? 0 : std::reduce(psnr.begin(), psnr.end()) / static_cast<double>(psnr.size());
    std::printf("sent=%u shown=%zu corrupt=%u psnr=%.1f latency_ms=%u", ulSent, psnr.size(), ulCorrupt, dMeanPsnr,
                sorted.empty() ? 0 : sorted[sorted.size() / 2]);
}

Luma Luma::OfPlanar(const uint8_t* pData, uint32_t ulPitch, const vantu::VideoRegion& region)
{
    Luma luma{{region.ulWidth, region.ulHeight}, std::vector<uint8_t>(size_t{region.ulWidth} * region.ulHeight)};
    for (size_t y = 0; y < region.ulHeight; ++y)
        std::copy_n(pData + (region.ulY + y) * ulPitch + region.ulX, region.ulWidth, &luma.pixels[y * region.ulWidth]);
    return luma;
}

Luma Luma::OfBgra(const uint8_t* pData, uint32_t ulPitchPixels, const vantu::VideoRegion& region)
{
    Luma luma{{region.ulWidth, region.ulHeight}, {}};
    luma.pixels.reserve(size_t{region.ulWidth} * region.ulHeight);
    for (size_t y = 0; y < region.ulHeight; ++y) {
        const uint8_t* p = pData + 4 * ((region.ulY + y) * ulPitchPixels + region.ulX);
        for (uint32_t x = 0; x < region.ulWidth; ++x, p += 4)
            luma.pixels.push_back(
                static_cast<uint8_t>(16 + (25 * p[0] + 129 * p[1] + 66 * p[2] + 128) / 256)); // BT.601
    }
    return luma;
}

void CMeter::OnSource(const Luma& picture)
{
    const uint32_t ulNow = timeGetTime();
    const Luma thumbnail = Resize(picture, kThumbnail);
    const size_t nKept = std::max(kFewestSourcesKept, kSourceBytesKept / picture.pixels.size());
    const std::lock_guard lock(m_mutex);
    std::shared_ptr<Source> pSource;
    while (m_sources.size() >= nKept) {
        pSource = std::move(m_sources.back());
        m_sources.pop_back();
    }
    // The pictures kept outlive the many made in the meantime: giving each new one the block of the oldest, unless a
    // comparison still holds it, keeps the heap from fragmenting.
    if (!pSource || pSource.use_count() != 1)
        pSource = std::make_shared<Source>();
    pSource->picture.size = picture.size;
    pSource->picture.pixels.assign(picture.pixels.begin(), picture.pixels.end());
    pSource->thumbnail.size = thumbnail.size;
    pSource->thumbnail.pixels.assign(thumbnail.pixels.begin(), thumbnail.pixels.end());
    pSource->ulTimeMs = ulNow;
    m_sources.push_front(std::move(pSource));
}

void CMeter::OnShown(const Luma& picture)
{
    const uint32_t ulNow = timeGetTime();
    const std::shared_ptr<const Source> pSource = FindSource(Resize(picture, kThumbnail));
    if (!pSource)
        return;
    const bool bScaled = pSource->picture.size != picture.size;
    const double dPsnr =
        bScaled ? Psnr(Resize(pSource->picture, picture.size), picture) : Psnr(pSource->picture, picture);

    const std::lock_guard lock(m_mutex);
    m_measurements.psnr.push_back(dPsnr);
    m_measurements.latencyMs.push_back(ulNow - pSource->ulTimeMs);
    m_measurements.ulCorrupt += dPsnr < kCorruptBelowDb;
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
