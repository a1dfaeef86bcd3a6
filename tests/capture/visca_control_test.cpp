/*
 * Tests the VISCA control without a port, over a line that lives in memory. Each transmission is
 * recorded in Peer and its reply queued at once, and the control then fetches that reply byte by
 * byte. Tests compare the recorded bytes, or plant a wrong reply for one request through
 * oddReplies. The controller tests add a second thread that sends through the same line, so they
 * release the controller before they look at the results.
 */
#include "capture/control/visca_control.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>

#include "capture/control/ptzf_controllor.h"
#include "capture/visca_camera.h"
#include "support/engine_fixture.h"

namespace vantu {
namespace {

using Bytes = std::vector<uint8_t>;

// Has no lock, so that the thread sanitizer sees exchanges that overlap.
struct Peer
{
    std::vector<Bytes> requests;
    // The number counts from zero, so 0 replaces the reply to the first request.
    std::map<size_t, Bytes> oddReplies; // by the number of the request
    std::deque<uint8_t> unread;
};

class CFakeLine final : public ISerialLine
{
public:
    explicit CFakeLine(Peer& peer) : m_peer(peer) {}

    bool Create(uint32_t) override { return true; }
    void Purge() override { m_peer.unread.clear(); }

    std::optional<size_t> TransmitData(std::span<const uint8_t> data) override
    {
        // Looked up before the request is stored, while the size of the list is still this
        // request's own number.
        const auto odd = m_peer.oddReplies.find(m_peer.requests.size());
        const Bytes& request = m_peer.requests.emplace_back(data.begin(), data.end());
        std::ranges::copy(odd != m_peer.oddReplies.end() ? odd->second : ViscaReplyTo(request),
                          std::back_inserter(m_peer.unread));
        return data.size();
    }

    std::optional<size_t> ReceiveData(std::span<uint8_t> buffer) override
    {
        // An empty queue reads as a silent line, which is how a missing reply looks to the
        // control.
        if (m_peer.unread.empty())
            return 0;
        buffer[0] = m_peer.unread.front();
        m_peer.unread.pop_front();
        // Hands over a single byte even if the buffer has room for more, so the control has to
        // assemble replies itself.
        return 1;
    }

private:
    Peer& m_peer;
};

class ViscaTest : public EngineTest
{
protected:
    // The line goes to the control, but it refers to m_peer, so what a test sends stays visible
    // here.
    KvResult Open() { return CVISCAControl::CreateInstance(std::make_unique<CFakeLine>(m_peer), 1, m_pCamera.Put()); }
    KvResult Set(uint32_t ulProperty, int32_t lValue)
    {
        return Query<IVideoCameraPTZF>(m_pCamera)->VideoCameraPTZFSet(ulProperty, lValue);
    }

