// A far end floods a camera receiver and two room receivers, of two engines, with its streams broken in every way that
// a network or a hostile peer breaks them, through the library as a host loads it; then it sends the streams clean. The
// streams are what ffmpeg sends of its test source (record_clip.py), over and over. However far the flood put the
// channels behind, each clean lap from the second is shown as it comes: no backlog holds it back, and none bursts out.
#include "core/os/clock.h"
#include "core/os/system.h"
#include "support/loaded_engine.h"
#include "vantu/veneer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantu::test {
namespace {

using Bytes = std::vector<uint8_t>;

// What record_clip.py records: 4 s of CIF at 15 pictures a second.
constexpr uint32_t kLapPictures = 60;
constexpr uint32_t kLapMs = 4000;
constexpr uint32_t kVideoTicksPerMs = 90;
constexpr uint32_t kLapTicks = kLapMs * kVideoTicksPerMs;
constexpr uint64_t kLapNtp = uint64_t{kLapMs / 1000} << 32;

constexpr uint32_t kCameraSSRC = 0xCA3E'0001;
constexpr uint32_t kH264SSRC = 0x2640'0002;
constexpr uint32_t kH263SSRC = 0x2630'0003;
constexpr uint8_t kH264PayloadType = 96; // ffmpeg's
constexpr uint8_t kH263PayloadType = 34;
constexpr uint8_t kSenderReport = 200;
// Far from the wrap of the time stamps, which the flood's laps do not reach.
constexpr uint32_t kFirstTimestamp = 0x1000'0000;

constexpr uint32_t kFloodPackets = 100'000; // for each receiver, rounded up to a whole lap
constexpr uint32_t kPacketsBetweenPauses = 40;
constexpr double kCleanShare = 0.3;
constexpr uint32_t kReplayReachPackets = 200;
constexpr uint32_t kLongestNoise = 1500;

constexpr uint32_t kCleanLaps = 6;
constexpr uint32_t kFastPacketMs = 5;
// After a lap's last packet, the longest that the rest of its pictures may take: a lap sent fast is spread over a
// second or so by the play-out's smoothing.
constexpr uint32_t kSettleMs = 3000;
// Each clean lap from the second.
constexpr uint32_t kLeastShown = kLapPictures * 9 / 10;
constexpr uint32_t kMostShown = kLapPictures * 11 / 10;

uint32_t Get32(const Bytes& bytes, size_t at)
{
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

void Put32(Bytes& bytes, size_t at, uint32_t ulValue)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(ulValue >> (24 - 8 * i));
}

void Put16(Bytes& bytes, size_t at, uint16_t usValue)
{
    bytes[at] = static_cast<uint8_t>(usValue >> 8);
    bytes[at + 1] = static_cast<uint8_t>(usValue);
}

// The RTP packets of one clip in the order sent, and the first sender report that came with them.
struct Clip
{
    std::vector<Bytes> packets;
    Bytes report;
};

Clip ReadClip(const char* szName)
{
    std::ifstream file(ModuleFolder() + szName, std::ios::binary);
    const Bytes all{std::istreambuf_iterator<char>(file), {}};
    Clip clip;
    for (size_t at = 0; at + 3 <= all.size();) {
        const bool bRtcp = all[at] != 0;
        const size_t nLength = size_t{all[at + 1]} << 8 | all[at + 2];
        at += 3;
        if (at + nLength > all.size())
            break;
        Bytes datagram(all.begin() + static_cast<ptrdiff_t>(at), all.begin() + static_cast<ptrdiff_t>(at + nLength));
        at += nLength;
        if (!bRtcp)
            clip.packets.push_back(std::move(datagram));
        else if (clip.report.empty() && nLength >= 28 && datagram[1] == kSenderReport)
            clip.report = std::move(datagram);
    }
    return clip;
}

// A clip over and over, as one sender's stream whose numbers and time stamps follow on from lap to lap.
class CLoopedStream
{
public:
    CLoopedStream(const Clip& clip, uint32_t ulSSRC)
        : m_clip(clip), m_ulSSRC(ulSSRC), m_ulClipStart(FirstTimestamp(clip))
    {}

    uint32_t LapPackets() const { return static_cast<uint32_t>(m_clip.packets.size()); }

    Bytes Packet(uint32_t n) const
    {
        const uint32_t ulLap = n / LapPackets();
        Bytes packet = m_clip.packets[n % LapPackets()];
        Put16(packet, 2, static_cast<uint16_t>(n));
        Put32(packet, 4, Timestamp(Get32(packet, 4), ulLap));
        Put32(packet, 8, m_ulSSRC);
        return packet;
    }

