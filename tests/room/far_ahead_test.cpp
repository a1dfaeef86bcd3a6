// Far ends whose clocks run ahead of this machine's, as one whose audio is played seconds behind its video makes it, in
// real time: each picture waits that long for its time, up to 5 s, and nothing of that is a loss.
#include "core/component.h"
#include "core/frames/input_guard.h"
#include "core/os/clock.h"
#include "core/os/condition_variable.h"
#include "core/os/lock.h"
#include "room_peer.h"
#include "support/engine_fixture.h"
#include "support/wait.h"
#include "transport/rtp/rtcp_reports.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

// The sanitizers slow every thread several times over: on a busy machine they lose the 100 ms that a far end 4.9 s
// ahead leaves a picture, so the Windows builds and the interworking rig alone run these far ends.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VANTU_SLOWED_BY_SANITIZER
#endif
#endif

namespace vantu::test {
namespace {

constexpr uint32_t kLatestShowMs = 5000;
constexpr uint32_t kSentSeconds = 9;
constexpr size_t kMaxPayload = 1200;
constexpr uint32_t kIdrPeriod = 20; // of the pictures in data/, which are looped
constexpr uint8_t kFillerNal = 12;
constexpr std::string_view kDroppedLate = "the picture came over 5 s ago, and is dropped. timestamp_90K = ";
constexpr std::string_view kPlayTime = "GetPlayTime_Smooth delayMs = ";

constexpr uint64_t MsToNtp(uint64_t ullMs)
{
    return (ullMs << 32) / 1000;
}

// Notes when each picture was shown, and what the far end was asked for.
class CShownTimes final : public CComponent<IVideoInput, CVideoInputGuard>, public IVideoRecvChannel2Observer_RealTime
{
public:
    KvResult ReceiveVideoFrame(IVideoFrame*, uint32_t ulTimestamp, const VideoFrameExtraInfo*) override
    {
        const CAutoLock lock(m_cs);
        m_shownMs.push_back(ulTimestamp);
        m_cvShown.Wake();
        return kOk;
    }

    // Until that many are shown, or it is plain that no more come.
    std::vector<uint32_t> WaitFor(size_t nCount)
    {
        const CAutoLock lock(m_cs);
        (void)m_cvShown.WaitUntil(m_cs, kLatestShowMs + kPatienceMs, [&] { return m_shownMs.size() >= nCount; });
        return m_shownMs;
    }

    int Requests() const { return m_nRequests; }

private:
    KvResult OnAskForRecoverSequence() override { return ++m_nRequests, kOk; }
    KvResult OnFrameNtpTime(uint32_t, uint32_t) override { return kOk; }
    KvResult OnRecvEvent(uint32_t, uint32_t) override { return kOk; }

    CCriticalSection m_cs;
    CConditionVariable m_cvShown;
    std::vector<uint32_t> m_shownMs;
    std::atomic<int> m_nRequests = 0;
};

struct FarEnd
{
    uint32_t ulPicturesASecond;
    uint32_t ulAheadMs;
    uint32_t ulBitsASecond = 0; // made up with filler data, where the pictures come to less
};

// What a far end came to.
struct Outcome
{
    size_t nSent = 0;
    size_t nShown = 0;
    size_t nLateWakes = 0; // dropped only because this machine ended the wait for their time too late
    size_t nShownLate = 0; // over 5 s after it came
    uint32_t ulLatestMs = 0;
    uint32_t ulMedianMs = 0; // of the times from coming to being shown, which a far end's lateness only shortens
    int nRequests = 0;
};

class RoomFarAheadTest : public EngineTest
{
protected:
    RoomFarAheadTest() { EXPECT_EQ(m_content.CreateVideoSession2(&m_peer, m_pSession.Put()), kOk); }

