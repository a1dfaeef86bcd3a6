/*
 * Simulates a network between one sender and several routes. An RTP packet is parsed, offered to
 * each route that wants it, and then lost, queued, duplicated, held or delayed as that route says.
 * What survives waits in m_inFlight until Advance moves the clock past its due time and runs its
 * handler. Time moves only in Advance, and m_mutex guards the state but is released while a
 * handler runs.
 */
#include "support/relay.h"

#include <algorithm>
#include <utility>

namespace vantu::test {

namespace {

constexpr size_t kRtpHeaderSize = 12;
constexpr size_t kExtensionHeaderSize = 4;
constexpr uint32_t kMaxOvertakers = 3;
constexpr double kMaxQueueMs = 500;

enum ElementId
{
    kPriorities = 1,
    kFecClass = 2,
    kVideoLayer = 3,
    kSharingLayer = 4,
};

uint16_t Word(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

// The high half of the first byte is the count, its low half the first value; later bytes hold two
// each, high half first. The bytes 0x32 0x10 give 2, 1, 0.
std::vector<uint8_t> ReadPriorities(std::span<const uint8_t> data)
{
    std::vector<uint8_t> values;
    for (size_t nibble = 1; nibble <= data[0] >> 4u; ++nibble)
        values.push_back(nibble % 2 ? data[nibble / 2] & 0x0F : data[nibble / 2] >> 4);
    return values;
}

// Sharing as video carries both layer elements; then the first one speaks for the picture.
void ReadLayer(int nId, std::span<const uint8_t> data, bool bFirst, WirePacket::Layer& layer)
{
    const uint8_t uFlags = data[1];
    const bool bVideo = nId == kVideoLayer;
    (bVideo ? layer.uSpatialId : layer.uTemporalId) = uFlags & (bVideo ? 0x07 : 0x03);
    if (!bFirst)
        return;
    layer.uEncryptionMethod = data[0] & 0x03;
    layer.bStart = uFlags & 0x80;
    layer.bEnd = uFlags & 0x40;
    // For sharing, two bits together tell the kind of picture, and only the pattern 10 counts as
    // an IDR.
    layer.bIdr = bVideo ? (uFlags & 0x20) != 0 : (uFlags & 0x0C) == 0x08;
    layer.bBase = uFlags & (bVideo ? 0x10 : 0x20);
    layer.bSyncPoint = uFlags & (bVideo ? 0x08 : 0x10);
    layer.usPictureId = Word(data, 2);
    layer.usReferenceId = Word(data, 4);
}

void ReadElements(std::span<const uint8_t> elements, WirePacket& packet)
{
    bool bFirstLayer = true;
    // A zero byte is padding and ends the reading.
    while (!elements.empty() && elements[0] != 0) {
        const int nId = elements[0] >> 4;
        // The low four bits hold the length less one: 0x15 is element 1 with 6 bytes of data.
        const auto data = elements.subspan(1, (elements[0] & 0x0Fu) + 1);
        if (nId == kPriorities)
            packet.priorities = ReadPriorities(data);
        else if (nId == kFecClass)
            packet.bFec = true;
        else if (nId == kVideoLayer || nId == kSharingLayer)
            ReadLayer(nId, data, std::exchange(bFirstLayer, false), packet.layer);
        elements = elements.subspan(1 + data.size());
    }
}

// Trusts its input, which comes from our own senders.
WirePacket ReadPacket(std::span<const uint8_t> bytes)
{
    WirePacket packet;
    packet.bytes.assign(bytes.begin(), bytes.end());
    packet.uPayloadType = bytes[1] & 0x7F;
    packet.usSequence = Word(bytes, 2);
    packet.ulTimestamp = uint32_t{Word(bytes, 4)} << 16 | Word(bytes, 6);
    // The extension is expected straight behind the 12-byte header, with no CSRC entries between.
    // Its length, at byte 14, counts words of 4 bytes.
    if (const bool bExtended = bytes[0] & 0x10; bExtended)
        ReadElements(bytes.subspan(kRtpHeaderSize + kExtensionHeaderSize, 4u * Word(bytes, kRtpHeaderSize + 2)),
                     packet);
    return packet;
}

bool Wants(const Route& route, const WirePacket& packet)
{
    if (route.spatialId && packet.layer.uSpatialId != *route.spatialId)
        return false;
    // A packet that has no priority for the route's operation point is let through.
    if (route.operationPoint && *route.operationPoint < packet.priorities.size())
        return packet.priorities[*route.operationPoint] <= route.uMaxPriority;
    return true;
}

std::function<void()> Arrival(const Route::Handler& handler, std::span<const uint8_t> packet)
{
    // The bytes are copied but the handler is referred to, so the Route must stay where it is
    // until the packet arrives. The handler set at that moment is the one that runs.
    return [&handler, bytes = PacketBytes(packet.begin(), packet.end())] {
        if (handler)
            handler(bytes);
    };
}

} // namespace

// Loss since the previous call, in thousandths: 5 lost of 200 forwarded gives 25. Both marks move
// on with each call.
uint16_t Route::TakeLossReport()
{
    const uint32_t ulPackets = ulForwarded - std::exchange(m_ulReportedForwarded, ulForwarded);
    const uint32_t ulMissing = ulLost - std::exchange(m_ulReportedLost, ulLost);
    return static_cast<uint16_t>(ulPackets ? ulMissing * 1000 / ulPackets : 0);
}

Route& CRelay::AddRoute()
{
    const std::lock_guard lock(m_mutex);
    return m_routes.emplace_back();
}

KvResult CRelay::SendRtpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen)
{
    const std::lock_guard lock(m_mutex);
    WirePacket packet = ReadPacket({pData, ulLen});
    packet.ulSentMs = m_ulNowMs;
    // An FEC packet takes the layer of the packet sent just before it. This must precede Wants,
    // which filters by spatial layer.
    if (packet.bFec && !m_sent.empty())
        packet.layer = m_sent.back().layer;

    for (Route& route : m_routes) {
        if (Wants(route, packet))
            Forward(route, packet);
    }
    m_sent.push_back(std::move(packet));
    return kOk;
}

KvResult CRelay::SendRtcpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t)
{
    Broadcast(&Route::onRtcp, {pData, ulLen});
    return kOk;
}

