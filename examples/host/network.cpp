#include "network.h"

using namespace std::chrono_literals;

CNetwork::CNetwork(double dLossPercent, uint32_t ulBandwidth) : m_ulBandwidth(ulBandwidth), m_loss(dLossPercent / 100)
{}

void CNetwork::SendLossy(uint32_t ulSSRC, Bytes packet, Receiver receiver)
{
    constexpr auto kLongestQueue = 1s;
    const std::lock_guard lock(m_mutex);
    const Clock::time_point now = Clock::now();
    Clock::time_point& busyUntil = m_busyUntil[ulSSRC];
    if (busyUntil > now + kLongestQueue)
        return;
    busyUntil = std::max(busyUntil, now) + 1'000'000us * packet.size() * 8 / m_ulBandwidth;
    if (!m_loss(m_random))
        Schedule(busyUntil, packet, std::move(receiver));
}

void CNetwork::SendReliably(Bytes message, Receiver receiver)
{
    const std::lock_guard lock(m_mutex);
    Schedule(Clock::now(), message, std::move(receiver));
}

void CNetwork::Change(double dLossPercent, uint32_t ulBandwidth)
{
    const std::lock_guard lock(m_mutex);
    m_loss = std::bernoulli_distribution(dLossPercent / 100);
    m_ulBandwidth = ulBandwidth;
}

void CNetwork::Close()
{
    {
        const std::lock_guard lock(m_mutex);
        m_bClosed = true;
        m_changed.notify_one();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void CNetwork::Schedule(Clock::time_point sent, Bytes bytes, Receiver receiver)
{
    if (m_inFlightBytes + bytes.size() > kBufferBytes)
        return;
    m_inFlightBytes += bytes.size();
    m_inFlight.emplace(sent + kDelayMs * 1ms, Arrival{{bytes.begin(), bytes.end()}, std::move(receiver)});
    m_changed.notify_one();
}

void CNetwork::Deliver()
{
    std::unique_lock lock(m_mutex);
    while (!m_bClosed) {
        if (m_inFlight.empty()) {
            m_changed.wait(lock);
        } else if (const Clock::time_point due = m_inFlight.begin()->first; due > Clock::now()) {
            m_changed.wait_until(lock, due);
        } else {
            const auto node = m_inFlight.extract(m_inFlight.begin());
            const Arrival& arrival = node.mapped();
            m_inFlightBytes -= arrival.bytes.size();
            lock.unlock();
            arrival.receiver(arrival.bytes.data(), static_cast<uint32_t>(arrival.bytes.size()));
            lock.lock();
        }
    }
}