    // Declared before m_pCamera and thus destroyed after it, because the camera's line holds a
    // reference to it.
    Peer m_peer;
    RefPtr<IKvUnknown> m_pCamera;
};

TEST_F(ViscaTest, SetsTheChainUpAndAsksWhoIsThere)
{
    ASSERT_EQ(Open(), kOk);
    EXPECT_EQ(m_peer.requests, (std::vector<Bytes>{{0x88, 0x30, 0x01, 0xFF},
                                                   {0x88, 0x01, 0x00, 0x01, 0xFF},
                                                   {0x81, 0x09, 0x00, 0x02, 0xFF},
                                                   {0x81, 0x09, 0x04, 0x38, 0xFF},
                                                   {0x81, 0x09, 0x04, 0x3F, 0xFF}}));
    // These are the reply's bytes in order: 00 01, 04 0D, 01 23 and 02.
    EXPECT_TRUE(m_log.Has("VenderID=0001 ModelID=040d ROM revision=0123 Maximum socket=2"));
    EXPECT_TRUE(m_log.Has("Auto Focus On."));

    // Each case spoils the reply to one request. The first two requests are essential, though the
    // second accepts a plain completion; an error or a changed echo fails it. A missing or empty
    // answer to the third, the version inquiry, is tolerated.
    const std::tuple<size_t, Bytes, KvResult> cases[] = {
        {0, {}, kFailed},
        {0, {0x90, 0x50, 0xFF}, kFailed},
        {1, {0x90, 0x50, 0xFF}, kOk},
        {1, {0x90, 0x60, 0x02, 0xFF}, kFailed},
        {1, {0x88, 0x01, 0x00, 0x02, 0xFF}, kFailed},
        {2, {}, kOk},
        {2, {0xFF}, kOk},
    };
    for (const auto& [request, reply, result] : cases) {
        // Clearing the requests makes the numbering start at 0 again for the next Open.
        m_peer = {{}, {{request, reply}}, {}};
        EXPECT_EQ(Open(), result) << request << testing::PrintToString(reply);
    }
}

TEST_F(ViscaTest, SendsTheProtocolsCommands)
{
    ASSERT_EQ(Open(), kOk);
    const auto drive = [](uint8_t ucPan, uint8_t ucTilt) {
        return Bytes{0x81, 1, 6, 1, 0x0C, 0x0A, ucPan, ucTilt, 0xFF};
    };
    const auto lens = [](uint8_t ucWhich, uint8_t ucHow) { return Bytes{0x81, 1, 4, ucWhich, ucHow, 0xFF}; };
    // Only the sign of a value counts: -4 on property 5 sends what -1 would. Properties 7 and 8
    // number their directions the opposite way, so +1 sends 2 for the one and 3 for the other.
    const std::tuple<uint32_t, int32_t, Bytes> cases[] = {
        {5, 1, drive(2, 3)}, {5, -4, drive(1, 3)}, {6, 1, drive(3, 1)}, {6, -1, drive(3, 2)},
        {6, 0, drive(3, 3)}, {7, 1, lens(7, 2)},   {7, -1, lens(7, 3)}, {7, 0, lens(7, 0)},
        {8, 1, lens(8, 3)},  {8, -1, lens(8, 2)},  {8, 0, lens(8, 0)}};
    for (const auto& [ulProperty, lValue, command] : cases) {
        EXPECT_EQ(Set(ulProperty, lValue), kOk);
        EXPECT_EQ(m_peer.requests.back(), command);
    }

    // With the list cleared, the final comparison also proves that the three refused calls sent
    // nothing.
    m_peer.requests.clear();
    const auto pPresets = Query<IPTZFFeaturePreset>(m_pCamera);
    EXPECT_EQ(pPresets->SetPreset(0), kOk);
    EXPECT_EQ(pPresets->GotoPreset(5), kOk);
    // Presets run from 0 to 5, so 6 is the first one refused.
    EXPECT_EQ(pPresets->GotoPreset(6), kFailed);
    EXPECT_EQ(Set(kPTZFZoom, 1), kFailed);
    EXPECT_EQ(Set(9, 1), kInvalidArgument);
    EXPECT_EQ(m_peer.requests, (std::vector<Bytes>{{0x81, 1, 4, 0x3F, 1, 0, 0xFF}, {0x81, 1, 4, 0x3F, 2, 5, 0xFF}}));
}

TEST_F(ViscaTest, ABadReplyFailsItsCommandAndNoLaterOne)
{
    ASSERT_EQ(Open(), kOk);
    // In turn: silence, an error with a stray byte behind it, an acknowledgement without
    // completion, and twenty bytes with no terminator.
    for (const Bytes& reply :
         {Bytes{}, Bytes{0x90, 0x60, 0x02, 0xFF, 0x90}, Bytes{0x90, 0x41, 0xFF}, Bytes(20, 0x11)}) {
        // The current size is the number of the next request, so only the first Set gets the bad
        // reply. The second one must not trip over bytes left from it.
        m_peer.oddReplies = {{m_peer.requests.size(), reply}};
        EXPECT_EQ(Set(kPTZFZoomRelative, 1), kFailed);
        EXPECT_EQ(Set(kPTZFZoomRelative, 0), kOk);
    }
}

// Pan and tilt share one drive command, so a diagonal ends as tilt alone.
TEST_F(ViscaTest, ADiagonalEndsAsTiltOnly)
{
    ASSERT_EQ(Open(), kOk);
    m_peer.requests.clear();
    RefPtr<IPTZFControllor> pController;
    ASSERT_EQ(CPTZFControllor::CreateInstance(m_pCamera.Get(), pController.Put()), kOk);
    pController->Start(1, 1, 0, 0, 100);
    ASSERT_TRUE(m_log.WaitFor("ProcessCmd(CMD_Timeout)"));
    // Ends the controller before the requests are read, as the list has no lock.
    pController.Reset();
    const Bytes panRight{0x81, 1, 6, 1, 0x0C, 0x0A, 2, 3, 0xFF};
    const Bytes tiltUp{0x81, 1, 6, 1, 0x0C, 0x0A, 3, 1, 0xFF};
    const std::vector<Bytes>& sent = m_peer.requests;
    const std::array diagonal{panRight, tiltUp};
    // The two commands must be neighbours. The second carries 3 for pan, which stops the pan that
    // the first one began.
    EXPECT_NE(std::search(sent.begin(), sent.end(), diagonal.begin(), diagonal.end()), sent.end())
        << testing::PrintToString(sent);
}

TEST_F(ViscaTest, PresetsAndMotionTakeTurns)
{
    ASSERT_EQ(Open(), kOk);
    RefPtr<IPTZFControllor> pController;
    ASSERT_EQ(CPTZFControllor::CreateInstance(m_pCamera.Get(), pController.Put()), kOk);
    pController->Start(1, 0, 1, 0, 1);
    // Presets go out from this thread for as long as the motion lasts, so the two would overlap if
    // they did not take turns.
    while (!m_log.Has("ProcessCmd(CMD_Timeout)"))
        ASSERT_EQ(Query<IPTZFFeaturePreset>(pController)->GotoPreset(1), kOk);
    pController.Reset();
    EXPECT_EQ(m_log.Errors(), "");
}

} // namespace
} // namespace vantu
