#include "meter.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numeric>
#include <utility>

namespace {

// Small pictures are kept for longer, because they are what slow machines run.
constexpr size_t kFewestSourcesKept = 120;
constexpr size_t kSourceBytesKept = 16 << 20;
constexpr vantu::VideoSize kThumbnail{80, 45};
constexpr double kIdenticalDb = 99;
// Thirty seconds of pictures: the view's pictures wait no longer than that for the reference, nor the reference's for
// the view, so that a stalled side cannot make the meter grow without end.
constexpr size_t kMostAwaited = 900;
// Before the pictures that the view may still show, only to say what a corrupt picture was like.
constexpr size_t kHistoryKept = 30;
// Once the sender has stopped, the reference still plays what it holds: a busy machine may pause it for seconds.
constexpr std::chrono::seconds kReferenceQuiet{5};
// Half a second of both views' pictures: a meter's thread that falls further behind holds up the engine's deliveries.
constexpr size_t kMostDeliveriesWaiting = 30;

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

void Corruption::Print() const
{
    std::printf("corrupt: %s at %.1f s, nearest reference picture %u at %.1f dB\n", stream.c_str(), ulAtMs / 1000.0,
                ulNearestReference, dPsnr);
}

void Shortfall::Print() const
{
    std::printf("unjudged: the reference was never shown %u of the pictures of %s sent after %.1f s\n", ulMissed,
                stream.c_str(), ulAfterMs / 1000.0);
}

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
    ulUnjudged += other.ulUnjudged;
    ulInFlight += other.ulInFlight;
    ulReferenceMissed += other.ulReferenceMissed;
    corruptions.insert(corruptions.end(), other.corruptions.begin(), other.corruptions.end());
    shortfalls.insert(shortfalls.end(), other.shortfalls.begin(), other.shortfalls.end());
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
    std::printf("sent=%u shown=%u corrupt=%u unjudged=%u psnr=%.1f latency_ms=%u", ulSent, ulShown, ulCorrupt,
                ulUnjudged, ulShown == 0 ? 0 : dPsnrSum / ulShown, ulMedianMs);
}

