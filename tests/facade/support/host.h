// What the tests' video hosts and sharing hosts have in common.
#pragma once

#include "core/os/clock.h"
#include "receive/support/cipher.h"
#include "support/loaded_engine.h"
#include "support/relay.h"
#include "support/trace_log.h"
#include "vantu/veneer.h"

#include <gtest/gtest.h>

#include <string>

#define EXPECT_OK(call) EXPECT_EQ(call, kOk)
#define ASSERT_OK(call) ASSERT_EQ(call, kOk)

namespace vantu::test {

// The facade of the real library. The test fails when anything leaked, once a derived fixture's members are gone.
class LoadedFacadeTest : public testing::Test
{
protected:
    ~LoadedFacadeTest() override { EXPECT_EQ(m_log.Leaks(), ""); }

    static CLoadedEngine& Library();

    CTraceLog m_log{Library().ConfigrateTrace};
    GVeneer& m_veneer = *static_cast<GVeneer*>(Library().GetAPISet(kApiSetVeneer));
};

// Cameras and screens are slower under emulation.
uint32_t FramesPerSecond();

// A handle as the facades' traces print it.
std::string TracedHandle(const void* handle);
// What a facade's operation traces when it refuses a handle that is not live.
std::string Refusal(const std::string& strSite, const void* handle);

// Levels of one spatial layer, at half the size and at the whole.
struct Ladder
{
    Ladder(GVeneer& veneer, VideoSize top, bool bAsVideo);

    template <class SendFacade, class Handle>
    void GiveTo(SendFacade& send, Handle hSender) const
    {
        const auto ulLevels = static_cast<uint32_t>(levels.size());
        EXPECT_OK(send.SetEncodeParamList(hSender, levels.data(), ulLevels, &controller));
        EXPECT_OK(send.UpdateLevelThresold(hSender, ulLevels - 1));
        EXPECT_OK(send.SetOperationPoints(hSender, &wanted, 1));
    }

    std::vector<EncodeParam> levels;
    EncodeControllerInfo controller{};
    OperationPoint wanted;
};

// One end of a call or a share. Whatever it has for others waits in its relay until the test's thread is in RunUntil.
class CHost
{
public:
    static constexpr uint32_t kFastLink = 4'000'000;
    static constexpr uint64_t kNtpTime = uint64_t{3'900'000'000} << 32;

    // Carries every host's packets and pumps the thread's messages until the condition holds, or patience ends.
    [[nodiscard]] static bool RunUntil(const std::function<bool()>& condition);

    const uint32_t ulSSRC;
    uint32_t ulBandwidth = kFastLink;
    // While it is set, the network loses all of this host's RTP packets.
    std::atomic<bool> bOutage = false;
    std::atomic<uint32_t> ulPicturesLost = 0;
    CRelay relay;

protected:
    explicit CHost(uint32_t ulOwnSSRC);
    virtual ~CHost();

    Route& AddRoute();
    // From a sink's operation, which must not call the engines itself.
    void Post(std::function<void()> action) { relay.CarryBack({}, std::move(action)); }
    // Runs when the host is taken down, before all that was added earlier.
    void AtEnd(std::function<void()> undo) { m_undo.push_back(std::move(undo)); }
    void TakeDown();
    virtual void ReportBandwidth() = 0;

    CTestCipher m_cipher;

private:
    void Pump();

    std::vector<std::function<void()>> m_undo;
    uint32_t m_ulPumpedMs = SystemNowMs();
    uint32_t m_ulReportedMs = m_ulPumpedMs;
};

// A value that a sink writes and the test reads.
template <class T>
class CLatest
{
public:
    void Set(T value)
    {
        const std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }

    T Get() const
    {
        const std::lock_guard lock(m_mutex);
        return m_value;
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

} // namespace vantu::test