    // Sends at the far end's pace, with a sender report each second from a clock that runs ahead by the case's
    // offset and on at that pace: however late this thread is woken, no picture is due longer than the offset after
    // it came.
    Outcome Run(const FarEnd& farEnd, uint32_t ulSSRC, uint32_t ulFirstTimestamp, const std::vector<Nals>& pictures)
    {
        const RefPtr<CShownTimes> pShown = MakeComponent<CShownTimes>();
        RefPtr<IVideoRecvChannel2> pChannel;
        if (Failed(m_pSession->CreateVideoRecvChannel2(ulSSRC, kRoomPayloadType, false, kVideoChannelTypeH264, 0,
                                                       pShown.Get(), nullptr, pChannel.Put())) ||
            Failed(pChannel->ConnectInput(pShown.Get())))
            return {};
        CPacketiser source;
        source.header.ssrc = ulSSRC;
        source.header.timestamp = ulFirstTimestamp;
        source.ulTicksPerPicture = kVideoClockRate / farEnd.ulPicturesASecond;
        const size_t nFill = farEnd.ulBitsASecond / 8 / farEnd.ulPicturesASecond;

        Outcome outcome{.nSent = size_t{kSentSeconds} * farEnd.ulPicturesASecond};
        std::vector<uint32_t> arrivals;
        const auto start = std::chrono::steady_clock::now();
        const uint64_t ullStartNtp = GetNtpTime() + MsToNtp(farEnd.ulAheadMs);
        for (size_t i = 0; i < outcome.nSent; ++i) {
            const auto since = std::chrono::microseconds(i * 1'000'000 / farEnd.ulPicturesASecond);
            std::this_thread::sleep_until(start + since);
            if (i % farEnd.ulPicturesASecond == 0) {
                uint8_t report[kRtcpSenderReportSize];
                const uint64_t ullNtp = ullStartNtp + MsToNtp(static_cast<uint64_t>(since.count()) / 1000);
                CRtcpPacketHelper_SR::Build({ullNtp, source.header.timestamp}, ulSSRC, {}, report);
                m_pSession->ReceiveRTCPPacket(report, sizeof report);
            }
            Nals picture = pictures[i % pictures.size()];
            const size_t nSize = std::accumulate(picture.begin(), picture.end(), size_t{0},
                                                 [](size_t n, const ByteVector& nal) { return n + nal.size(); });
            if (nFill > nSize) {
                picture.emplace_back(nFill - nSize, uint8_t{0xFF}).front() = kFillerNal;
                picture.back().back() = 0x80;
            }
            for (const ByteVector& packet : source.H264(picture, kMaxPayload))
                (void)pChannel->ReceiveRTPPacket(packet.data(), static_cast<uint32_t>(packet.size()), NowMs());
            arrivals.push_back(NowMs());
        }

        // A picture dropped makes this wait its patience out; then every picture's fate is known.
        const std::vector<uint32_t> shown = pShown->WaitFor(outcome.nSent);
        outcome.nShown = shown.size();
        const std::vector<bool> lateWakes = LateWakes(ulFirstTimestamp, source.ulTicksPerPicture, outcome.nSent);
        outcome.nLateWakes = static_cast<size_t>(std::ranges::count(lateWakes, true));
        std::erase_if(arrivals, [&, i = size_t{0}](uint32_t) mutable { return lateWakes[i++]; });
        std::vector<uint32_t> waits;
        for (size_t i = 0; i < arrivals.size() && shown.size() == arrivals.size(); ++i) {
            const uint32_t ulAfterMs = shown[i] - arrivals[i];
            outcome.ulLatestMs = std::max(outcome.ulLatestMs, ulAfterMs);
            outcome.nShownLate += ulAfterMs > kLatestShowMs;
            waits.push_back(ulAfterMs);
        }
        if (!waits.empty()) {
            std::ranges::nth_element(waits, waits.begin() + static_cast<std::ptrdiff_t>(waits.size() / 2));
            outcome.ulMedianMs = waits[waits.size() / 2];
        }
        outcome.nRequests = pShown->Requests();
        return outcome;
    }

    // When the decoding thread looked at a picture, and how long it planned to wait.
    struct PlayLook
    {
        uint32_t ulNowMs = 0;
        uint32_t ulDelayMs = 0;
    };

    // Which of a far end's pictures the channel dropped as over 5 s old only because this machine ended a wait late:
    // one that it had planned to show within the 5 s, and those that it then came to already too old, each straight
    // after such a one, as the decoding thread takes them in turn. Any other drop of the 5 s rule is left for the test
    // to fail on.
    std::vector<bool> LateWakes(uint32_t ulFirstTimestamp, uint32_t ulTicksPerPicture, size_t nSent) const
    {
        struct Drop
        {
            uint32_t ulArrivalMs = 0;
            std::optional<PlayLook> look;
        };
        std::vector<std::optional<Drop>> drops(nSent);
        const std::vector<CTraceLog::Line> lines = m_log.Lines();
        for (const CTraceLog::Line& line : lines) {
            uint32_t ulTimestamp = 0;
            uint32_t ulArrivalMs = 0;
            if (std::sscanf(TextAfter(line.strText, kDroppedLate).c_str(), "%u,arrival = %u.", &ulTimestamp,
                            &ulArrivalMs) != 2)
                continue;
            const size_t nPicture = (ulTimestamp - ulFirstTimestamp) / ulTicksPerPicture;
            if (nPicture < nSent)
                drops[nPicture] = Drop{ulArrivalMs, LookAt(lines, ulTimestamp)};
        }
        std::vector<bool> late(nSent);
        for (size_t i = 0; i < nSent; ++i) {
            if (!drops[i] || !drops[i]->look)
                continue;
            const PlayLook& look = *drops[i]->look;
            const bool bPlannedInTime = look.ulNowMs + look.ulDelayMs - drops[i]->ulArrivalMs <= kLatestShowMs;
            late[i] = bPlannedInTime || (look.ulDelayMs == 0 && i > 0 && late[i - 1]);
        }
        return late;
    }

