#pragma once

#include "vantu/base.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace vantu::test {

// A thread of the host's that makes one call again and again, as fast as it can, until it is stopped.
class CRepeatedCall
{
public:
    explicit CRepeatedCall(std::function<KvResult()> call)
        : m_thread([this, call = std::move(call)] {
              while (!m_bStop.load()) {
                  const KvResult result = call();
                  const std::lock_guard lock(m_mutex);
                  m_results.insert(result);
                  ++m_ulCalls;
              }
          })
    {}
    ~CRepeatedCall() { (void)Stop(); }
    CRepeatedCall(const CRepeatedCall&) = delete;
    CRepeatedCall& operator=(const CRepeatedCall&) = delete;

    uint32_t Calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_ulCalls;
    }

    // Waits for the call in progress; what the calls returned, each once.
    std::set<KvResult> Stop()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
        const std::lock_guard lock(m_mutex);
        return m_results;
    }

private:
    mutable std::mutex m_mutex;
    std::set<KvResult> m_results;
    uint32_t m_ulCalls = 0;
    std::atomic<bool> m_bStop = false;
    std::thread m_thread; // last, so that it starts once the rest is made
};

} // namespace vantu::test
