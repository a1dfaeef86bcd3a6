// The streams in data/ are x264's: High profile, three slices, delimiters, no B pictures, an IDR picture every 20.
#include "core/arithmetic.h"
#include "core/byte_stream.h"
#include "core/os/event.h"
#include "core/trace.h"
#include "receive/room/room_play_clock.h"
#include "room_peer.h"
#include "support/backlog_traces.h"
#include "support/engine_fixture.h"
#include "support/frames.h"
#include "support/manual_clock.h"
#include "support/wait.h"
#include "tov/support/scenes.h"
#include "transport/packets.h"
#include "transport/rtp/rtcp_reports.h"

#include <algorithm>
#include <random>
#include <string_view>
#include <thread>

namespace vantu::test {
namespace {

constexpr size_t kMaxPayload = 160;
constexpr size_t kIdrPeriod = 20;
constexpr uint64_t kNtpSecond = uint64_t{1} << 32;

class RoomRecvTest : public EngineTest, private IVideoRecvChannel2Observer_RealTime
{
protected:
    RoomRecvTest() { EXPECT_EQ(m_content.CreateVideoSession2(&m_peer, m_pSession.Put()), kOk); }
    // The channel's threads call the fixture as its observer until it is gone, so it goes before any destructor runs.
    void TearDown() override { m_pChannel.Reset(); }

    KvResult Create(uint32_t ulType = kVideoChannelTypeH264, bool bNoTimestamp = false,
                    uint8_t uPayloadType = kRoomPayloadType)
    {
        const KvResult result = m_pSession->CreateVideoRecvChannel2(kRoomSSRC, uPayloadType, bNoTimestamp, ulType, 0,
                                                                    this, nullptr, m_pChannel.Put());
        m_pShown = MakeComponent<CFrameCollector>();
        m_nRequests = 0;
        m_source.ulTicksPerPicture = bNoTimestamp ? 0 : kTicksPerPicture;
        return Failed(result) ? result : m_pChannel->ConnectInput(m_pShown.Get());
    }

    KvResult Receive(const ByteVector& packet, uint32_t ulArrivalMs = 0)
    {
        return m_pChannel->ReceiveRTPPacket(packet.data(), static_cast<uint32_t>(packet.size()), ulArrivalMs);
    }

    void Receive(const Packets& packets)
    {
        for (const ByteVector& packet : packets)
            EXPECT_EQ(Receive(packet), kOk);
    }

    // Of the time stamp of the picture to come, or so many ticks from it.
    void SenderReport(uint64_t ullNtp, int32_t lTicksAhead = 0)
    {
        uint8_t report[kRtcpSenderReportSize];
        CRtcpPacketHelper_SR::Build({ullNtp, m_source.header.timestamp + static_cast<uint32_t>(lTicksAhead)}, kRoomSSRC,
                                    {}, report);
        m_pSession->ReceiveRTCPPacket(report, sizeof report);
    }

    bool LastShownIs(size_t nCount, const CTestDecoder& reference)
    {
        if (!m_pShown->WaitFor(nCount) || m_pShown->Count() != nCount)
            return false;
        const FrameView shown = ViewOf(m_pShown->Frames().back().pFrame);
        return ByteVector(shown.pData, shown.pData + shown.ulLength) == reference.Picture().Bytes();
    }

    CManualClock m_clock{0U - 1000}; // wraps a second into each test
    CRoomPeer m_peer;
    CPacketiser m_source;
    std::atomic<int> m_nRequests = 0;
    std::atomic<bool> m_bAskedOnHostThread = false; // the thread that feeds the channel
    std::atomic<uint64_t> m_ullLastNtpMs = 0;
    RefPtr<IVideoSession2> m_pSession;
    RefPtr<CFrameCollector> m_pShown;
    RefPtr<IVideoRecvChannel2> m_pChannel;

private:
    const std::thread::id m_hostThread = std::this_thread::get_id();