void CRelay::SendExtensionData(std::span<const uint8_t> packet)
{
    Broadcast(&Route::onExtensionData, packet);
}

void CRelay::CarryBack(const Route& route, std::function<void()> arrive)
{
    const std::lock_guard lock(m_mutex);
    Schedule(route.ulDelayMs, 0, std::move(arrive));
}

void CRelay::Advance(uint32_t ulElapsedMs)
{
    std::unique_lock lock(m_mutex);
    m_ulNowMs += ulElapsedMs;
    while (!m_inFlight.empty() && m_inFlight.begin()->first.ulDueMs <= m_ulNowMs) {
        // Taken out before it runs, and run without the lock, because a handler may send through
        // the relay again. What it schedules for a time already reached still runs in this loop.
        // Handlers see the time at the end of the step, not their own due time.
        const auto next = m_inFlight.extract(m_inFlight.begin());
        lock.unlock();
        next.mapped()();
        lock.lock();
    }
}

uint32_t CRelay::Now() const
{
    const std::lock_guard lock(m_mutex);
    return m_ulNowMs;
}

std::vector<WirePacket> CRelay::Sent() const
{
    const std::lock_guard lock(m_mutex);
    return m_sent;
}

void CRelay::Forward(Route& route, const WirePacket& packet)
{
    ++route.ulForwarded;
    const bool bDropped = (route.drop && route.drop(packet)) || Chance(route.dLoss);
    // A dropped packet takes up no time on the link. One that finds the queue too long is counted
    // as lost too.
    const std::optional<uint32_t> queueingMs = bDropped ? std::nullopt : QueueingDelay(route, packet.bytes.size());
    if (!queueingMs) {
        ++route.ulLost;
        return;
    }

    const uint32_t ulLate = route.lateBy ? route.lateBy(packet) : 0;
    // Both copies share one queueing delay, but each draws its own reordering.
    for (int nCopies = Chance(route.dDuplication) ? 2 : 1; nCopies > 0; --nCopies) {
        const uint32_t ulOvertakers = Chance(route.dReordering) ? 1 + m_random() % kMaxOvertakers : 0;
        const uint32_t ulDelayMs = route.ulDelayMs + *queueingMs;
        if (ulLate > 0) {
            route.m_held.push_back({ulLate, ulDelayMs, Arrival(route.onRtp, packet.bytes)});
            // Skips Overtake, so a packet that is itself held does not count as overtaking others.
            continue;
        }
        Schedule(ulDelayMs, ulOvertakers, Arrival(route.onRtp, packet.bytes));
        Overtake(route);
    }
}

// A held packet goes on right behind the last of those that overtake it.
void CRelay::Overtake(Route& route)
{
    std::erase_if(route.m_held, [&](Route::HeldPacket& held) {
        if (--held.ulOvertakers > 0)
            return false;
        // The delay starts now, at the release. The overtaking packet was scheduled just before,
        // so with equal delays this one follows it.
        Schedule(held.ulDelayMs, 0, std::move(held.arrive));
        return true;
    });
}

// A rate of 0 means no limit. Otherwise 1250 bytes at 1,000,000 bits per second take 10 ms on top
// of the wait for earlier packets.
std::optional<uint32_t> CRelay::QueueingDelay(Route& route, size_t size) const
{
    if (route.ulBitsPerSecond == 0)
        return 0;
    const double dWaitMs = std::max(0.0, route.m_dBusyUntilMs - m_ulNowMs);
    // Returns before the busy time is extended, so refused packets do not lengthen the queue.
    if (dWaitMs > kMaxQueueMs)
        return std::nullopt;
    const double dDelayMs = dWaitMs + 8000.0 * static_cast<double>(size) / route.ulBitsPerSecond;
    route.m_dBusyUntilMs = m_ulNowMs + dDelayMs;
    return static_cast<uint32_t>(dDelayMs);
}

// RTCP and extension data go to every route with its delay, without loss, filtering or counting.
void CRelay::Broadcast(Route::Handler Route::*pHandler, std::span<const uint8_t> packet)
{
    const std::lock_guard lock(m_mutex);
    for (const Route& route : m_routes)
        Schedule(route.ulDelayMs, 0, Arrival(route.*pHandler, packet));
}

// Places in the order are two apart, so that an overtaken packet can land between two others.
void CRelay::Schedule(uint32_t ulDelayMs, uint32_t ulOvertakers, std::function<void()> arrive)
{
    m_ullOrder += 2;
    // With two routes a packet takes two places. One overtaker sets place 10 back by 5 to 15,
    // behind the next packet's 12 and 14 and ahead of 16.
    const uint64_t ullSetback = ulOvertakers ? 2 * ulOvertakers * m_routes.size() + 1 : 0;
    m_inFlight.emplace(Slot{m_ulNowMs + ulDelayMs, m_ullOrder + ullSetback}, std::move(arrive));
}

// The standard distributions differ between libraries; the generator itself does not.
bool CRelay::Chance(double dChance)
{
    // A chance of 0 draws no number, so a feature that is switched off does not shift the random
    // sequence for the others.
    return dChance > 0 && m_random() < dChance * std::mt19937::max();
}

} // namespace vantu::test
