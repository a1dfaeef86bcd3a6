#include "meter.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <utility>

namespace {

// Small pictures are kept for longer, because they are what slow machines run.
constexpr size_t kFewestSourcesKept = 120;
constexpr size_t kSourceBytesKept = 16 << 20;
constexpr vantu::VideoSize kThumbnail{80, 45};
constexpr double kIdenticalDb = 99;
// How long a picture shown may wait for the reference to be shown it: both wait for the same play time, but their
// threads run as they are scheduled.
constexpr uint32_t kPatienceMs = 1000;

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

// FNV-1a, of 64 bits so that a corrupt picture is not taken for another by chance.
uint64_t Fingerprint(const Luma& luma)
{
    constexpr uint64_t kOffsetBasis = 0xCBF29CE484222325;
    constexpr uint64_t kPrime = 0x100000001B3;
    uint64_t ullHash = kOffsetBasis;
    const auto add = [&](uint8_t byte) { ullHash = (ullHash ^ byte) * kPrime; };
    for (const uint32_t ulSide : {luma.size.ulWidth, luma.size.ulHeight})
        for (uint32_t ulShift = 0; ulShift < 32; ulShift += 8)
            add(static_cast<uint8_t>(ulSide >> ulShift));
    std::ranges::for_each(luma.pixels, add);
    return ullHash;
}

} // namespace

void Measurements::AddShown(double dPsnr, uint32_t ulLatencyMs)
{
    ++ulShown;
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

CMeter::CMeter() : CMeter(timeGetTime) {}

CMeter::CMeter(Clock now) : m_now(std::move(now)) {}

void CMeter::OnSource(const PictureBytes& picture)
{
    const uint32_t ulNow = m_now();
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
    const uint32_t ulNow = m_now();
    const std::lock_guard shownLock(m_shownMutex);
    m_shown.Read(picture);
    Add(m_unjudged, m_shown, ulNow);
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

void CMeter::OnReference(const PictureBytes& picture)
{
    const uint32_t ulNow = m_now();
    const std::lock_guard referenceLock(m_referenceMutex);
    m_reference.Read(picture);
    Add(m_referenceShown, m_reference, ulNow);
}

// Under the lock of the block that holds the picture.
void CMeter::Add(std::deque<Seen>& seen, const Luma& picture, uint32_t ulNowMs)
{
    const Seen entry{Fingerprint(picture), ulNowMs};
    const std::lock_guard lock(m_mutex);
    seen.push_back(entry);
    Judge(ulNowMs, kPatienceMs);
}

void CMeter::Conclude()
{
    const std::lock_guard lock(m_mutex);
    Judge(m_now(), 0);
}

// The reference is shown every picture of the stream in its order, and the view some of them in the same order: a
// picture shown is sound when the reference has been shown it since the last sound one. Under m_mutex.
void CMeter::Judge(uint32_t ulNowMs, uint32_t ulPatienceMs)
{
    while (!m_unjudged.empty()) {
        const Seen& oldest = m_unjudged.front();
        const auto found = std::ranges::find(m_referenceShown, oldest.ullFingerprint, &Seen::ullFingerprint);
        if (found != m_referenceShown.end())
            m_referenceShown.erase(m_referenceShown.begin(), found + 1);
        else if (ulNowMs - oldest.ulTimeMs >= ulPatienceMs)
            ++m_measurements.ulCorrupt;
        else
            break;
        m_unjudged.pop_front();
    }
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