    // The one at the start of the lap.
    Bytes Report(uint32_t ulLap) const
    {
        Bytes report = m_clip.report;
        const uint64_t ullNtp = (uint64_t{Get32(report, 8)} << 32 | Get32(report, 12)) + ulLap * kLapNtp;
        Put32(report, 4, m_ulSSRC);
        Put32(report, 8, static_cast<uint32_t>(ullNtp >> 32));
        Put32(report, 12, static_cast<uint32_t>(ullNtp));
        Put32(report, 16, Timestamp(Get32(report, 16), ulLap));
        return report;
    }

private:
    static uint32_t FirstTimestamp(const Clip& clip)
    {
        uint32_t ulLeast = UINT32_MAX;
        for (const Bytes& packet : clip.packets)
            ulLeast = std::min(ulLeast, Get32(packet, 4));
        return ulLeast;
    }

    uint32_t Timestamp(uint32_t ulInClip, uint32_t ulLap) const
    {
        return kFirstTimestamp + (ulInClip - m_ulClipStart) + ulLap * kLapTicks;
    }

    const Clip& m_clip;
    const uint32_t m_ulSSRC;
    const uint32_t m_ulClipStart;
};

// Where a stream goes in: a channel's RTP entry, and its engine's RTCP entry.
struct Entry
{
    std::function<void(const Bytes&)> rtp;
    std::function<void(const Bytes&)> rtcp;
};

enum class Damage
{
    kNone,
    kBitFlips,
    kByteSets,
    kCut,
    kAppendedBytes,
    kHeaderChange,
    kReplay,
    kRtcp,
    kNoise,
};

// The stream's packets, each clean or damaged in one way, with a short pause now and then as a host's network thread
// makes. Deterministic for a seed.
class CFlood
{
public:
    CFlood(const CLoopedStream& stream, const Entry& entry, uint32_t ulSeed)
        : m_stream(stream), m_entry(entry), m_random(ulSeed)
    {}

    // Up to the next whole lap.
    uint32_t Send(uint32_t ulPackets)
    {
        const uint32_t ulLaps = (ulPackets + m_stream.LapPackets() - 1) / m_stream.LapPackets();
        const uint32_t ulEnd = ulLaps * m_stream.LapPackets();
        for (uint32_t n = 0; n < ulEnd; ++n) {
            SendOne(n);
            if ((n + 1) % kPacketsBetweenPauses == 0)
                SleepMs(1);
        }
        return ulEnd;
    }

private:
    void SendOne(uint32_t n)
    {
        Bytes packet = m_stream.Packet(n);
        switch (Pick()) {
        case Damage::kNone: break;
        case Damage::kBitFlips:
            for (uint32_t i = Below(8) + 1; i > 0; --i)
                packet[Below(packet.size())] ^= static_cast<uint8_t>(1U << Below(8));
            break;
        case Damage::kByteSets:
            for (uint32_t i = Below(4) + 1; i > 0; --i)
                packet[Below(packet.size())] = RandomByte();
            break;
        case Damage::kCut: packet.resize(Below(packet.size() - 1) + 1); break;
        case Damage::kAppendedBytes:
            for (uint32_t i = Below(200) + 1; i > 0; --i)
                packet.push_back(RandomByte());
            break;
        case Damage::kHeaderChange: ChangeHeader(packet); break;
        case Damage::kReplay: packet = m_stream.Packet(n - std::min(n, Below(kReplayReachPackets) + 1)); break;
        case Damage::kRtcp: return SendReport(n);
        case Damage::kNoise:
            packet.resize(Below(kLongestNoise) + 1);
            std::ranges::generate(packet, [this] { return RandomByte(); });
            break;
        }
        m_entry.rtp(packet);
    }

    // One field of the fixed header.
    void ChangeHeader(Bytes& packet)
    {
        switch (Below(6)) {
        case 0: packet[0] = RandomByte(); break; // version, padding, extension, CSRC count
        case 1: packet[1] ^= 0x80; break;        // marker
        case 2: packet[1] = (packet[1] & 0x80) | (RandomByte() & 0x7F); break; // payload type
        case 3: Put16(packet, 2, static_cast<uint16_t>(Random())); break;      // sequence number
        case 4: Put32(packet, 4, Random()); break;                             // time stamp
        default: Put32(packet, 8, Random()); break;                            // SSRC
        }
    }