    KvResult OnAskForRecoverSequence() override
    {
        m_bAskedOnHostThread = m_bAskedOnHostThread || std::this_thread::get_id() == m_hostThread;
        return ++m_nRequests, kOk;
    }
    KvResult OnFrameNtpTime(uint32_t ulLow, uint32_t ulHigh) override
    {
        return m_ullLastNtpMs = JoinWords(ulLow, ulHigh), kOk;
    }
    KvResult OnRecvEvent(uint32_t, uint32_t) override { return kOk; }
};

TEST_F(RoomRecvTest, EveryPictureOfAForeignStreamIsShownBeforeTheNextArrives)
{
    std::mt19937 random;
    for (const bool bNoTimestamp : {false, true}) {
        ASSERT_EQ(Create(kVideoChannelTypeH264, bNoTimestamp), kOk);
        CTestDecoder reference;
        size_t nCount = 0;
        for (const Nals& picture : LoadPictures("high.h264")) {
            Packets packets = m_source.H264(picture, kMaxPayload);
            std::ranges::shuffle(packets, random);
            m_clock.Advance(40);
            const size_t nWaits = m_log.Count("advise time.now");
            Receive(packets);
            ASSERT_EQ(reference.DecodeNals(picture), Code_Ok);
            ASSERT_TRUE(++nCount == 1 || LastShownIs(nCount, reference)) << nCount;
            EXPECT_TRUE(nCount < 10 || m_log.Count("advise time.now") == nWaits) << "the start's lag drains away";
        }
        EXPECT_EQ(nCount, 30u);
        EXPECT_EQ(m_nRequests, 0);
    }
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(RoomRecvTest, ALossAsksForRecoveryAndShowsNothingUntilTheNextIdr)
{
    constexpr size_t kDamaged = 5;
    const std::vector<Nals> pictures = LoadPictures("high.h264");
    for (const int nCase : {0, 1, 2, 3}) {
        const bool bWholeFrame = nCase & 2;
        ASSERT_EQ(Create(kVideoChannelTypeH264, nCase & 1), kOk);
        CTestDecoder reference;
        for (size_t i = 0; i <= kIdrPeriod; ++i) {
            Packets packets = m_source.H264(pictures.at(i), 40);
            if (i == kDamaged)
                packets.erase(packets.begin() + (bWholeFrame ? 0 : 2),
                              bWholeFrame ? packets.end() : packets.begin() + 3);
            Receive(packets);
            reference.DecodeNals(pictures[i]);
        }
        EXPECT_TRUE(LastShownIs(kDamaged + 1, reference)) << nCase;
        EXPECT_EQ(m_nRequests, 1) << "the clock stands still";

        m_clock.Advance(501);
        for (const size_t i : {kIdrPeriod + 2, kIdrPeriod + 3})
            Receive(m_source.H264(pictures.at(i), kMaxPayload));
        EXPECT_TRUE(Eventually([&] { return m_nRequests == 2; }));
    }
}

// As a room system that starts its encoder anew sends: the same source, with numbers and time stamps of its own.
TEST_F(RoomRecvTest, AStreamStartedAnewIsShownFromItsFirstPicture)
{
    constexpr uint16_t kSeqStep = 35536; // 30000 back
    constexpr uint32_t kHour = 3600 * kVideoClockRate;
    const std::vector<Nals> pictures = LoadPictures("high.h264");
    for (const bool bNoTimestamp : {false, true}) {
        ASSERT_EQ(Create(kVideoChannelTypeH264, bNoTimestamp), kOk);
        for (int nStream = 0; nStream < 2; ++nStream) {
            CTestDecoder reference;
            for (size_t i = 0; i < kIdrPeriod / 2; ++i) {
                Receive(m_source.H264(pictures.at(i), kMaxPayload));
                ASSERT_EQ(reference.DecodeNals(pictures[i]), Code_Ok);
            }
            EXPECT_TRUE(LastShownIs((nStream + 1) * kIdrPeriod / 2, reference)) << bNoTimestamp << " " << nStream;
            m_source.header.seq += kSeqStep;
            m_source.header.timestamp -= kHour;
        }
        EXPECT_EQ(m_nRequests, 1) << "for an intra picture, as after a loss";
    }
}

// As a receiver that joined late sees a far end that sends its parameter sets only with IDR pictures.
TEST_F(RoomRecvTest, MissedParameterSetsAreNamedAndTheNextIdrRecovers)
{
    constexpr uint8_t kSps = 7;
    constexpr uint8_t kPps = 8;
    const std::vector<Nals> pictures = LoadPictures("high.h264");
    for (const auto& [uType, szWhat] : {std::pair<uint8_t, const char*>(kSps, "parameter set missing: SPS 0"),
                                        {kPps, "parameter set missing: PPS 0"}}) {
        ASSERT_EQ(Create(), kOk);
        m_log.Clear();
        CTestDecoder reference;
        for (size_t i = 0; i <= kIdrPeriod; ++i) {
            Nals nals = pictures.at(i);
            if (i < kIdrPeriod)
                std::erase_if(nals, [type = uType](const ByteVector& nal) { return (nal[0] & 0x1F) == type; });
            Receive(m_source.H264(nals, kMaxPayload));
            reference.DecodeNals(pictures[i]);
        }
        EXPECT_TRUE(LastShownIs(1, reference)) << szWhat;
        EXPECT_EQ(m_log.Count(szWhat), kIdrPeriod);
        EXPECT_EQ(m_log.Count("ProcessBsData() m_pDecoder->DecodeFrame failed!"), kIdrPeriod);
        EXPECT_EQ(m_log.Count("DecodeFrame() m_pDec->Decode failed! tovrt = -512."), kIdrPeriod);
        EXPECT_FALSE(m_log.Has("reference picture missing"));
        EXPECT_EQ(m_nRequests, 1) << "the clock stands still";
    }
}

TEST_F(RoomRecvTest, H263CutOffByteBoundariesEqualsADirectDecode)
{
    ASSERT_EQ(Create(kVideoChannelTypeH263), kOk);
    CTestEncoder encoder{H263{}};
    CTestDecoder reference{H263{}};
    encoder.Configure({Layer(352, 288, 30, 500'000)});
    size_t nCount = 0;
    for (const CodedLayer& picture : EncodeScene(encoder, 352, 288, 6)) {
        m_clock.Advance(40);
        Receive(m_source.H263(picture.stream, 1003));
        ASSERT_EQ(reference.Decode(picture.stream), Code_Ok);
        ASSERT_TRUE(++nCount == 1 || LastShownIs(nCount, reference)) << nCount;
    }
    EXPECT_EQ(nCount, 6u);

    Receive(m_source.Packet(ByteVector{0x3F, 0, 0, 0}, true));
    EXPECT_TRUE(Eventually([&] { return m_nRequests == 1; }));
}

// A packet of another payload type, such as error correction, takes a number of the sequence and is no loss.
TEST_F(RoomRecvTest, AnH263LossAsksForRecoveryAndShowsNothingUntilTheNextIntraPicture)
{
    constexpr size_t kDamaged = 2;
    constexpr size_t kIntra = 4;
    constexpr uint8_t kForeignPayloadType = 100;
    CTestEncoder encoder{H263{}};
    encoder.Configure({Layer(176, 144, 30, 300'000)});
    std::vector<CodedLayer> pictures = EncodeScene(encoder, 176, 144, kIntra);
    encoder.Set(OPTION_IDR_PICTURE_REQUEST, tovIdrRequest{});
    // Enough after it for the frames that wait behind the loss, in case a late packet fills it.
    std::ranges::move(EncodeScene(encoder, 176, 144, 4, kIntra), std::back_inserter(pictures));
    CTestDecoder reference{H263{}};
    std::vector<ByteVector> legitimate;
    for (const CodedLayer& picture : pictures) {
        ASSERT_EQ(reference.Decode(picture.stream), Code_Ok);
        legitimate.push_back(reference.Picture().Bytes());
    }
    const std::vector afterTheLoss{legitimate[0], legitimate[1], legitimate[4],
                                   legitimate[5], legitimate[6], legitimate[7]};

    enum class Damage
    {
        kPartOfPicture,
        kWholePicture,
        kForeignPacketBefore,
    };
    const struct
    {
        Damage damage;
        const std::vector<ByteVector>& shown;
        int nRequests;
    } kCases[] = {
        {Damage::kPartOfPicture, afterTheLoss, 1},
        {Damage::kWholePicture, afterTheLoss, 1},
        {Damage::kForeignPacketBefore, legitimate, 0},
    };
    for (const bool bNoTimestamp : {false, true}) {
        for (const auto& [damage, expected, nRequests] : kCases) {
            SCOPED_TRACE(testing::Message() << "damage " << int(damage) << ", no time stamp " << bNoTimestamp);
            ASSERT_EQ(Create(kVideoChannelTypeH263, bNoTimestamp), kOk);
            for (size_t i = 0; i < pictures.size(); ++i) {
                if (i == kDamaged && damage == Damage::kForeignPacketBefore) {
                    m_source.header.pt = kForeignPayloadType;
                    EXPECT_EQ(Receive(m_source.Packet(ByteVector{0x41}, false)), kNothingDone);
                    m_source.header.pt = kRoomPayloadType;
                }
                Packets packets = m_source.H263(pictures[i].stream, 1003);
                ASSERT_GE(packets.size(), 3u);
                if (i == kDamaged && damage == Damage::kPartOfPicture)
                    packets.erase(packets.begin() + 1, packets.begin() + 2);
                if (i == kDamaged && damage == Damage::kWholePicture)
                    packets.clear();
                Receive(packets);
            }
            ASSERT_TRUE(m_pShown->WaitFor(expected.size()));
            std::vector<ByteVector> shown;
            for (const CFrameCollector::Received& received : m_pShown->Frames()) {
                const FrameView view = ViewOf(received.pFrame);
                shown.emplace_back(view.pData, view.pData + view.ulLength);
            }
            EXPECT_TRUE(shown == expected);
            EXPECT_EQ(m_nRequests, nRequests);
        }
    }
}

TEST_F(RoomRecvTest, PixelsComeOutSquareUnlessTheirShapeIsAbsurd)
{
    const std::pair<const char*, VideoSize> kCases[] = {{"sar_4_3.h264", {128, 64}},
                                                        {"sar_2_3.h264", {96, 96}},
                                                        {"sar_65535_1.h264", {96, 64}},
                                                        {"sar_100_1.h264", {192, 128}},
                                                        {"sar_1_100.h264", {192, 128}}};
    for (const auto& [szName, size] : kCases) {
        ASSERT_EQ(Create(), kOk);
        CTestDecoder reference;
        for (const Nals& picture : LoadPictures(szName)) {
            Receive(m_source.H264(picture, kMaxPayload));
            reference.DecodeNals(picture);
        }
        ASSERT_TRUE(m_pShown->WaitFor(2)) << szName;
        const FrameView shown = ViewOf(m_pShown->Frames().back().pFrame);
        EXPECT_EQ(shown.format, (VideoFormat{vtI420, size.ulWidth, size.ulHeight})) << szName;
        EXPECT_EQ(shown.region, (VideoRegion{0, 0, size.ulWidth, size.ulHeight}));
        const CTestPicture coded = reference.Picture();
        EXPECT_NEAR(shown.pData[size.ulWidth * size.ulHeight - 1], coded.At(0, coded.Width() - 1, coded.Height() - 1),
                    8);
    }
}

TEST_F(RoomRecvTest, ASenderReportAnHourAheadStallsNothing)
{
    ASSERT_EQ(Create(), kOk);
    const uint64_t ullAhead = GetNtpTime() + 3600 * kNtpSecond;
    SenderReport(ullAhead);
    const std::vector<Nals> pictures = LoadPictures("high.h264");
    for (size_t i = 0; i < 4; ++i)
        Receive(m_source.H264(pictures.at(i), kMaxPayload));
    ASSERT_TRUE(m_pShown->WaitFor(4));
    EXPECT_NEAR(static_cast<double>(m_ullLastNtpMs - NtpToMs(ullAhead)), 100, 2);
}

// Reports that would hold every picture for a time that the far end's next report takes back: a bit flipped on the
// way puts the second of two reports' clock 2 s ahead of the first's; a far end whose packets run 2 s ahead of the
// clock that it reports sends one 2 s behind the newest packet. The first picture is only taken once the stream has
// gone on from it.
TEST_F(RoomRecvTest, ADamagedSenderReportHoldsNoPicture)
{
    struct Report
    {
        uint32_t ulAheadMs;  // of this machine's clock
        int32_t lTicksAhead; // of the picture to come
    };
    const struct
    {
        size_t nBefore; // the picture that the reports come before
        std::vector<Report> reports;
        const char* szTrace;
    } kCases[] = {
        {0, {{0, 0}, {2000, 0}}, "SyncNTPTimestamp() the report disagrees with the last one taken"},
        {2,
         {{0, -2 * static_cast<int32_t>(kVideoClockRate)}},
         "SyncNTPTimestamp() the report's time stamp is over a second from the newest packet's"},
    };
    const std::vector<Nals> pictures = LoadPictures("high.h264");
    for (const auto& [nBefore, reports, szTrace] : kCases) {
        SCOPED_TRACE(szTrace);
        ASSERT_EQ(Create(), kOk);
        m_log.Clear();
        for (size_t i = 0; i < 5; ++i) {
            for (const Report& report : i == nBefore ? reports : std::vector<Report>{})
                SenderReport(GetNtpTime() + uint64_t{report.ulAheadMs} * kNtpSecond / 1000, report.lTicksAhead);
            Receive(m_source.H264(pictures.at(i), kMaxPayload));
            ASSERT_TRUE(i == 0 || m_pShown->WaitFor(i)) << i;
            m_clock.Advance(kTicksPerPicture / kRtpVideoTicksPerMs);
        }
        EXPECT_TRUE(m_log.Has(szTrace));
        EXPECT_EQ(m_log.Count("WARNING delayMs"), 0u);
    }
}

// A sound far end at two pictures a second that stamps each report, sent between two pictures, with the time stamp of
// the last: no report of it is in doubt, and every picture is shown.
TEST_F(RoomRecvTest, AFarEndThatStampsItsReportsWithItsLastPictureIsTrusted)
{
    constexpr uint32_t kGapMs = 500;
    constexpr uint32_t kPhasesMs[] = {10, 450, 100, 490, 250, 20, 400};
    ASSERT_EQ(Create(), kOk);
    m_source.ulTicksPerPicture = kGapMs * kRtpVideoTicksPerMs;
    const std::vector<Nals> pictures = LoadPictures("high.h264");
    const size_t nPictures = 3 * std::size(kPhasesMs);
    for (size_t i = 0; i < nPictures; ++i) {
        Receive(m_source.H264(pictures.at(i % pictures.size()), kMaxPayload));
        // A picture is complete once the next one begins.
        ASSERT_TRUE(m_log.WaitFor("GetPlayTime_Smooth delayMs", i)) << i;
        const uint32_t ulPhaseMs = kPhasesMs[(i / 3) % std::size(kPhasesMs)];
        m_clock.Advance(ulPhaseMs);
        if (i % 3 == 2)
            SenderReport(GetNtpTime());
        m_clock.Advance(kGapMs - ulPhaseMs);
    }
    // Each picture is due once it is complete. The clock stands still from here on: on a busy machine the last ones
    // may not have been looked at yet, and a clock moved 5 s on would find them too old to show.
    EXPECT_TRUE(m_pShown->WaitFor(nPictures - 1));
    EXPECT_FALSE(m_log.Has("is dropped"));
    EXPECT_FALSE(m_log.Has("SyncNTPTimestamp() the report disagrees")) << m_log.Errors();
}

TEST_F(RoomRecvTest, ReleasingTheChannelEndsAWaitForThePlayTime)
{
    ASSERT_EQ(Create(), kOk);
    SenderReport(GetNtpTime() + 4 * kNtpSecond);
    for (const Nals& picture : LoadPictures("high.h264"))
        Receive(m_source.H264(picture, kMaxPayload));
    ASSERT_TRUE(m_log.WaitFor("CVideoRecvChannel2::Thread_Decoding() advise time.now"));
    m_pChannel.Reset();
    EXPECT_LT(m_pShown->Count(), 30u);
}

// The far end's newest report counts: a picture that a report put seconds ahead is shown, with the one queued behind
// it, as soon as a newer report says that it is due. Nothing came before the first report to judge it by, so this
// newer one is in doubt, and ends the wait as one taken would.
TEST_F(RoomRecvTest, ANewerSenderReportEndsAWaitThatItOverrules)
{
    ASSERT_EQ(Create(), kOk);
    const std::vector<Nals> pictures = LoadPictures("high.h264");
    SenderReport(GetNtpTime() + 4 * kNtpSecond);
    for (size_t i = 0; i < 2; ++i)
        Receive(m_source.H264(pictures.at(i), kMaxPayload));
    ASSERT_TRUE(m_log.WaitFor("CVideoRecvChannel2::Thread_Decoding() advise time.now"));
    SenderReport(GetNtpTime());
    ASSERT_TRUE(m_pShown->WaitFor(2));

    // The first was not held until the time that the first report gave it.
    const std::vector<CTraceLog::Line> lines = m_log.Lines();
    const auto firstLine = [&](std::string_view text) {
        return std::ranges::find_if(
                   lines, [&](const CTraceLog::Line& line) { return line.strText.find(text) != std::string::npos; }) -
               lines.begin();
    };
    EXPECT_LT(firstLine("Thread_Decoding() CVideoOutput::DoDeliverVideo"),
              firstLine("Thread_Decoding() advise time out"));
}

// A far end that sends one sound report, then stamps its pictures a second apart but sends them 40 ms apart, in real
// time: each would wait for its time behind the one before, a second later for each picture, but none is shown over
// 5 s after it came.
TEST_F(RoomRecvTest, NoPictureOfAFarEndWhoseTimeStampsRunAheadIsShownOver5SAfterItCame)
{
    constexpr uint32_t kSentApartMs = 40;
    constexpr size_t kPictures = 10;
    constexpr uint32_t kLatestMs = 5000;
    ASSERT_EQ(Create(), kOk);
    m_clock.RunInRealTime();
    m_source.ulTicksPerPicture = kVideoClockRate;
    SenderReport(GetNtpTime());
    const std::vector<Nals> pictures = LoadPictures("high.h264");
    std::vector<uint32_t> stamps;
    std::vector<uint32_t> arrivals;
    for (size_t i = 0; i < kPictures; ++i) {
        stamps.push_back(m_source.header.timestamp);
        Receive(m_source.H264(pictures.at(i), kMaxPayload));
        arrivals.push_back(NowMs());
        SleepMs(kSentApartMs); // the far end's pace
    }
    // Each picture is shown or, where a busy machine ended its wait too late, dropped.
    constexpr std::string_view kDropped = "the picture came over 5 s ago, and is dropped";
    ASSERT_TRUE(m_log.WaitForAny({"DoDeliverVideo use time", kDropped}, kPictures));
    std::vector<size_t> shownPictures;
    for (size_t i = 0; i < kPictures; ++i) {
        if (!m_log.Has(std::string(kDropped) + ". timestamp_90K = " + std::to_string(stamps[i]) + ","))
            shownPictures.push_back(i);
    }
    // The first ones are due 3 s at most after they came: even a wait that a busy machine ends 2 s late shows them.
    constexpr size_t kSurelyShown = 4;
    ASSERT_GE(shownPictures.size(), kSurelyShown);
    EXPECT_EQ(shownPictures[kSurelyShown - 1], kSurelyShown - 1);
    const std::vector<CFrameCollector::Received> shown = m_pShown->Frames();
    ASSERT_EQ(shown.size(), shownPictures.size());
    for (size_t k = 0; k < shown.size(); ++k)
        EXPECT_LE(shown[k].ulTimestamp - arrivals[shownPictures[k]], kLatestMs) << "picture " << shownPictures[k];
    EXPECT_TRUE(m_log.Has("ProcessBsData() the far end's time would show the picture over 5 s after it came"));
}

// Holds the parsing thread in the midst of a packet's work, at two of its receive-rate traces: the first until the
// test has queued more packets behind it, the one numbered nSecondHold (the second by default) until the decoding
// thread has been told to stop, which it says as it leaves. Every trace goes on to the log.
class CParsingGate final : public ITraceSink
{
public:
    explicit CParsingGate(CTraceLog& log, size_t nSecondHold = 2) : m_log(log), m_nSecondHold(nSecondHold)
    {
        SetTraceSink(kAllModules, kDefaultTraceLevels, this);
    }
    ~CParsingGate() { SetTraceSink(kAllModules, kDefaultTraceLevels, &m_log); }

    void OnTrace(TraceModule module, TraceLevel level, const char* szText, uint32_t ulLength) override
    {
        m_log.OnTrace(module, level, szText, ulLength);
        const std::string_view text(szText);
        const CAutoLock lock(m_cs);
        if (text.find("CVideoRecvChannel2::Thread_Decoding() end.") != std::string_view::npos) {
            m_bDecodingLeft = true;
            m_cvGate.Wake();
        }
        if (text.find("CVideoRecvChannel2, Recv Stat") == std::string_view::npos)
            return;
        if (const size_t nTrace = ++m_nTraces; nTrace != 1 && nTrace != m_nSecondHold)
            return;
        ++m_nHeld;
        m_cvHeld.Wake();
        if (m_nHeld == 1)
            (void)m_cvGate.WaitUntil(m_cs, kPatienceMs, [this] { return m_bOpened; });
        else
            m_bStopSeen = m_cvGate.WaitUntil(m_cs, kPatienceMs, [this] { return m_bDecodingLeft; });
    }

    [[nodiscard]] bool WaitUntilHeld(size_t nTimes)
    {
        const CAutoLock lock(m_cs);
        return m_cvHeld.WaitUntil(m_cs, kPatienceMs, [&] { return m_nHeld >= nTimes; });
    }

    void Open()
    {
        const CAutoLock lock(m_cs);
        m_bOpened = true;
        m_cvGate.Wake();
    }

    // Whether the second hold ended because the channel was being released.
    bool StopSeen() const
    {
        const CAutoLock lock(m_cs);
        return m_bStopSeen;
    }

private:
    CTraceLog& m_log;
    const size_t m_nSecondHold;
    CCriticalSection m_cs;
    CConditionVariable m_cvHeld;
    CConditionVariable m_cvGate;
    size_t m_nTraces = 0;
    size_t m_nHeld = 0;
    bool m_bOpened = false;
    bool m_bDecodingLeft = false;
    bool m_bStopSeen = false;
};

// A channel that fell behind has many packets taken for parsing; releasing it finishes the one at hand and no more.
TEST_F(RoomRecvTest, ReleasingAChannelThatFellBehindWaitsForOnePacketAtMost)
{
    constexpr uint32_t kApartMs = 2000; // each packet after the first closes a window of the receive rate, and says so
    constexpr size_t kBehind = 8;
    ASSERT_EQ(Create(), kOk);
    CParsingGate gate(m_log);
    uint32_t ulArrivalMs = 0;
    const auto receive = [&] {
        Receive(m_source.Packet(ByteVector{0x41}, true), std::exchange(ulArrivalMs, ulArrivalMs + kApartMs));
    };
    receive();
    receive();
    ASSERT_TRUE(gate.WaitUntilHeld(1));
    for (size_t i = 0; i < kBehind; ++i)
        receive();
    gate.Open();
    ASSERT_TRUE(gate.WaitUntilHeld(2));

    m_pChannel.Reset();
    EXPECT_TRUE(gate.StopSeen()) << "both threads are told before either is waited for";
    EXPECT_EQ(m_log.Count("CVideoRecvChannel2, Recv Stat"), 2u) << "nothing after the packet at hand";
}

// However far behind the parsing thread is, each picture goes on to be decoded and shown as soon as the packet that
// completes it has been parsed, not after the packets that were queued behind that one.
TEST_F(RoomRecvTest, AParsingThreadThatFellBehindHandsOnEachPictureAsItIsMade)
{
    constexpr uint32_t kApartMs = 2000;
    constexpr size_t kBehind = 8; // pictures of one packet each, queued while the parsing thread is held
    ASSERT_EQ(Create(kVideoChannelTypeH263), kOk);
    m_source.ulTicksPerPicture = 300 * kRtpVideoTicksPerMs; // too far apart for the play clock to pace them
    CTestEncoder encoder{H263{}};
    encoder.Configure({Layer(176, 144, 15, 100'000)});
    CParsingGate gate(m_log, 2 + kBehind);
    uint32_t ulArrivalMs = 0;
    for (int i = 0; i < 3 + static_cast<int>(kBehind); ++i) {
        for (const ByteVector& packet : m_source.H263(EncodeScene(encoder, 176, 144, 1, i).at(0).stream, 8 * 60000))
            Receive(packet, std::exchange(ulArrivalMs, ulArrivalMs + kApartMs));
        if (i == 1)
            ASSERT_TRUE(gate.WaitUntilHeld(1));
    }
    gate.Open();
    ASSERT_TRUE(gate.WaitUntilHeld(2));

    EXPECT_TRUE(m_pShown->WaitFor(kBehind + 1)) << m_pShown->Count() << " shown while the rest of the packets wait";
    m_pChannel.Reset();
    EXPECT_TRUE(gate.StopSeen());
}

// Pictures whose packets waited over 5 s to be parsed are dropped, not shown that late; those that come next are shown.
TEST_F(RoomRecvTest, APictureThatCameOver5SAgoIsDropped)
{
    constexpr uint32_t kApartMs = 2000; // each packet after the first closes a window of the receive rate, and says so
    constexpr int kStale = 4;           // pictures of one packet each, the second held at the parsing thread
    constexpr int kFresh = 3;
    ASSERT_EQ(Create(kVideoChannelTypeH263), kOk);
    m_source.ulTicksPerPicture = 300 * kRtpVideoTicksPerMs; // too far apart for the play clock to pace them
    CTestEncoder encoder{H263{}};
    encoder.Configure({Layer(176, 144, 15, 100'000)});
    CParsingGate gate(m_log, SIZE_MAX);
    uint32_t ulArrivalMs = 0;
    const auto send = [&](int nPicture) {
        for (const ByteVector& packet :
             m_source.H263(EncodeScene(encoder, 176, 144, 1, nPicture).at(0).stream, 8 * 60000))
            Receive(packet, std::exchange(ulArrivalMs, ulArrivalMs + kApartMs));
    };
    for (int i = 0; i < kStale; ++i) {
        send(i);
        if (i == 1)
            ASSERT_TRUE(gate.WaitUntilHeld(1));
    }
    m_clock.Advance(5001);
    gate.Open();
    ASSERT_TRUE(m_log.WaitFor("ProcessBsData() the picture came over 5 s ago, and is dropped", kStale));
    EXPECT_EQ(m_pShown->Count(), 0u);

    for (int i = kStale; i < kStale + kFresh; ++i)
        send(i);
    EXPECT_TRUE(m_pShown->WaitFor(kFresh));
    EXPECT_EQ(m_log.Count("is dropped"), static_cast<size_t>(kStale));
    m_pChannel.Reset(); // while its threads may still trace to the gate
}

TEST_F(RoomRecvTest, ReportsCountLossWrapsAndJitter)
{
    RefPtr<IVideoSendChannel2> pReporter;
    m_pSession->CreateVideoSendChannel2(7, 34, kVideoChannelTypeH263, 0, pReporter.Put());
    ASSERT_EQ(Create(), kOk);
    m_source.header.timestamp = 0;

    // The last packet brings the report; gives its loss word, highest number and jitter.
    const auto report = [&](std::vector<uint16_t> numbers, uint32_t ulLastArrivalMs = 0) {
        for (const uint16_t& usSeq : numbers) {
            const bool bLast = &usSeq == &numbers.back();
            m_clock.Advance(bLast ? 10'001 : 0);
            m_source.header.seq = usSeq;
            Receive(m_source.Packet(ByteVector{0x41}, false), bLast ? ulLastArrivalMs : 0);
        }
        const ByteVector packet = m_peer.Reports().back();
        const auto word = [&](size_t nIndex) { return LoadBigEndian<uint32_t>(&packet.at(4 * nIndex)); };
        EXPECT_TRUE(word(0) == 0x81C90007 && word(1) == 7 && word(2) == kRoomSSRC);
        return std::array{word(3), word(4), word(5)};
    };
    EXPECT_EQ(report({65534}), (std::array{0u, 65534u, 0u}));
    EXPECT_EQ(report({65535, 0, 2}), (std::array{0x40000001u, 65538u, 0u}));
    EXPECT_EQ(report({1, 1, 3}, 16), (std::array{0x00FFFFFFu, 65539u, 90u}));
}

// What a damaged link or a hostile far end makes of one of a stream's packets. Some turn into sender reports.
struct Arrival
{
    ByteVector packet;
    bool bReport = false;
};

Arrival Damage(ByteVector packet, const Packets& sent, std::mt19937& random)
{
    constexpr size_t kSeqOffset = 2;
    constexpr size_t kTimestampOffset = 4;
    constexpr uint8_t kMarkerBit = 0x80;
    const auto below = [&](size_t nEnd) { return std::uniform_int_distribution<size_t>(0, nEnd - 1)(random); };
    const auto byte = [&] { return static_cast<uint8_t>(random()); };
    switch (below(8)) {
    case 0: // bits flipped anywhere, the header's too
        for (size_t n = 1 + below(8); n > 0; --n) {
            const size_t nBit = below(packet.size() * 8);
            packet[nBit / 8] ^= static_cast<uint8_t>(1 << nBit % 8);
        }
        return {packet};
    case 1:
        for (size_t n = 1 + below(4); n > 0; --n)
            packet[below(packet.size())] = byte();
        return {packet};
    case 2: packet.resize(below(packet.size())); return {packet};
    case 3:
        for (size_t n = 1 + below(100); n > 0; --n)
            packet.push_back(byte());
        return {packet};
    case 4: // a header field
        switch (below(4)) {
        case 0: StoreBigEndian<uint16_t>(&packet[kSeqOffset], static_cast<uint16_t>(random())); break;
        case 1: StoreBigEndian<uint32_t>(&packet[kTimestampOffset], static_cast<uint32_t>(random())); break;
        case 2: packet[1] ^= kMarkerBit; break;
        default: packet[1] = static_cast<uint8_t>((packet[1] & kMarkerBit) | below(128)); break;
        }
        return {packet};
    case 5: // an old one again
        return {sent[sent.size() - 1 - below(std::min<size_t>(sent.size(), 2000))]};
    case 6: {
        ByteVector report(kRtcpSenderReportSize);
        const uint64_t ullNtp = uint64_t{random()} << 32 | random();
        CRtcpPacketHelper_SR::Build({ullNtp, static_cast<uint32_t>(random())}, kRoomSSRC, {}, report);
        return {report, true};
    }
    default: return {RandomBytes(1 + below(1400), random)};
    }
}

// Once hostile packets stop, the clean stream is shown from its next intra picture, each picture as it comes: every
// lap of the looped stream after the first shows all its pictures, each before the next arrives, and none is held
// back for a later one. Three packets in ten pass clean, whether they come fast or at the stream's pace.
TEST_F(RoomRecvTest, HostilePacketsHoldNoPictureBackSlow)
{
    constexpr size_t kHostilePackets = 20000;
    constexpr size_t kCleanLaps = 3;
    constexpr uint32_t kPauseEvery = 40;
    CTestEncoder encoder{H263{}};
    encoder.Configure({Layer(352, 288, 15, 300'000)});
    std::vector<ByteVector> h263;
    for (int i = 0; i < 48; ++i) {
        if (i % 12 == 0)
            encoder.Set(OPTION_IDR_PICTURE_REQUEST, tovIdrRequest{});
        h263.push_back(EncodeScene(encoder, 352, 288, 1, i).at(0).stream);
    }
    const std::vector<Nals> h264 = LoadPictures("high.h264");
    for (const uint32_t ulType : {kVideoChannelTypeH264, kVideoChannelTypeH263}) {
        const bool bH263 = ulType == kVideoChannelTypeH263;
        const size_t nLap = bH263 ? h263.size() : h264.size();
        for (const uint32_t ulStepMs : {5, 48}) {
            SCOPED_TRACE(testing::Message() << "type " << ulType << ", " << ulStepMs << " ms a packet");
            ASSERT_EQ(Create(ulType), kOk);
            m_log.Clear();
            std::mt19937 random(ulStepMs);
            Packets sent;
            size_t nPicture = 0;
            const auto send = [&](bool bClean) {
                const Packets packets = bH263 ? m_source.H263(h263[nPicture % nLap], 8 * 700)
                                              : m_source.H264(h264[nPicture % nLap], kMaxPayload);
                ++nPicture;
                for (const ByteVector& packet : packets) {
                    sent.push_back(packet);
                    const Arrival arrival =
                        bClean || random() % 10 < 3 ? Arrival{packet} : Damage(packet, sent, random);
                    if (arrival.bReport)
                        m_pSession->ReceiveRTCPPacket(arrival.packet.data(), kRtcpSenderReportSize);
                    else if (!arrival.packet.empty())
                        (void)Receive(arrival.packet);
                    m_clock.Advance(ulStepMs + (sent.size() % kPauseEvery == 0 ? 1 : 0));
                }
                return RtpGetTimestamp(packets.back());
            };
            // Until the frame of that time stamp is through, and every picture decoded is shown, or dropped for having
            // come too long before.
            const auto settled = [&](uint32_t ulTimestamp) {
                const std::string strFrame = "timestamp_90K = " + std::to_string(ulTimestamp) + ",";
                return Eventually([&] {
                           return m_log.Has("end decoding, " + strFrame) || m_log.Has("failed! " + strFrame) ||
                                  m_log.Has("bs cut off, " + strFrame);
                       }) &&
                       Eventually([&] {
                           return m_pShown->Count() + m_log.Count("and is dropped") == m_log.Count("end decoding,");
                       });
            };

            while (sent.size() < kHostilePackets)
                send(false);
            uint32_t ulLast = 0;
            do
                ulLast = send(true);
            while (nPicture % nLap != 0);
            ASSERT_TRUE(settled(ulLast));
            size_t nShown = m_pShown->Count();
            for (size_t i = 0; i < kCleanLaps * nLap; ++i) {
                send(true);
                ASSERT_TRUE(m_pShown->WaitFor(++nShown)) << "picture " << i % nLap << " of lap " << i / nLap;
                ASSERT_EQ(m_pShown->Count(), nShown) << "picture " << i % nLap << " of lap " << i / nLap;
            }
            EXPECT_EQ(m_log.Count("WARNING delayMs"), 0u);
        }
    }
}

// What the channel lets wait for its decoding thread, the oldest no longer than 6 s before the newest, and for its
// parsing thread.
constexpr PlayBacklog kMaxWaitingPictures{.ulCntBufferedBsData = 360, .ulBytes = 24'000'000};
constexpr uint32_t kLongestWaitMs = 6000;
constexpr size_t kMaxWaitingPackets = 8192;
constexpr size_t kMaxWaitingPacketBytes = 8 << 20;
// Traced once for each packet that completes pictures, as they are handed on to the decoding thread.
constexpr std::string_view kQueuedForDecoding = "Thread_Parsing() m_listBsData.size() = ";

// CIF at 15 pictures a second, an intra picture every twelve.
std::vector<ByteVector> EncodeH263Lap()
{
    constexpr int kIntraPeriod = 12;
    CTestEncoder encoder{H263{}};
    encoder.Configure({Layer(352, 288, 15, 300'000)});
    std::vector<ByteVector> lap;
    for (int i = 0; i < 4 * kIntraPeriod; ++i) {
        if (i % kIntraPeriod == 0)
            encoder.Set(OPTION_IDR_PICTURE_REQUEST, tovIdrRequest{});
        lap.push_back(EncodeScene(encoder, 352, 288, 1, i).at(0).stream);
    }
    return lap;
}

// The clean stream of either kind, a picture at a time, with what a reference decoder makes of each.
class CCleanStream
{
public:
    CCleanStream(uint32_t ulType, CPacketiser& source) : m_bH263(ulType == kVideoChannelTypeH263), m_source(source)
    {
        if (m_bH263) {
            m_h263 = EncodeH263Lap();
            m_reference.emplace(H263{});
        } else {
            m_h264 = LoadPictures("high.h264");
            m_reference.emplace();
        }
    }

    size_t NextIntra() const { return m_bH263 ? 12 : kIdrPeriod; }
    Packets Picture(size_t i)
    {
        return m_bH263 ? m_source.H263(m_h263.at(i), 8 * 700) : m_source.H264(m_h264.at(i), kMaxPayload);
    }
    ByteVector Decoded(size_t i)
    {
        EXPECT_EQ(m_bH263 ? m_reference->Decode(m_h263.at(i)) : m_reference->DecodeNals(m_h264.at(i)), Code_Ok) << i;
        return m_reference->Picture().Bytes();
    }
    // Whole, and of a size, but with every bit of its data clear: it decodes as nothing, and is no intra picture. In
    // as few packets as datagrams hold.
    Packets Damaged(size_t nSize)
    {
        constexpr size_t kLargestPiece = 60'000;
        if (m_bH263)
            return m_source.H263(ByteVector(nSize), 8 * std::min(nSize, kLargestPiece));
        ByteVector slice(nSize);
        slice[0] = 0x41;
        return m_source.H264({slice}, std::min(nSize, kLargestPiece));
    }

private:
    const bool m_bH263;
    CPacketiser& m_source;
    std::vector<ByteVector> m_h263;
    std::vector<Nals> m_h264;
    std::optional<CTestDecoder> m_reference;
};

// Holds the decoding thread in the delivery of the first picture until opened, so that pictures only gather behind it.
class CStallingCollector final : public CFrameCollector
{
public:
    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) override
    {
        m_entered.Set();
        (void)m_open.Wait(kPatienceMs);
        return CFrameCollector::ReceiveVideoFrame(pFrame, ulTimestamp, pExtra);
    }

    [[nodiscard]] bool WaitUntilHeld() { return m_entered.Wait(kPatienceMs); }
    void Open() { m_open.Set(); }

private:
    CEvent m_entered{CEvent::Kind::ManualReset};
    CEvent m_open{CEvent::Kind::ManualReset};
};

// A decoder that has fallen far behind, held here for certain: what waits for it is dropped, it is told of the cut and
// an intra picture is asked for; the clean stream that follows is shown from its next intra picture, each picture as
// it comes. Small pictures meet the bound on their number, large ones that on their bytes, and those that come far
// apart that on the time between the oldest's arrival and the newest's.
TEST_F(RoomRecvTest, ADecoderFarBehindDropsWhatWaitsAndShowsTheCleanStreamFromItsNextIntraPicture)
{
    const struct
    {
        uint32_t ulType;
        size_t nDamaged;
        size_t nDamagedSize;
        uint32_t ulApartMs = 0;
    } kCases[] = {
        {kVideoChannelTypeH263, 20000, 200},
        {kVideoChannelTypeH264, 20000, 200},
        {kVideoChannelTypeH263, 1000, 100'000},
        {kVideoChannelTypeH264, 100, 200, 100},
    };
    constexpr uint32_t kPictureMs = kTicksPerPicture / kRtpVideoTicksPerMs;
    constexpr size_t kCleanShown = 8;
    for (const auto& [ulType, nDamaged, nDamagedSize, ulApartMs] : kCases) {
        SCOPED_TRACE(testing::Message() << "type " << ulType << ", " << nDamaged << " of " << nDamagedSize << " bytes, "
                                        << ulApartMs << " ms apart");
        ASSERT_EQ(Create(ulType), kOk);
        const RefPtr<CStallingCollector> pStalling = MakeComponent<CStallingCollector>();
        m_pShown = pStalling;
        ASSERT_EQ(m_pChannel->DisconnectInput(), kOk);
        ASSERT_EQ(m_pChannel->ConnectInput(m_pShown.Get()), kOk);
        m_log.Clear();
        CCleanStream clean(ulType, m_source);
        const auto send = [&](const Packets& packets) {
            m_clock.Advance(kPictureMs);
            Receive(packets);
        };

        send(clean.Picture(0));
        send(clean.Picture(1));
        ASSERT_TRUE(pStalling->WaitUntilHeld());
        // In batches that the parsing thread's own bound holds, each handed on before the next comes: a busy machine
        // that let the packets gather would drop them there, and the pictures waiting for the decoder would stay.
        const size_t nBatch = std::min(kMaxWaitingPackets, kMaxWaitingPacketBytes / nDamagedSize) / 2;
        for (size_t i = 0; i < nDamaged; ++i) {
            m_clock.Advance(ulApartMs);
            Receive(clean.Damaged(nDamagedSize));
            if ((i + 1) % nBatch == 0 || i + 1 == nDamaged)
                ASSERT_TRUE(m_log.WaitFor(kQueuedForDecoding, i + 2)) << "a picture is complete once the next begins";
        }
        EXPECT_TRUE(Eventually([&] { return m_nRequests > 0; })) << "for an intra picture";
        pStalling->Open();

        for (size_t i = 2; i < clean.NextIntra(); ++i)
            send(clean.Picture(i));
        size_t nShown = 1;
        for (size_t i = clean.NextIntra(); i < clean.NextIntra() + kCleanShown; ++i) {
            send(clean.Picture(i));
            const ByteVector decoded = clean.Decoded(i);
            ASSERT_TRUE(m_pShown->WaitFor(++nShown)) << "picture " << i;
            ASSERT_EQ(m_pShown->Count(), nShown) << "picture " << i;
            const FrameView shown = ViewOf(m_pShown->Frames().back().pFrame);
            ASSERT_TRUE(ByteVector(shown.pData, shown.pData + shown.ulLength) == decoded) << "picture " << i;
        }
        const PlayBacklog most = MostWaiting(m_log);
        EXPECT_LE(most.ulCntBufferedBsData, kMaxWaitingPictures.ulCntBufferedBsData);
        EXPECT_LE(most.ulBytes, kMaxWaitingPictures.ulBytes);
        if (ulApartMs > 0)
            EXPECT_LE(most.ulCntBufferedBsData, kLongestWaitMs / ulApartMs + 1);
        EXPECT_TRUE(m_log.Has("Thread_Parsing() the decoding thread has fallen behind"));
        EXPECT_EQ(m_log.Count("WARNING delayMs"), 0u);
    }
}

// A parsing thread that has fallen far behind, held here for certain: the packets that wait for it are dropped, up to
// the first of the newest intra picture, which is then shown with those after it, the numbers dropped being no loss;
// a loss after them is one. Small packets meet the bound on their number, large ones that on their bytes.
TEST_F(RoomRecvTest, AParsingThreadFarBehindDropsWhatWaitsUpToTheNewestIntraPicture)
{
    constexpr size_t kSmall = 100;
    constexpr size_t kLarge = 1300;
    constexpr size_t kShown = 3;
    for (const uint32_t ulType : {kVideoChannelTypeH263, kVideoChannelTypeH264}) {
        for (const size_t nDamagedSize : {kSmall, kLarge}) {
            SCOPED_TRACE(testing::Message() << "type " << ulType << ", " << nDamagedSize << " bytes a packet");
            ASSERT_EQ(Create(ulType), kOk);
            CParsingGate gate(m_log, SIZE_MAX);
            CCleanStream clean(ulType, m_source);
            // A stream's first picture and a packet of the next, which the depacketiser still holds at the drop.
            CCleanStream before(ulType, m_source);
            for (const ByteVector& packet : before.Picture(0))
                Receive(packet, 0);
            Receive(before.Picture(1)[0], 2000);
            ASSERT_TRUE(gate.WaitUntilHeld(1));

            // Up to two packets short of either bound, the intra picture's first two packets included.
            size_t nDropped = 0;
            size_t nBytes = 0;
            const Packets intra = clean.Picture(0);
            const size_t nIntraBytes = intra[0].size() + intra[1].size();
            for (;;) {
                const Packets damaged = clean.Damaged(nDamagedSize);
                ASSERT_EQ(damaged.size(), 1u);
                if (nDropped + 3 > kMaxWaitingPackets ||
                    nBytes + damaged[0].size() + nIntraBytes > kMaxWaitingPacketBytes)
                    break;
                nDropped += 1;
                nBytes += damaged[0].size();
                Receive(damaged[0], 2000);
            }
            const auto receivePicture = [&](size_t i, size_t nLost = 0) {
                const Packets packets = clean.Picture(i);
                for (size_t j = 0; j + nLost < packets.size(); ++j)
                    Receive(packets[j], 2000);
            };
            std::vector<ByteVector> decoded;
            for (size_t i = 0; i <= kShown; ++i) {
                receivePicture(i);
                decoded.push_back(clean.Decoded(i));
            }
            EXPECT_TRUE(m_log.Has(
                "ReceiveRTPPacket() the parsing thread has fallen behind: " + std::to_string(nDropped) +
                " packets of " + std::to_string(nBytes) + " bytes dropped, the rest goes on from an intra picture"));
            gate.Open();

            ASSERT_TRUE(m_pShown->WaitFor(kShown));
            EXPECT_EQ(m_nRequests, 0) << "what is kept goes on from an intra picture";
            EXPECT_FALSE(m_bAskedOnHostThread) << "a host may hold a lock around the call that its observer takes";
            const std::vector<CFrameCollector::Received> frames = m_pShown->Frames();
            for (size_t i = 0; i < kShown; ++i) {
                const FrameView shown = ViewOf(frames[i].pFrame);
                EXPECT_TRUE(ByteVector(shown.pData, shown.pData + shown.ulLength) == decoded[i]) << "picture " << i;
            }

            receivePicture(kShown + 1, 1);
            for (size_t i = kShown + 2; i <= kShown + 4; ++i)
                receivePicture(i);
            EXPECT_TRUE(Eventually([&] { return m_nRequests == 1; })) << "the last packet of a picture was lost";
            m_pChannel.Reset(); // while its threads may still trace to the gate
        }
    }
}

TEST_F(RoomRecvTest, RefusesWhatIsNotForIt)
{
    EXPECT_EQ(Create(2), kFailed);
    EXPECT_EQ(Create(kVideoChannelTypeH264, false, 128), kFailed);
    ASSERT_EQ(Create(), kOk);
    EXPECT_EQ(m_pChannel->ReceiveRTPPacket(nullptr, 12, 0), kInvalidArgument);
    EXPECT_EQ(Receive(ByteVector(20)), kNothingDone);
    EXPECT_EQ(Receive(m_source.Packet(ByteVector(9000, 0x41), true)), kOk);
    // No datagram is larger.
    EXPECT_EQ(Receive(m_source.Packet(ByteVector(UINT16_MAX - kRtpFixedHeaderSize, 0x41), true)), kOk);
    EXPECT_EQ(Receive(m_source.Packet(ByteVector(UINT16_MAX + 1 - kRtpFixedHeaderSize, 0x41), true)), kInvalidArgument);
    ++m_source.header.pt;
    EXPECT_EQ(Receive(m_source.Packet(ByteVector{0x41}, true)), kNothingDone);
    --m_source.header.pt;
    ++m_source.header.ssrc;
    EXPECT_EQ(Receive(m_source.Packet(ByteVector{0x41}, true)), kNothingDone);
}

TEST(RoomPlayClock, SmoothsBurstsLessTheMoreIsQueuedAndFollowsTheAudio)
{
    CManualClock clock;
    CRoomPlayClock play;
    uint32_t ulTimestamp = 900'000;
    const auto next = [&](uint32_t ulQueued, uint32_t ulIntervalMs = 100) {
        const uint32_t ulDelayMs = play.GetPlayTime_Smooth(ulTimestamp += ulIntervalMs * 90, ulQueued).ulDelayMs;
        clock.Advance(ulDelayMs);
        return static_cast<int>(ulDelayMs);
    };
    EXPECT_EQ(next(0), 0);
    EXPECT_NEAR(next(0), 90, 1);
    EXPECT_NEAR(next(6), 50, 1);
    EXPECT_EQ(next(10), 0);
    EXPECT_EQ(next(0, 300), 0);

    // The far end's clock jumps between its reports; the one after each jump, a second later, confirms it.
    const auto report = [&](uint64_t ullNtp) {
        for (uint32_t ulLater = 0; ulLater < 2; ++ulLater)
            (void)play.SetSenderReport(ullNtp + ulLater * kNtpSecond, ulTimestamp + ulLater * kVideoClockRate);
    };
    play.SetAudioReference(GetNtpTime(), NowMs());
    report(GetNtpTime() + 2 * kNtpSecond);
    EXPECT_NEAR(next(10), 2100, 1);
    report(GetNtpTime() - 2 * kNtpSecond);
    EXPECT_NEAR(next(6), 50, 2);
    report(GetNtpTime() + 5 * kNtpSecond);
    EXPECT_EQ(next(0), 0);
}

// A far end at the stream's pace that reports every 5 s: how long its pictures wait, each counted as it arrives.
TEST(RoomPlayClock, ADamagedSenderReportHoldsNoPictureButTheFarEndsTimeIsKept)
{
    constexpr uint32_t kPictureMs = 66;
    constexpr uint32_t kPicturesPerReport = 75;
    struct FarEnd
    {
        const char* szName;
        int64_t llClockAheadMs; // in every report
        uint32_t ulChanged;     // the number of the report that is changed so, and of every one after it when bStays
        int64_t llNtpChangeMs;
        int32_t lRtpChange;
        bool bStays;
    };
    const FarEnd kFarEnds[] = {
        {"sound", 0, 0, 0, 0, false},
        {"its clock 2 s ahead", 2000, 0, 0, 0, false},
        {"a report 1 s late", 0, 3, 1000, 0, false},
        {"a report 4 s late", 0, 3, 4000, 0, false},
        {"a report half a second late", 0, 3, 500, 0, false},
        {"a report's time stamp 2^18 back", 0, 3, 0, -(1 << 18), false},
        {"a report's time stamp 2^17 back, its clock 2 s ahead", 2000, 3, 0, -(1 << 17), false},
        {"a report 3 s early, its clock 2 s ahead", 2000, 3, -3000, 0, false},
        {"its clock a second later from then on", 0, 3, 1000, 0, true},
    };
    for (const FarEnd& farEnd : kFarEnds) {
        SCOPED_TRACE(farEnd.szName);
        CManualClock clock;
        CRoomPlayClock play;
        play.SetAudioReference(GetNtpTime(), NowMs()); // as the session does
        uint32_t ulTimestamp = 1'000'000;
        uint32_t ulLongestMs = 0;
        uint32_t ulLastMs = 0;
        for (uint32_t ulPicture = 0, ulReport = 0; ulPicture < 8 * kPicturesPerReport; ++ulPicture) {
            ulTimestamp += kPictureMs * kRtpVideoTicksPerMs;
            if (ulPicture % kPicturesPerReport == 0) {
                ++ulReport;
                const bool bChanged = farEnd.bStays ? ulReport >= farEnd.ulChanged : ulReport == farEnd.ulChanged;
                const int64_t llAheadMs = farEnd.llClockAheadMs + (bChanged ? farEnd.llNtpChangeMs : 0);
                const uint64_t ullNtp = GetNtpTime() + llAheadMs * static_cast<int64_t>(kNtpSecond) / 1000;
                (void)play.SetSenderReport(ullNtp, ulTimestamp + (bChanged ? farEnd.lRtpChange : 0));
            }
            ulLastMs = play.GetPlayTime_Smooth(ulTimestamp, 0).ulDelayMs;
            ulLongestMs = std::max(ulLongestMs, ulLastMs);
            clock.Advance(kPictureMs);
        }
        const int64_t llAheadAtLastMs = farEnd.llClockAheadMs + (farEnd.bStays ? farEnd.llNtpChangeMs : 0);
        EXPECT_NEAR(ulLongestMs, llAheadAtLastMs, 2);
        EXPECT_NEAR(ulLastMs, llAheadAtLastMs, 2);
    }
}

// A sound far end at a low frame rate that stamps each report, sent between two pictures, with the time stamp of the
// last: its reports differ by up to a picture's gap, and each picture still waits for its sound, which comes 150 ms
// after it.
TEST(RoomPlayClock, AFarEndThatStampsItsReportsWithItsLastPictureKeepsEachPictureWithItsSound)
{
    constexpr uint32_t kAudioBehindMs = 150;
    constexpr uint32_t kReportEveryMs = 5000;
    // When in its gap each report is sent, as a share of the gap.
    constexpr double kPhases[] = {0, 0.9, 0.2, 0.7, 0.4, 0.96, 0.06, 0.52, 0.82, 0.3, 0.01, 0.99};
    for (const uint32_t ulGapMs : {66u, 333u, 500u, 1000u}) {
        SCOPED_TRACE(testing::Message() << ulGapMs << " ms a picture");
        CManualClock clock;
        CRoomPlayClock play;
        play.SetAudioReference(GetNtpTime() - uint64_t{kAudioBehindMs} * kNtpSecond / 1000, NowMs());
        const uint32_t ulFirstTimestamp = 1'000'000;
        uint32_t ulLastTimestamp = 0;
        bool bReported = false;
        for (uint32_t ulMs = 0; ulMs < 24 * kReportEveryMs; ++ulMs, clock.Advance(1)) {
            const size_t nReport = ulMs / kReportEveryMs;
            const auto ulPhaseMs = static_cast<uint32_t>(kPhases[nReport % std::size(kPhases)] * (ulGapMs - 1));
            if (ulMs == nReport * kReportEveryMs + ulPhaseMs && ulLastTimestamp != 0) {
                EXPECT_TRUE(play.SetSenderReport(GetNtpTime(), ulLastTimestamp)) << "report " << nReport;
                bReported = true;
            }
            if (ulMs % ulGapMs != 0)
                continue;
            ulLastTimestamp = ulFirstTimestamp + ulMs * kRtpVideoTicksPerMs;
            const uint32_t ulDelayMs = play.GetPlayTime_Smooth(ulLastTimestamp, 0).ulDelayMs;
            if (bReported) {
                ASSERT_GE(ulDelayMs, kAudioBehindMs) << "at " << ulMs << " ms";
                ASSERT_LT(ulDelayMs, kAudioBehindMs + ulGapMs) << "at " << ulMs << " ms";
            }
        }
    }
}

// A report that comes during a wait may bring the picture forward, but never puts it back; one that puts it absurdly
// far ahead says that the sender's clock is wrong, as it does for a picture that has yet to wait. One in doubt leaves
// the picture only the smoothing's wait, which for this lone picture is none.
TEST(RoomPlayClock, ANewerSenderReportBringsTheWaitingPictureForwardButNeverBack)
{
    struct Case
    {
        uint32_t ulWaitedMs;
        int64_t llNewLeadMs; // of the picture, by the newer report
        bool bConfirmed;     // by the report a second after it, as when the far end's clock has moved
        uint32_t ulRemainingMs;
    };
    constexpr Case kCases[] = {
        {0, -2000, true, 0},     {0, 500, true, 500},   {500, 1000, true, 1000},
        {500, 4000, true, 1500}, {0, 6000, true, 0},    {500, 1400, false, 1400}, // agrees with the first
        {0, 500, false, 0},      {500, 4000, false, 0}, {0, -2000, false, 0},     // in doubt
    };
    constexpr uint32_t kTimestamp = 900'000;
    for (const Case& test : kCases) {
        SCOPED_TRACE(testing::Message() << "after " << test.ulWaitedMs << " ms, " << test.llNewLeadMs << " ms ahead"
                                        << (test.bConfirmed ? ", confirmed" : ""));
        CManualClock clock;
        CRoomPlayClock play;
        play.SetAudioReference(GetNtpTime(), NowMs());
        (void)play.SetSenderReport(GetNtpTime() + 2 * kNtpSecond, kTimestamp);
        ASSERT_EQ(play.GetPlayTime_Smooth(kTimestamp, 0).ulDelayMs, 2000u);
        clock.Advance(test.ulWaitedMs);
        const uint64_t ullNtp = GetNtpTime() + static_cast<uint64_t>(test.llNewLeadMs * int64_t{kNtpSecond} / 1000);
        for (uint32_t ulLater = 0; ulLater < (test.bConfirmed ? 2U : 1U); ++ulLater)
            (void)play.SetSenderReport(ullNtp + ulLater * kNtpSecond, kTimestamp + ulLater * kVideoClockRate);
        EXPECT_NEAR(play.GetRemainingDelay(), test.ulRemainingMs, 1);
    }
}

// Report B puts the far end's clock 4 s ahead of report A's. Only a newer report that agrees with B confirms it: not a
// copy of B, which a network that duplicates packets or a replay brings, nor an older one. Only a newer report that
// agrees with A ends the doubt the other way: a copy of A leaves it, and the B after it still confirms B.
TEST(RoomPlayClock, OnlyANewerReportEndsTheDoubt)
{
    constexpr uint32_t kTimestamp = 900'000;
    enum class Between
    {
        kNothing,
        kCopyOfA,
        kNewerA, // a second after A, on both of its clocks
    };
    const struct
    {
        const char* szName;
        Between between;  // B and the second B
        int32_t lLaterMs; // the second B after the first, on both of its clocks
        uint32_t ulDelayMs;
    } kCases[] = {
        {"a copy", Between::kNothing, 0, 0},
        {"an older one", Between::kNothing, -1000, 0},
        {"a newer one", Between::kNothing, 1000, 4000},
        {"a newer one after a copy of A", Between::kCopyOfA, 1000, 4000},
        {"a newer one after a newer A", Between::kNewerA, 1000, 0},
    };
    for (const auto& [szName, between, lLaterMs, ulDelayMs] : kCases) {
        SCOPED_TRACE(szName);
        CManualClock clock;
        CRoomPlayClock play;
        play.SetAudioReference(GetNtpTime(), NowMs());
        const uint64_t ullA = GetNtpTime();
        ASSERT_TRUE(play.SetSenderReport(ullA, kTimestamp));
        const uint64_t ullAhead = ullA + 4 * kNtpSecond;
        EXPECT_FALSE(play.SetSenderReport(ullAhead, kTimestamp));
        if (between == Between::kCopyOfA)
            (void)play.SetSenderReport(ullA, kTimestamp);
        if (between == Between::kNewerA)
            EXPECT_TRUE(play.SetSenderReport(ullA + kNtpSecond, kTimestamp + kVideoClockRate));
        const auto ullLater = static_cast<uint64_t>(int64_t{lLaterMs} * int64_t{kNtpSecond} / 1000);
        const auto ulLaterTicks = static_cast<uint32_t>(lLaterMs * static_cast<int32_t>(kRtpVideoTicksPerMs));
        EXPECT_EQ(play.SetSenderReport(ullAhead + ullLater, kTimestamp + ulLaterTicks), ulDelayMs != 0);
        EXPECT_EQ(play.GetPlayTime_Smooth(kTimestamp, 0).ulDelayMs, ulDelayMs);
    }
}

// A far end that stops reporting: once 20 s old its last report times no picture, and its next, which disagrees with
// that one, is taken at once.
TEST(RoomPlayClock, AReportStopsCounting20SAfterItCame)
{
    constexpr uint32_t kLifeMs = 20000;
    for (const uint32_t ulAfterMs : {kLifeMs, kLifeMs + 1}) {
        SCOPED_TRACE(ulAfterMs);
        const bool bExpired = ulAfterMs > kLifeMs;
        CManualClock clock;
        CRoomPlayClock play;
        play.SetAudioReference(GetNtpTime(), NowMs());
        uint32_t ulTimestamp = 900'000;
        ASSERT_TRUE(play.SetSenderReport(GetNtpTime() + 2 * kNtpSecond, ulTimestamp));
        clock.Advance(ulAfterMs);
        ulTimestamp += ulAfterMs * kRtpVideoTicksPerMs;
        const auto time = play.GetPlayTime_Smooth(ulTimestamp, 0);
        EXPECT_EQ(time.ulDelayMs, bExpired ? 0u : 2000u);
        EXPECT_EQ(time.bNtpValid, !bExpired);
        EXPECT_EQ(play.SetSenderReport(GetNtpTime() + 4 * kNtpSecond, ulTimestamp), bExpired);
    }
}

// A far end makes its reports from the clock of its packets: one over a second from the newest packet's time stamp,
// either way and across the wrap, is not taken.
TEST(RoomPlayClock, AReportFarFromTheNewestPacketIsNotTaken)
{
    const struct
    {
        uint32_t ulNewest;
        int32_t lReportMs; // its time stamp, from the newest packet's
        bool bTaken;
    } kCases[] = {
        {900'000, -1000, true},   {900'000, -1010, false},    {900'000, 1000, true},     {900'000, 1010, false},
        {0xFFFF'FF00, 900, true}, {0xFFFF'FF00, 2000, false}, {0x0000'0100, -900, true}, {0x0000'0100, -2000, false},
    };
    for (const auto& [ulNewest, lReportMs, bTaken] : kCases) {
        SCOPED_TRACE(testing::Message() << ulNewest << " " << lReportMs);
        CManualClock clock;
        CRoomPlayClock play;
        play.NotePacket(ulNewest);
        ReportRefusal refusal = ReportRefusal::kNone;
        const uint32_t ulReported = ulNewest + static_cast<uint32_t>(lReportMs * 90);
        EXPECT_EQ(play.SetSenderReport(GetNtpTime(), ulReported, &refusal), bTaken);
        EXPECT_EQ(refusal, bTaken ? ReportRefusal::kNone : ReportRefusal::kFarFromPackets);
    }
}

} // namespace
} // namespace vantu::test