bool Measurements::WentWell() const
{
    for (const Shortfall& shortfall : shortfalls)
        shortfall.Print();
    if (ulUnjudged > ulInFlight)
        std::printf("unjudged pictures: %u, of which %u were still on their way at the end\n", ulUnjudged, ulInFlight);
    return ulShown != 0 && ulCorrupt == 0 && ulReferenceMissed == 0 && ulUnjudged <= ulInFlight;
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

CMeter::CMeter(std::string stream) : CMeter(std::move(stream), timeGetTime) {}

CMeter::CMeter(std::string stream, Clock now) : m_stream(std::move(stream)), m_now(std::move(now)) {}

CMeter::~CMeter()
{
    {
        const std::lock_guard lock(m_deliveryMutex);
        m_bStopping = true;
    }
    m_deliveriesChanged.notify_all();
    m_judge.join();
}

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
    pSource->ulNumber = ++m_ulSourcesSeen;
    m_sources.push_front(std::move(pSource));
    if (!m_ulStartMs)
        m_ulStartMs = ulNow;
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

void CMeter::OnShown(const PictureBytes& picture, SentCount sent)
{
    Deliver(false, picture, std::move(sent));
}

void CMeter::OnReference(const PictureBytes& picture, SentCount sent)
{
    Deliver(true, picture, std::move(sent));
}

void CMeter::Deliver(bool bReference, const PictureBytes& picture, SentCount sent)
{
    Delivery delivery{bReference, {}, m_now(), std::move(sent)};
    {
        const std::lock_guard lock(m_deliveryMutex);
        if (!m_spareBlocks.empty()) {
            delivery.picture = std::move(m_spareBlocks.back());
            m_spareBlocks.pop_back();
        }
    }
    delivery.picture.Read(picture);
    std::unique_lock lock(m_deliveryMutex);
    m_deliveriesChanged.wait(lock, [this] { return m_deliveries.size() < kMostDeliveriesWaiting; });
    if (m_bConcluded)
        return m_spareBlocks.push_back(std::move(delivery.picture));
    m_deliveries.push_back(std::move(delivery));
    ++m_ullDelivered;
    m_deliveriesChanged.notify_all();
}

// The meter's thread. It reads the sender's count under none of the meter's locks.
void CMeter::JudgeDeliveries()
{
    std::unique_lock lock(m_deliveryMutex);
    for (;;) {
        m_deliveriesChanged.wait(lock, [this] { return m_bStopping || !m_deliveries.empty(); });
        if (m_bStopping)
            return;
        Delivery delivery = std::move(m_deliveries.front());
        m_deliveries.pop_front();
        lock.unlock();
        const uint32_t ulSent = delivery.sent();
        if (delivery.bReference)
            JudgeReference(delivery.picture, delivery.ulTimeMs, ulSent);
        else
            JudgeShown(delivery.picture, delivery.ulTimeMs, ulSent);
        lock.lock();
        m_spareBlocks.push_back(std::move(delivery.picture));
        ++m_ullJudged;
        m_deliveriesChanged.notify_all();
    }
}

void CMeter::WaitUntilJudged() const
{
    std::unique_lock lock(m_deliveryMutex);
    const uint64_t ullDelivered = m_ullDelivered;
    m_deliveriesChanged.wait(lock, [&] { return m_ullJudged >= ullDelivered; });
}

void CMeter::JudgeShown(const Luma& picture, uint32_t ulTimeMs, uint32_t ulSent)
{
    Resize(picture, kThumbnail, m_shownThumbnail);
    const std::shared_ptr<const Source> pSource = FindSource(m_shownThumbnail);
    AddShown({Fingerprint(picture), ulTimeMs, ulSent, m_shownThumbnail, pSource ? pSource->ulNumber : 0});
    if (!pSource)
        return;
    const Luma* pCompared = &pSource->picture;
    if (pSource->picture.size != picture.size) {
        Resize(pSource->picture, picture.size, m_scaledSource);
        pCompared = &m_scaledSource;
    }
    const double dPsnr = Psnr(*pCompared, picture);

    const std::lock_guard lock(m_mutex);
    m_measurements.AddShown(dPsnr, ulTimeMs - pSource->ulTimeMs);
}

void CMeter::JudgeReference(const Luma& picture, uint32_t ulTimeMs, uint32_t ulSent)
{
    Seen seen{Fingerprint(picture), ulTimeMs, 0, {}};
    Resize(picture, kThumbnail, seen.thumbnail);
    if (const std::shared_ptr<const Source> pSource = FindSource(seen.thumbnail))
        seen.ulSource = pSource->ulNumber;
    AddReference(std::move(seen), ulSent);
}

void CMeter::AddShown(Seen seen)
{
    const std::lock_guard lock(m_mutex);
    m_awaited.push_back(std::move(seen));
    Judge();
}

void CMeter::AddReference(Seen seen, uint32_t ulSent)
{
    {
        const std::lock_guard lock(m_mutex);
        seen.ulNumber = ++m_ulReferenceShown;
        NoteLag(ulSent, seen.ulTimeMs);
        m_referenceSeen.push_back(std::move(seen));
        if (++m_nWindow > kMostAwaited) {
            --m_nWindow;
            m_bWindowCut = true;
        }
        KeepHistory();
        Judge();
        // Each picture sent is shown to the reference once, in its order: shown as many as were sent, it skipped none.
        if (m_ulReferenceShown >= ulSent)
            SettleDoubts(true);
    }
    m_referenceCame.notify_all();
}

// Under m_mutex.
void CMeter::NoteLag(uint32_t ulSent, uint32_t ulTimeMs)
{
    const uint32_t ulLag = ulSent > m_ulReferenceShown ? ulSent - m_ulReferenceShown : 0;
    while (!m_leastLags.empty() && m_leastLags.back().first >= ulLag)
        m_leastLags.pop_back();
    m_leastLags.emplace_back(ulLag, ulTimeMs);
}

// When the reference was last fewer than ulLag pictures behind the sender; at the start if never. Under m_mutex.
uint32_t CMeter::LastWithin(uint32_t ulLag) const
{
    const auto within = std::find_if(m_leastLags.rbegin(), m_leastLags.rend(),
                                     [ulLag](const auto& least) { return least.first < ulLag; });
    return within == m_leastLags.rend() ? 0 : within->second - m_ulStartMs.value_or(within->second);
}

void CMeter::WaitForReference(uint32_t ulSent)
{
    std::unique_lock lock(m_mutex);
    while (m_ulReferenceShown < ulSent) {
        const uint32_t ulBefore = m_ulReferenceShown;
        if (!m_referenceCame.wait_for(lock, kReferenceQuiet, [&] { return m_ulReferenceShown != ulBefore; }))
            return;
    }
}

void CMeter::Conclude(uint32_t ulSent)
{
    {
        const std::lock_guard lock(m_deliveryMutex);
        m_bConcluded = true;
    }
    WaitUntilJudged();
    const std::lock_guard lock(m_mutex);
    Judge();
    for (; !m_awaited.empty(); m_awaited.pop_front()) {
        CountUnmatched(false);
        ++m_measurements.ulInFlight;
    }
    const bool bShownEverySent = m_ulReferenceShown >= ulSent;
    SettleDoubts(bShownEverySent);
    m_measurements.ulReferenceMissed = bShownEverySent ? 0 : ulSent - m_ulReferenceShown;
    if (!bShownEverySent)
        m_measurements.shortfalls.push_back(
            {m_stream, m_measurements.ulReferenceMissed, LastWithin(ulSent - m_ulReferenceShown)});
}

// The reference is shown every picture of the stream in its order, and the view some of them in the same order: a
// picture shown is sound when the reference has been shown it since the last sound one. Under m_mutex.
void CMeter::Judge()
{
    while (!m_awaited.empty()) {
        const Seen& oldest = m_awaited.front();
        const auto found = FindInWindow(oldest.ullFingerprint);
        if (found != m_referenceSeen.end())
            Match(found);
        else if (m_ulReferenceShown >= oldest.ulNumber)
            CountUnmatched(!m_bWindowCut);
        else if (m_awaited.size() > kMostAwaited)
            CountUnmatched(false);
        else
            break;
        m_awaited.pop_front();
    }
}

CMeter::SeenList::iterator CMeter::FindInWindow(uint64_t ullFingerprint)
{
    return std::find_if(m_referenceSeen.end() - static_cast<ptrdiff_t>(m_nWindow), m_referenceSeen.end(),
                        [ullFingerprint](const Seen& seen) { return seen.ullFingerprint == ullFingerprint; });
}

// The view's next picture comes after this one in the stream.
void CMeter::Match(SeenList::iterator found)
{
    m_nWindow = static_cast<size_t>(m_referenceSeen.end() - found - 1);
    m_bWindowCut = false;
    KeepHistory();
}

// The oldest picture awaited is not the reference's: it is corrupt when that is certain, unjudged when it cannot be,
// and in doubt while the reference may have skipped it.
void CMeter::CountUnmatched(bool bCertain)
{
    if (!bCertain) {
        ++m_measurements.ulUnjudged;
        return;
    }
    const Seen& shown = m_awaited.front();
    if (!MaySkipByReference(shown)) {
        ++m_measurements.ulCorrupt;
        m_measurements.corruptions.push_back(Describe(shown));
        return;
    }
    m_doubts.push_back(Describe(shown));
    if (m_doubts.size() > kMostAwaited) {
        m_doubts.pop_front();
        ++m_measurements.ulUnjudged;
    }
}

// Said now, while the reference's pictures around it are still kept. Under m_mutex.
Corruption CMeter::Describe(const Seen& shown) const
{
    const auto nearest = std::ranges::max_element(
        m_referenceSeen, {}, [&](const Seen& reference) { return Psnr(reference.thumbnail, shown.thumbnail); });
    Corruption corruption{m_stream, shown.ulTimeMs - m_ulStartMs.value_or(shown.ulTimeMs), 0, 0};
    if (nearest != m_referenceSeen.end()) {
        corruption.ulNearestReference = nearest->ulNumber;
        corruption.dPsnr = Psnr(nearest->thumbnail, shown.thumbnail);
    }
    return corruption;
}

// Once it is known whether the reference skipped pictures, those in doubt are corrupt, or else unjudged. Under m_mutex.
void CMeter::SettleDoubts(bool bCorrupt)
{
    if (!bCorrupt) {
        m_measurements.ulUnjudged += static_cast<uint32_t>(m_doubts.size());
        m_doubts.clear();
        return;
    }
    m_measurements.ulCorrupt += static_cast<uint32_t>(m_doubts.size());
    std::ranges::move(m_doubts, std::back_inserter(m_measurements.corruptions));
    m_doubts.clear();
}

// A channel that falls behind skips pictures, and the reference's may skip one that the view shows: the view's picture
// is then most like a source picture that came between two of the reference's since the last picture that both showed,
// and like none of those that the reference was shown. A source picture there may also be one that the sender never
// sent, and a wrong picture made of the two around it is most like it too. A wrong picture is otherwise most like one
// that the reference was shown, or an older one. Under m_mutex.
bool CMeter::MaySkipByReference(const Seen& shown) const
{
    const auto window = m_referenceSeen.end() - static_cast<ptrdiff_t>(m_nWindow);
    const uint32_t ulAfter = window == m_referenceSeen.begin() ? 0 : std::prev(window)->ulSource;
    uint32_t ulBefore = 0;
    for (auto it = window; it != m_referenceSeen.end(); ++it) {
        if (it->ulSource == shown.ulSource)
            return false;
        ulBefore = std::max(ulBefore, it->ulSource);
    }
    return shown.ulSource > ulAfter && shown.ulSource < ulBefore;
}

void CMeter::KeepHistory()
{
    while (m_referenceSeen.size() > m_nWindow + kHistoryKept)
        m_referenceSeen.pop_front();
}

Measurements CMeter::Read() const
{
    WaitUntilJudged();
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