    // The lap's sender report, its clock moved by up to a second and its time stamp by up to a lap, to the engine;
    // every other one into the RTP entry, as a host that takes both on one port may give it.
    void SendReport(uint32_t n)
    {
        Bytes report = m_stream.Report(n / m_stream.LapPackets());
        Put32(report, 8, Get32(report, 8) + Below(3) - 1);
        Put32(report, 16, Get32(report, 16) + Below(2 * kLapTicks) - kLapTicks);
        if (Below(2) == 0)
            m_entry.rtcp(report);
        else
            m_entry.rtp(report);
    }

    Damage Pick()
    {
        constexpr double kDamagedShare = (1 - kCleanShare) / 8;
        std::discrete_distribution<int> kinds{kCleanShare,   kDamagedShare, kDamagedShare, kDamagedShare, kDamagedShare,
                                              kDamagedShare, kDamagedShare, kDamagedShare, kDamagedShare};
        return static_cast<Damage>(kinds(m_random));
    }
    uint32_t Random() { return static_cast<uint32_t>(m_random()); }
    uint32_t Below(size_t nBound) { return Random() % static_cast<uint32_t>(nBound); }
    uint8_t RandomByte() { return static_cast<uint8_t>(Random()); }

    const CLoopedStream& m_stream;
    const Entry& m_entry;
    std::mt19937 m_random;
};

// Counts the pictures that each room channel hands the host, from the decoding threads.
class CShownPictures final : public VideoEngine2Sink
{
public:
    KvResult OnRecv2VideoData(uint32_t ulSSRC, const uint8_t*, uint32_t, const VideoFormat*,
                              const VideoRegion*) override
    {
        const std::scoped_lock lock(m_mutex);
        ++m_counts[ulSSRC];
        m_cvShown.notify_all();
        return kOk;
    }

    uint32_t Count(uint32_t ulSSRC)
    {
        const std::scoped_lock lock(m_mutex);
        return m_counts[ulSSRC];
    }