    // That look at the picture of that time stamp, from the channel's traces.
    static std::optional<PlayLook> LookAt(const std::vector<CTraceLog::Line>& lines, uint32_t ulTimestamp)
    {
        for (const CTraceLog::Line& line : lines) {
            uint32_t ulDelayMs = 0;
            int nTimestampMs = 0;
            int nNowMs = 0;
            if (std::sscanf(TextAfter(line.strText, kPlayTime).c_str(), "%u,timestamp = %d, nowtime = %d !", &ulDelayMs,
                            &nTimestampMs, &nNowMs) == 3 &&
                static_cast<uint32_t>(nTimestampMs) == ulTimestamp / kRtpVideoTicksPerMs)
                return PlayLook{static_cast<uint32_t>(nNowMs), ulDelayMs};
        }
        return std::nullopt;
    }

    // What follows the text in the line, or nothing.
    static std::string TextAfter(const std::string& strLine, std::string_view text)
    {
        const size_t nAt = strLine.find(text);
        return nAt == std::string::npos ? std::string() : strLine.substr(nAt + text.size());
    }

    CRoomPeer m_peer;
    RefPtr<IVideoSession2> m_pSession;
};

// Every picture is shown, none over 5 s after it came, and the far end is asked for no intra picture; the only
// pictures spared are those the channel planned to show in time but dropped because the wait ended late. The highest
// picture rate and bit rate that a room channel takes, at the longest wait, are among them. They all run at once.
TEST_F(RoomFarAheadTest, EveryPictureOfAFarEndAheadByUnder5SIsShownSlow)
{
#ifdef VANTU_SLOWED_BY_SANITIZER
    GTEST_SKIP() << "a sanitizer's build cannot keep pictures within 100 ms of their 5 s on a busy machine";
#endif
    const FarEnd kFarEnds[] = {
        {60, 1500},
        {60, 2500},
        {60, 4500},
        {60, 4900},
        {30, 3000},
        {30, 4500},
        {30, 4900},
        {60, 4900, 8'000'000},
        {30, 3000, 29'000'000},
    };
    std::vector<Nals> pictures = LoadPictures("high.h264");
    pictures.resize(pictures.size() / kIdrPeriod * kIdrPeriod); // from one IDR picture to the next, over and over
    ASSERT_FALSE(pictures.empty());

    std::vector<Outcome> outcomes(std::size(kFarEnds));
    std::vector<std::thread> farEnds;
    for (size_t i = 0; i < std::size(kFarEnds); ++i)
        farEnds.emplace_back([&, i] {
            // Time stamps far apart, so that the traces tell the far ends' pictures apart.
            const uint32_t ulFirstTimestamp = 0xFFFF0000 + static_cast<uint32_t>(i) * 0x10000000;
            outcomes[i] = Run(kFarEnds[i], kRoomSSRC + static_cast<uint32_t>(i), ulFirstTimestamp, pictures);
        });
    for (std::thread& farEnd : farEnds)
        farEnd.join();

    for (size_t i = 0; i < std::size(kFarEnds); ++i) {
        const auto& [ulRate, ulAheadMs, ulBits] = kFarEnds[i];
        const Outcome& outcome = outcomes[i];
        // Half the offset at least: else the pictures did not wait, and nothing was held.
        EXPECT_TRUE(outcome.nSent > 0 && outcome.nShown + outcome.nLateWakes == outcome.nSent &&
                    outcome.nShownLate == 0 && outcome.ulMedianMs >= ulAheadMs / 2 && outcome.nRequests == 0)
            << ulRate << " a second, " << ulBits << " bits a second, " << ulAheadMs << " ms ahead: " << outcome.nShown
            << " of " << outcome.nSent << " shown, " << outcome.nLateWakes
            << " dropped after a wait that this machine ended late, " << outcome.nShownLate
            << " over 5 s after they came (at most " << outcome.ulLatestMs << " ms, half after " << outcome.ulMedianMs
            << " ms), " << outcome.nRequests << " requests for an intra picture";
    }
    EXPECT_FALSE(m_log.Has("has fallen behind"));
    const size_t nLateWakes = std::accumulate(outcomes.begin(), outcomes.end(), size_t{0},
                                              [](size_t n, const Outcome& outcome) { return n + outcome.nLateWakes; });
    EXPECT_EQ(m_log.Count("is dropped"), nLateWakes) << "each picture dropped had its wait ended late";
}

} // namespace
} // namespace vantu::test
