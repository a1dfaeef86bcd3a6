#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <span>
#include <thread>
#include <vector>

// Stands where a real host has its sockets. The engine calls its sink with locks held, so whatever is sent is copied,
// and arrives later on the network's own thread. Like a socket's buffer, the network holds only so much for a receiver
// that has stopped reading: beyond that, whatever is sent is lost.
class CNetwork
{
public:
    using Bytes = std::span<const uint8_t>;
    using Receiver = std::function<void(const uint8_t* pData, uint32_t ulLen)>;

    static constexpr uint32_t kDelayMs = 10;
    static constexpr size_t kBufferBytes = 4 << 20;

    CNetwork(double dLossPercent, uint32_t ulBandwidth);
    ~CNetwork() { Close(); }

    // Media: may be lost, and queues behind the other packets of its SSRC when the bandwidth is short.
    void SendLossy(uint32_t ulSSRC, Bytes packet, Receiver receiver);
    // Reports and requests: only delayed.
    void SendReliably(Bytes message, Receiver receiver);
    void Change(double dLossPercent, uint32_t ulBandwidth);
    // Nothing arrives from now on.
    void Close();

    // What a real host would measure, and tell its senders. For the thread that calls Change.
    uint32_t Bandwidth() const { return m_ulBandwidth; }
    uint16_t LossInThousandths() const { return static_cast<uint16_t>(m_loss.p() * 1000); }

private:
    using Clock = std::chrono::steady_clock;

    struct Arrival
    {
        std::vector<uint8_t> bytes;
        Receiver receiver;
    };

    void Schedule(Clock::time_point sent, Bytes bytes, Receiver receiver);
    void Deliver();

    std::mutex m_mutex;
    uint32_t m_ulBandwidth;
    std::condition_variable m_changed;
    std::mt19937 m_random;
    std::bernoulli_distribution m_loss;
    std::map<uint32_t, Clock::time_point> m_busyUntil;
    std::multimap<Clock::time_point, Arrival> m_inFlight;
    size_t m_inFlightBytes = 0;
    bool m_bClosed = false;
    std::thread m_thread{&CNetwork::Deliver, this};
};