    // Until the channel has shown that many in all, or the time is up.
    void WaitFor(uint32_t ulSSRC, uint32_t ulCount, uint32_t ulPatienceMs)
    {
        std::unique_lock lock(m_mutex);
        m_cvShown.wait_for(lock, std::chrono::milliseconds(ulPatienceMs), [&] { return m_counts[ulSSRC] >= ulCount; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cvShown;
    std::map<uint32_t, uint32_t> m_counts;
};

// Keeps, of the engine's traces, the longest decoding queue that each channel reported, and the leaks.
class CQueueWatch final : public ITraceSink
{
public:
    void OnTrace(TraceModule, TraceLevel level, const char* szText, uint32_t) override
    {
        constexpr std::string_view kQueue = "m_listBsData.size() = ";
        constexpr std::string_view kBytes = "m_ulBsDataTotalSize = ";
        constexpr std::string_view kObject = " this=";
        const std::string_view text = szText;
        if (level == kTraceError && text.find("leak") != std::string_view::npos) {
            const std::scoped_lock lock(m_mutex);
            m_leaks += std::string(text) + '\n';
        }
        const size_t nQueue = text.find(kQueue);
        const size_t nBytes = text.find(kBytes);
        if (nQueue == std::string_view::npos || nBytes == std::string_view::npos)
            return;
        const size_t nObject = text.rfind(kObject);
        std::string strWho(text.substr(0, nQueue));
        if (nObject != std::string_view::npos)
            strWho += text.substr(nObject);
        const auto ulPictures = static_cast<uint32_t>(std::strtoul(szText + nQueue + kQueue.size(), nullptr, 10));
        const auto ulBytes = static_cast<uint32_t>(std::strtoul(szText + nBytes + kBytes.size(), nullptr, 10));
        const std::scoped_lock lock(m_mutex);
        Longest& longest = m_longest[strWho];
        if (ulPictures > longest.ulPictures)
            longest = {ulPictures, ulBytes};
    }

    std::string Queues()
    {
        const std::scoped_lock lock(m_mutex);
        std::string strQueues;
        for (const auto& [strWho, longest] : m_longest)
            strQueues += "  " + strWho + ": " + std::to_string(longest.ulPictures) + " pictures, " +
                         std::to_string(longest.ulBytes) + " bytes\n";
        return strQueues;
    }

    std::string Leaks()
    {
        const std::scoped_lock lock(m_mutex);
        return m_leaks;
    }

private:
    struct Longest
    {
        uint32_t ulPictures = 0;
        uint32_t ulBytes = 0;
    };

    std::mutex m_mutex;
    std::map<std::string, Longest> m_longest;
    std::string m_leaks;
};

struct Pace
{
    const char* szName;
    bool bRealTime; // else kFastPacketMs a packet
};

// The library is loaded once: a host loads it once.
CLoadedEngine& Library()
{
    static CLoadedEngine library;
    if (!library.GetAPISet && !library.Load())
        std::abort();
    return library;
}

class RoomFloodTest : public testing::TestWithParam<Pace>
{
protected:
    RoomFloodTest()
    {
        Library().ConfigrateTrace(kAllModules, kDefaultTraceLevels, &m_watch);
        EXPECT_EQ(m_content.Init(), kOk);
        EXPECT_EQ(m_veneer.CreateVideoEngine(nullptr, &m_pCamera), kOk);
        EXPECT_EQ(m_veneer.CreateVideoEngine2(&m_shown, &m_pRoom), kOk);
        EXPECT_EQ(m_pCamera->GetVideoRecvChannel()->CreateRecvChannel(kCameraSSRC, 0, &m_hCamera), kOk);
        VideoRecvChannel2& room = *m_pRoom->GetVideoRecvChannel2();
        EXPECT_EQ(room.CreateRecvChannel(kH264SSRC, kH264PayloadType, false, kVideoChannelTypeH264, 0, &m_hH264), kOk);
        EXPECT_EQ(room.CreateRecvChannel(kH263SSRC, kH263PayloadType, false, kVideoChannelTypeH263, 0, &m_hH263), kOk);
        EXPECT_EQ(room.EnableVideoDataCB(m_hH264, true), kOk);
        EXPECT_EQ(room.EnableVideoDataCB(m_hH263, true), kOk);
    }

    ~RoomFloodTest() override
    {
        EXPECT_EQ(m_pCamera->GetVideoRecvChannel()->DestroyRecvChannel(m_hCamera), kOk);
        EXPECT_EQ(m_pRoom->GetVideoRecvChannel2()->DestroyRecvChannel(m_hH264), kOk);
        EXPECT_EQ(m_pRoom->GetVideoRecvChannel2()->DestroyRecvChannel(m_hH263), kOk);
        EXPECT_EQ(m_veneer.DestroyVideoEngine2(m_pRoom), kOk);
        EXPECT_EQ(m_veneer.DestroyVideoEngine(m_pCamera), kOk);
        EXPECT_EQ(m_content.Uninit(), kOk);
        Library().ConfigrateTrace(kAllModules, kDefaultTraceLevels, nullptr);
        EXPECT_EQ(m_watch.Leaks(), "");
    }

    Entry CameraEntry()
    {
        return {[this](const Bytes& packet) { ToCamera(packet); },
                [this](const Bytes& packet) { (void)m_pCamera->ReceiveRTCPPacket(packet.data(), Length(packet)); }};
    }
    Entry RoomEntry(VideoRecv2Handle hChannel)
    {
        return {[this, hChannel](const Bytes& packet) {
                    (void)m_pRoom->GetVideoRecvChannel2()->ReceiveRTPPacket(hChannel, packet.data(), Length(packet),
                                                                            SystemNowMs());
                },
                [this](const Bytes& packet) { (void)m_pRoom->ReceiveRTCPPacket(packet.data(), Length(packet)); }};
    }

    // Each lap of the stream from its packet n on, with its sender report first; the number of pictures that the
    // channel showed from the start of each lap to the start of the next, and after the last until it has shown the
    // lap or the time is up.
    std::vector<uint32_t> SendCleanLaps(const CLoopedStream& stream, const Entry& entry, uint32_t ulSSRC, uint32_t n)
    {
        std::vector<uint32_t> starts;
        for (uint32_t ulLap = 0; ulLap < kCleanLaps; ++ulLap) {
            const uint32_t ulShownBefore = m_shown.Count(ulSSRC);
            starts.push_back(ulShownBefore);
            const uint32_t ulStartMs = SystemNowMs();
            entry.rtcp(stream.Report(n / stream.LapPackets()));
            for (uint32_t i = 0; i < stream.LapPackets(); ++i, ++n) {
                if (GetParam().bRealTime)
                    SleepUntil(ulStartMs + i * kLapMs / stream.LapPackets());
                else if (i > 0)
                    SleepMs(kFastPacketMs);
                entry.rtp(stream.Packet(n));
            }
            m_shown.WaitFor(ulSSRC, ulShownBefore + kLapPictures, kSettleMs);
        }
        starts.push_back(m_shown.Count(ulSSRC));
        std::vector<uint32_t> laps;
        for (size_t i = 1; i < starts.size(); ++i)
            laps.push_back(starts[i] - starts[i - 1]);
        return laps;
    }

    static void SleepUntil(uint32_t ulDueMs)
    {
        if (const auto lLeftMs = static_cast<int32_t>(ulDueMs - SystemNowMs()); lLeftMs > 0)
            SleepMs(static_cast<uint32_t>(lLeftMs));
    }

    static uint32_t Length(const Bytes& packet) { return static_cast<uint32_t>(packet.size()); }

    CQueueWatch m_watch;
    GContent& m_content = Library().Content();
    GVeneer& m_veneer = *static_cast<GVeneer*>(Library().GetAPISet(kApiSetVeneer));
    CShownPictures m_shown;
    VideoEngine* m_pCamera = nullptr;
    VideoEngine2* m_pRoom = nullptr;
    VideoRecvHandle m_hCamera = nullptr;
    VideoRecv2Handle m_hH264 = nullptr;
    VideoRecv2Handle m_hH263 = nullptr;

private:
    void ToCamera(const Bytes& packet)
    {
        (void)m_pCamera->GetVideoRecvChannel()->ReceiveRTPPacket(m_hCamera, packet.data(), Length(packet),
                                                                 SystemNowMs());
    }
};

std::string Joined(const std::vector<uint32_t>& laps)
{
    std::string strLaps;
    for (const uint32_t ulShown : laps)
        strLaps += (strLaps.empty() ? "" : " ") + std::to_string(ulShown);
    return strLaps;
}

constexpr Pace kPaces[] = {{"Fast", false}, {"AtItsPace", true}};
INSTANTIATE_TEST_SUITE_P(Paces, RoomFloodTest, testing::ValuesIn(kPaces),
                         [](const auto& info) { return info.param.szName; });

// In real time: left out where the 32-bit build is emulated.
TEST_P(RoomFloodTest, EveryCleanLapAfterTheFloodIsShownAsItComesSlow)
{
    ASSERT_TRUE(m_hCamera && m_hH264 && m_hH263);
    const Clip h264 = ReadClip("room_clip_h264.rtp");
    const Clip h263 = ReadClip("room_clip_h263.rtp");
    ASSERT_FALSE(h264.packets.empty() || h264.report.empty() || h263.packets.empty() || h263.report.empty())
        << "the clips are made by the build, beside the test";
    const CLoopedStream camera(h264, kCameraSSRC);
    const CLoopedStream streamH264(h264, kH264SSRC);
    const CLoopedStream streamH263(h263, kH263SSRC);
    const Entry cameraEntry = CameraEntry();
    const Entry entryH264 = RoomEntry(m_hH264);
    const Entry entryH263 = RoomEntry(m_hH263);

    const uint32_t ulFloodStartMs = SystemNowMs();
    uint32_t ulNextH264 = 0;
    uint32_t ulNextH263 = 0;
    {
        std::thread floods[] = {
            std::thread([&] { CFlood(camera, cameraEntry, 1).Send(kFloodPackets); }),
            std::thread([&] { ulNextH264 = CFlood(streamH264, entryH264, 2).Send(kFloodPackets); }),
            std::thread([&] { ulNextH263 = CFlood(streamH263, entryH263, 3).Send(kFloodPackets); }),
        };
        for (std::thread& flood : floods)
            flood.join();
    }
    const uint32_t ulFloodMs = SystemNowMs() - ulFloodStartMs;

    std::vector<uint32_t> lapsH264;
    std::vector<uint32_t> lapsH263;
    {
        std::thread clean[] = {
            std::thread([&] { lapsH264 = SendCleanLaps(streamH264, entryH264, kH264SSRC, ulNextH264); }),
            std::thread([&] { lapsH263 = SendCleanLaps(streamH263, entryH263, kH263SSRC, ulNextH263); }),
        };
        for (std::thread& lap : clean)
            lap.join();
    }

    const std::string strFigures = "flood of " + std::to_string(kFloodPackets) +
                                   " packets a receiver: " + std::to_string(ulFloodMs) + " ms\nshown a lap: H.264 " +
                                   Joined(lapsH264) + ", H.263 " + Joined(lapsH263) + "\nlongest queues:\n" +
                                   m_watch.Queues();
    std::printf("%s", strFigures.c_str());
    const auto isShownInFull = [](uint32_t ulShown) { return ulShown >= kLeastShown && ulShown <= kMostShown; };
    for (const std::vector<uint32_t>& laps : {lapsH264, lapsH263})
        EXPECT_TRUE(laps.size() == kCleanLaps && std::all_of(laps.begin() + 1, laps.end(), isShownInFull))
            << strFigures;
}

} // namespace
} // namespace vantu::test
