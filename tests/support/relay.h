// A conference server and a bad network between one sender and its receivers. It knows only the bytes on the wire, so
// it serves channels, facades and room systems alike, and it has no clock or thread: packets arrive inside Advance.
// The same seed and the same packets give the same run.
#pragma once

#include "vantu/session.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <vector>

namespace vantu::test {

using PacketBytes = std::vector<uint8_t>;

// What a server can read of an RTP packet. An FEC packet has the layer fields of the picture that it protects.
struct WirePacket
{
    PacketBytes bytes;
    uint32_t ulSentMs = 0;
    uint8_t uPayloadType = 0;
    uint16_t usSequence = 0;
    uint32_t ulTimestamp = 0;
    bool bFec = false;
    std::vector<uint8_t> priorities; // for each operation point or receiver class

    struct Layer
    {
        uint8_t uEncryptionMethod = 0;
        bool bStart = false;
        bool bEnd = false;
        bool bIdr = false;
        bool bBase = false;
        bool bSyncPoint = false;
        uint8_t uSpatialId = 0;
        uint8_t uTemporalId = 0; // only shared screens name it
        uint16_t usPictureId = 0;
        uint16_t usReferenceId = 0;
    } layer;

    bool StartsPicture() const { return !bFec && layer.bStart; }
};

// The way to one receiver. Change it between calls of Advance, while the sender is idle.
struct Route
{
    static constexpr uint8_t kNotNeeded = 15;
    using Handler = std::function<void(std::span<const uint8_t>)>;

    // The server's choice: one spatial layer, or what an operation point needs up to a priority.
    std::optional<uint8_t> spatialId;
    std::optional<size_t> operationPoint;
    uint8_t uMaxPriority = kNotNeeded - 1;

    // The network. Chances are 0 to 1 and strike RTP only; a reordered packet is overtaken by up to three of those
    // that were sent with it.
    std::function<bool(const WirePacket&)> drop;
    double dLoss = 0;
    double dDuplication = 0;
    double dReordering = 0;
    uint32_t ulDelayMs = 0;       // each way
    uint32_t ulBitsPerSecond = 0; // 0 for no limit; what would queue for over half a second is lost
    // Exactly how many of the RTP packets forwarded after it overtake a packet, where a chance is too coarse.
    std::function<uint32_t(const WirePacket&)> lateBy;

    Handler onRtp;
    Handler onRtcp;
    Handler onExtensionData;

    // RTP packets that the server forwarded, and those of them that the network lost.
    uint32_t ulForwarded = 0;
    uint32_t ulLost = 0;

    // What a host would report to the sender: the loss in thousandths since the last call.
    uint16_t TakeLossReport();

private:
    friend class CRelay;
    uint32_t m_ulReportedForwarded = 0;
    uint32_t m_ulReportedLost = 0;
    double m_dBusyUntilMs = 0;

    struct HeldPacket
    {
        uint32_t ulOvertakers;
        uint32_t ulDelayMs;
        std::function<void()> arrive;
    };
    std::vector<HeldPacket> m_held; // until enough others have overtaken them
};

class CRelay final : public IRtpTransport
{
public:
    explicit CRelay(uint32_t ulSeed = 1) : m_random(ulSeed) {}

    Route& AddRoute();

    // From the sender, on any thread.
    KvResult SendRtpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen) override;
    KvResult SendRtcpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t) override;
    void SendExtensionData(std::span<const uint8_t> packet);

    // From a receiver, on any thread: hands a recovery request or a report to the sender after the route's delay.
    void CarryBack(const Route& route, std::function<void()> arrive);

    // Lets time pass, then delivers all that is due, on the calling thread.
    void Advance(uint32_t ulElapsedMs);

    // Changes a route while the sender may be sending.
    template <class Change>
    void Alter(Route& route, Change change)
    {
        const std::lock_guard lock(m_mutex);
        change(route);
    }

    // Milliseconds since the relay was made.
    uint32_t Now() const;

    // Every RTP packet that the sender has sent.
    std::vector<WirePacket> Sent() const;

private:
    struct Slot
    {
        uint32_t ulDueMs;
        uint64_t ullOrder;
        auto operator<=>(const Slot&) const = default;
    };

    void Forward(Route& route, const WirePacket& packet);
    void Overtake(Route& route);
    std::optional<uint32_t> QueueingDelay(Route& route, size_t size) const;
    void Broadcast(Route::Handler Route::*pHandler, std::span<const uint8_t> packet);
    void Schedule(uint32_t ulDelayMs, uint32_t ulOvertakers, std::function<void()> arrive);
    bool Chance(double dChance);

    mutable std::mutex m_mutex;
    std::mt19937 m_random;
    uint32_t m_ulNowMs = 0;
    uint64_t m_ullOrder = 0;
    std::deque<Route> m_routes;
    std::vector<WirePacket> m_sent;
    std::multimap<Slot, std::function<void()>> m_inFlight;
};

} // namespace vantu::test
