// What the receive channels do when their consumer cannot keep up, and when they may not start yet.

#include "receive/channel_fixture.h"

#include "core/os/event.h"
#include "send/sharing/cursor_encoder.h"
#include "support/backlog_traces.h"
#include "transport/payload/cursor_packet.h"

namespace vantu::test {
namespace {

class BacklogTest : public ChannelFixture
{
protected:
    ~BacklogTest() override
    {
        m_release.Set();
        m_receiver.reset();
    }

    // The consumer stalls in the delivery of each of these pictures, counted from 1, until Release.
    void OpenStalling(const ChannelType& type, std::vector<size_t> stalls)
    {
        Open(type);
        m_receiver->onPicture = [this, stalls] {
            if (std::ranges::count(stalls, m_receiver->PictureCount()))
                (void)m_release.Wait(); // It waits for ever, so it cannot time out.
        };
    }

    void WaitForPictures(size_t count)
    {
        ASSERT_TRUE(Eventually([&] { return m_receiver->PictureCount() >= count; }));
    }

    void WaitUntilShown(int nId)
    {
        ASSERT_TRUE(Eventually([&] { return Shown().back() == nId; }));
    }

    // Three temporal layers in turn, each predicted from itself. Every fourth picture of layer 0 is a base picture.
    void PushSharingPictures(uint16_t usFrom, uint16_t usTo, uint32_t ulSize)
    {
        for (uint16_t usId = usFrom; usId < usTo; ++usId) {
            const auto uLayer = static_cast<uint8_t>(usId % 3);
            const int nRefId = usId < 3 ? usId : uLayer > 0 ? usId - 3 : (usId - 1) / 12 * 12;
            Push({.usId = usId,
                  .usRefId = static_cast<uint16_t>(nRefId),
                  .bBase = usId % 12 == 0,
                  .uTemporalId = uLayer,
                  .ulSize = ulSize});
        }
        m_receiver->WaitForWorker();
    }

    // A share's pictures after this one, each predicted from the one before and every nIdrEvery-th an IDR picture (none
    // for 0). Their low bytes stop short of kFreshIdr's, so that a picture that follows can be told from them.
    uint16_t PushShare(uint16_t usAfter, size_t nCount, uint32_t ulSize, size_t nIdrEvery = 0)
    {
        uint16_t usRefId = usAfter;
        for (size_t i = 1; i <= nCount; ++i) {
            auto usId = static_cast<uint16_t>(usRefId + 1);
            if ((usId & 0xFF) >= (kFreshIdr & 0xFF))
                usId = static_cast<uint16_t>((usId | 0xFF) + 1);
            const bool bIdr = nIdrEvery != 0 && i % nIdrEvery == 0;
            Push({.usId = usId, .usRefId = bIdr ? usId : usRefId, .ulSize = ulSize});
            usRefId = usId;
        }
        return usRefId;
    }

    // One packet for each update, as the sender writes it: the shape where its id changes, else the position.
    void PushCursor(const ASCursor& cursor, uint32_t ulTimestamp)
    {
        if (!m_cursorEncoder)
            m_cursorEncoder.emplace(m_receiver->type.stream == Stream::kSharingData ? kSharingDataCursor
                                                                                    : kSharingVideoCursor);
        const CursorPacket packet{.bFirst = true,
                                  .bLast = true,
                                  .usSequence = m_usCursorSequence++,
                                  .ulTimestamp = ulTimestamp,
                                  .piece = m_cursorEncoder->Encode(cursor)};
        ByteVector bytes(CCursorPacketHelper::Size(packet));
        ASSERT_TRUE(CCursorPacketHelper::Build(packet, bytes));
        EXPECT_EQ(m_receiver->ExtensionData(bytes), kOk);
    }

    static constexpr uint16_t kFreshIdr = 0x7FFE;

    CEvent m_release;
    std::optional<CCursorEncoder> m_cursorEncoder;
    uint16_t m_usCursorSequence = 0;
};

TEST_F(BacklogTest, SharingDataShedsItsTopLayerForGood)
{
    OpenStalling(kDataRecv, {1});
    PushSharingPictures(0, 1, 100);
    WaitForPictures(1);
    PushSharingPictures(1, 44, 13000);
    m_release.Set();
    WaitUntilShown(43);
    PushSharingPictures(44, 47, 100);
    WaitUntilShown(46);

    Ids expected;
    for (int nId = 0; nId < 47; ++nId) {
        if (nId % 3 != 2)
            expected.push_back(nId);
    }
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(Requests().size(), 0U);
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(BacklogTest, SharingDataThenShedsAllButBasePicturesAndAtLastThoseToo)
{
    for (const bool bHopeless : {false, true}) {
        m_log.Clear();
        OpenStalling(kDataRecv, {1});
        PushSharingPictures(0, 1, 100);
        WaitForPictures(1);
        PushSharingPictures(1, 121, bHopeless ? 20000 : 13000);
        m_release.Set();
        if (bHopeless) {
            ASSERT_TRUE(m_log.WaitFor("more than 1mbyte, drop incoming frame bitstream, layer_id =    12,"));
            EXPECT_TRUE(Eventually([&] { return !Requests().empty(); }));
            continue;
        }

        WaitUntilShown(120);
        EXPECT_TRUE(m_log.Has("discard bs which temporal id greater than 0."));
        const Ids shown = Shown();
        EXPECT_EQ(Ids(shown.begin(), shown.begin() + 6), (Ids{0, 1, 12, 24, 36, 48}));
    }
}

TEST_F(BacklogTest, TheCameraRecoversFromABacklogThatFailsToDecode)
{
    OpenStalling(kCameraRecv, {1, 2});
    Push({1, 1});
    WaitForPictures(1);
    Push({2, 1});
    for (uint16_t usId = 3; usId < 50; ++usId)
        Push({.usId = usId, .usRefId = 2, .nResult = Code_BitstreamErr, .ulSize = 30000});
    m_receiver->WaitForWorker();
    m_release.Set();
    WaitForPictures(2);

    Push({50, 50});
    m_receiver->WaitForWorker();
    EXPECT_TRUE(m_log.Has("drop incoming frame bitstream, layer_id =    50"));
    m_release.Set();
    Settle();

    Send({51, 51});
    EXPECT_EQ(Shown(), (Ids{1, 2, 51}));
}

// Holds the session's task worker until opened, so that packets only gather for it.
class CWorkerHold final : public ITaskSink
{
public:
    void OnTaskProcess() override
    {
        m_entered.Set();
        (void)m_open.Wait(); // It waits for ever, so it cannot time out.
    }
    void OnTaskCancel() override {}

    void WaitUntilHeld() { (void)m_entered.Wait(); }
    void Open() { m_open.Set(); }

private:
    CEvent m_entered{CEvent::Kind::ManualReset};
    CEvent m_open{CEvent::Kind::ManualReset};
};

// A task worker far behind, held here for certain: what waits for it is dropped, the loss asks for the stream to be
// repaired, and the stream is shown again from its next IDR picture. Small packets meet the bound on their number,
// large ones that on their bytes.
TEST_F(BacklogTest, ATaskWorkerFarBehindDropsWhatWaitsAndShowsTheStreamFromItsNextIdrPicture)
{
    constexpr uint16_t kWaiting = 9000; // pictures of one packet each, more than either bound lets wait
    constexpr uint16_t kIdr = 9100;
    for (const ChannelType& type : {kCameraRecv, kCameraParse}) {
        for (const uint32_t ulSize : {100U, 1100U}) {
            SCOPED_TRACE(testing::Message() << type.szClass << ", " << ulSize << " bytes a picture");
            Open(type);
            m_log.Clear();
            Send({1, 1});
            CWorkerHold hold;
            ASSERT_TRUE(m_receiver->HoldWorker(hold));
            hold.WaitUntilHeld();
            for (uint16_t usId = 2; usId < 2 + kWaiting; ++usId)
                Push({.usId = usId, .usRefId = static_cast<uint16_t>(usId - 1), .ulSize = ulSize});
            EXPECT_TRUE(Traced("::ReceiveRTPPacket() the task worker has fallen behind"));
            hold.Open();
            Settle();
            EXPECT_FALSE(Requests().empty());

            Send({kIdr, kIdr});
            Send({kIdr + 1, kIdr});
            EXPECT_EQ(Shown(), (Ids{1, kIdr & 0xFF, (kIdr + 1) & 0xFF}));
        }
    }
}

// A camera decoder far behind, held here for certain in the delivery of the first picture, and fed pictures that fail
// to decode: what waits for it is dropped, the stream is asked to start afresh, and it is shown from its next IDR
// picture. Small pictures meet the bound on their number, large ones that on their bytes.
TEST_F(BacklogTest, ACameraDecoderFarBehindDropsWhatWaitsAndShowsTheStreamFromItsNextIdrPicture)
{
    constexpr PlayBacklog kMaxWaiting{.ulCntBufferedBsData = 300, .ulBytes = 8 << 20};
    const struct
    {
        uint16_t usDamaged;
        uint32_t ulSize;
    } kCases[] = {{20000, 200}, {400, 30000}};
    for (const auto& [usDamaged, ulSize] : kCases) {
        SCOPED_TRACE(testing::Message() << usDamaged << " of " << ulSize << " bytes");
        m_release.Reset();
        OpenStalling(kCameraRecv, {1});
        m_log.Clear();
        Push({1, 1});
        WaitForPictures(1);
        for (uint16_t usId = 2; usId < 2 + usDamaged; ++usId)
            Push({.usId = usId, .usRefId = 1, .nResult = Code_BitstreamErr, .ulSize = ulSize});
        m_receiver->WaitForWorker();
        EXPECT_TRUE(Traced("::OnTaskProcess() the decoding thread has fallen behind"));
        EXPECT_FALSE(Requests().empty());
        m_release.Set();
        // Nothing else waits, and the pictures dropped leave no trace of their end.
        ASSERT_TRUE(Eventually([&] { return Traced("::Thread_Decoding() CVideoOutput::DoDeliverVideo use time"); }));
        m_watch.Forget();

        const auto usIdr = static_cast<uint16_t>(usDamaged + 100);
        Send({usIdr, usIdr});
        Send({static_cast<uint16_t>(usIdr + 1), usIdr});
        EXPECT_EQ(Shown(), (Ids{1, usIdr & 0xFF, (usIdr + 1) & 0xFF}));
        const PlayBacklog most = MostWaiting(m_log);
        EXPECT_LE(most.ulCntBufferedBsData, kMaxWaiting.ulCntBufferedBsData);
        EXPECT_LE(most.ulBytes, kMaxWaiting.ulBytes);
    }
}

// A sound share whose pictures wait for their play time as long as its play-out lets them, held here on the timer of
// the picture at hand: all that comes meanwhile at 60 pictures a second is shown, and nothing is asked for. Sharing
// data comes in pictures small enough for its own rules to keep them all; the screens as video at 20 Mbit/s. These
// follow a far end's lead of up to 10 s: each picture waits at most 3 s once it is taken, but they slow down until
// they are in step, so that in the end each waits the whole lead.
TEST_F(BacklogTest, ASoundShareLosesNoPictureWhileOneWaitsAsLongAsItMay)
{
    const struct
    {
        ChannelType type;
        uint32_t ulWaitMs;
        uint32_t ulSize;
    } kCases[] = {{kDataRecv, 5000, 1400}, {kScreenVideoRecv, 10000, 41666}, {kDesktopRecv, 10000, 41666}};
    for (const auto& [type, ulWaitMs, ulSize] : kCases) {
        SCOPED_TRACE(type.szClass);
        Open(type);
        m_log.Clear();
        Send({1, 1});
        const RefPtr<CInstantSchedule> pSchedule = m_receiver->pSchedule;
        pSchedule->bHeld = true;
        Push({.usId = 2, .usRefId = 1, .ulSize = ulSize});
        ASSERT_TRUE(Eventually([&] { return pSchedule->pWaiting != nullptr; }));

        const uint32_t ulWaiting = ulWaitMs * 60 / 1000;
        const uint16_t usLast = PushShare(2, ulWaiting, ulSize);
        m_receiver->WaitForWorker();
        EXPECT_GE(MostWaiting(m_log).ulCntBufferedBsData, ulWaiting);
        pSchedule->Resume();
        Settle();

        const Ids shown = Shown();
        EXPECT_EQ(shown.size(), ulWaiting + 2);
        EXPECT_EQ(shown.back(), usLast & 0xFF);
        EXPECT_FALSE(m_log.Has("fallen behind"));
        EXPECT_EQ(Requests().size(), 0U);
    }
}

// A share whose consumer is held in the delivery of its first picture while 2,999 pictures of 13,000 bytes come: what
// waits is dropped, up to the newest IDR picture where one is kept, and only where none is the sender is asked for one.
// Once free, the share is shown again from its next IDR picture. Sharing data meets the bound on the number of its
// pictures, the screens as video that on their bytes.
TEST_F(BacklogTest, AShareWhoseConsumerIsHeldKeepsNoBacklogAndShowsAgainFromItsNextIdrPicture)
{
    const struct
    {
        ChannelType type;
        PlayBacklog most;
    } kCases[] = {
        {kDataRecv, {360, 15'000'000}}, {kScreenVideoRecv, {3300, 27'500'000}}, {kDesktopRecv, {3300, 27'500'000}}};
    for (const auto& [type, most] : kCases) {
        for (const size_t nIdrEvery : {0, 100}) {
            SCOPED_TRACE(testing::Message() << type.szClass << ", an IDR picture every " << nIdrEvery);
            m_release.Reset();
            OpenStalling(type, {1});
            m_log.Clear();
            Push({1, 1});
            WaitForPictures(1);
            PushShare(1, 2999, 13000, nIdrEvery);
            m_receiver->WaitForWorker();
            EXPECT_TRUE(Traced("::OnTaskProcess() the decoding thread has fallen behind"));
            EXPECT_EQ(m_log.Has("none kept"), nIdrEvery == 0);
            EXPECT_EQ(Requests().empty(), nIdrEvery != 0);
            const PlayBacklog waiting = MostWaiting(m_log);
            EXPECT_LE(waiting.ulCntBufferedBsData, most.ulCntBufferedBsData);
            EXPECT_LE(waiting.ulBytes, most.ulBytes);

            m_release.Set();
            Settle();
            Send({kFreshIdr, kFreshIdr});
            Send({kFreshIdr + 1, kFreshIdr});
            const Ids shown = Shown();
            ASSERT_GE(shown.size(), 2U);
            EXPECT_EQ(Ids(shown.end() - 2, shown.end()), (Ids{kFreshIdr & 0xFF, (kFreshIdr + 1) & 0xFF}));
            EXPECT_EQ(std::ranges::count(shown, kFreshIdr & 0xFF), 1);
        }
    }
}

// A screen as video holds its cursor, as its pictures, until it may start: 2 s of updates at 60 a second are all shown.
TEST_F(BacklogTest, TheCursorOfAScreenAsVideoLosesNoUpdateWhileItWaitsToStart)
{
    Open(kScreenVideoRecv, {.bStartsWithAudio = false});
    const TestCursor shape(16);
    ASCursor cursor = shape.cursor;
    constexpr uint32_t kUpdates = 120;
    for (uint32_t i = 0; i < kUpdates; ++i) {
        cursor.position.x = static_cast<int32_t>(i);
        PushCursor(cursor, i * 1500);
    }
    CHANNEL(UpdateRefNTPTimestamp(GetNtpTime()));
    ASSERT_TRUE(Eventually([&] { return m_receiver->CursorCount() == kUpdates; }));
    const std::vector<Cursor> cursors = m_receiver->Got().cursors;
    for (uint32_t i = 0; i < kUpdates; ++i)
        EXPECT_EQ(cursors[i].position.x, static_cast<int32_t>(i));
    EXPECT_FALSE(m_log.Has("fallen behind"));
}

// A screen as video keeps its cursor in step with its pictures, so that it waits out their lead as they do: 10 s of
// updates at 60 a second, gathered here behind a delivery held, are all shown.
TEST_F(BacklogTest, TheCursorOfAScreenAsVideoLosesNoUpdateWhileItWaitsOutALead)
{
    Open(kScreenVideoRecv);
    m_receiver->onCursor = [this] {
        if (m_receiver->CursorCount() == 1)
            (void)m_release.Wait(); // It waits for ever, so it cannot time out.
    };
    const TestCursor shape(16);
    ASCursor cursor = shape.cursor;
    PushCursor(cursor, 0);
    ASSERT_TRUE(Eventually([&] { return m_receiver->CursorCount() == 1; }));
    constexpr int32_t kUpdates = 600;
    for (int32_t i = 1; i <= kUpdates; ++i) {
        cursor.position.x = i;
        PushCursor(cursor, static_cast<uint32_t>(i) * 17 * kRtpVideoTicksPerMs);
    }
    m_release.Set();
    ASSERT_TRUE(Eventually([&] { return m_receiver->Got().cursors.back().position.x == kUpdates; }));
    const std::vector<Cursor> cursors = m_receiver->Got().cursors;
    ASSERT_EQ(cursors.size(), kUpdates + 1U);
    for (int32_t i = 1; i <= kUpdates; ++i)
        EXPECT_EQ(cursors[static_cast<size_t>(i)].position.x, i);
    EXPECT_FALSE(m_log.Has("fallen behind"));
}

// A cursor whose consumer is held in a delivery while 1,999 updates come, its shape changing half way: what waits is
// dropped but for the newest update, which is shown, once free, with the newest shape.
TEST_F(BacklogTest, ACursorWhoseConsumerIsHeldKeepsItsNewestUpdateAndShape)
{
    const ChannelType kTypes[] = {kDataRecv, kScreenVideoRecv, kDesktopRecv};
    for (const ChannelType& type : kTypes) {
        SCOPED_TRACE(type.szClass);
        m_release.Reset();
        Open(type);
        m_cursorEncoder.reset();
        m_log.Clear();
        m_receiver->onCursor = [this] {
            if (m_receiver->CursorCount() == 1)
                (void)m_release.Wait(); // It waits for ever, so it cannot time out.
        };
        const uint32_t ulTicksPerMs = type.stream == Stream::kSharingData ? 1 : kRtpVideoTicksPerMs;
        const TestCursor first(16, 5);
        const TestCursor second(16, 6);
        PushCursor(first.cursor, 0);
        ASSERT_TRUE(Eventually([&] { return m_receiver->CursorCount() == 1; }));

        constexpr int32_t kUpdates = 1999;
        for (int32_t i = 1; i <= kUpdates; ++i) {
            ASCursor cursor = i < kUpdates / 2 ? first.cursor : second.cursor;
            cursor.position.x = i;
            PushCursor(cursor, static_cast<uint32_t>(i) * 17 * ulTicksPerMs);
        }
        EXPECT_TRUE(Traced("::ReceiveExtensionData() the cursor decoding thread has fallen behind"));
        m_release.Set();
        ASSERT_TRUE(Eventually([&] { return m_receiver->Got().cursors.back().position.x == kUpdates; }));

        const std::vector<Cursor> cursors = m_receiver->Got().cursors;
        EXPECT_LE(cursors.size(), 1U + 660U);
        EXPECT_EQ(cursors.back().ulId, 6U);
        EXPECT_EQ(cursors.back().colours, second.colours);
    }
}

// A far end whose picture never ends fills no memory: past 8,192 packets the unpacker gives it up, and the stream is
// shown again from its next IDR picture. The task worker is let keep up, so that only the unpacker holds them.
TEST_F(BacklogTest, AnEndlessPictureIsGivenUp)
{
    for (const ChannelType& type : {kScreenVideoRecv, kDesktopRecv}) {
        SCOPED_TRACE(type.szClass);
        Open(type);
        Send({1, 1});
        const std::vector<ByteVector> packets = m_stream->Pack({.usId = 2, .usRefId = 2, .ulSize = 9000 * 1200});
        for (size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(m_receiver->Rtp(packets[i]), kOk);
            if (i % 1000 == 0)
                m_receiver->WaitForWorker();
        }
        Send({3, 3});
        EXPECT_EQ(Shown(), (Ids{1, 3}));
    }
}

TEST_F(BacklogTest, ALaggingRendererGetsFewerOfTheCamerasPictures)
{
    Open(kCameraRecv);
    m_receiver->onPicture = [this] {
        m_clock.Advance(160);
        if (m_receiver->PictureCount() == 20)
            (void)m_release.Wait(); // It waits for ever, so it cannot time out.
    };
    for (uint16_t usId = 1; usId < 20; ++usId)
        Send({usId, 1});
    Push({20, 1});
    WaitForPictures(20);
    for (uint16_t usId = 21; usId <= 40; ++usId)
        Push({usId, 1});
    m_receiver->WaitForWorker();
    m_release.Set();
    Settle();

    const Ids shown = Shown();
    EXPECT_EQ(Ids(shown.begin() + 19, shown.end()), (Ids{20, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}));
}

TEST_F(BacklogTest, SharingAsVideoStartsWithTheAudioOrAfterTwoSeconds)
{
    const ByteVector move = FromHex("30 00 0000 00000001  00 03 00000009 00000008 00000007");
    for (const bool bAudio : {true, false}) {
        Open(kScreenVideoRecv, {.bStartsWithAudio = false});
        Push({1, 1});
        m_receiver->ExtensionData(move);
        m_receiver->WaitForWorker();
        m_clock.Advance(2000);
        Push({2, 1});
        m_receiver->WaitForWorker();
        EXPECT_EQ(Shown(), Ids());
        EXPECT_EQ(m_receiver->CursorCount(), 0U);
        EXPECT_TRUE(m_log.Has("m_listBsData.size() = 2,"));

        m_clock.Advance(1);
        if (bAudio)
            CHANNEL(UpdateRefNTPTimestamp(GetNtpTime()));
        else
            m_receiver->Rtp(m_stream->Pack({.usId = 3, .usRefId = 2, .ulSize = 2000})[0]);
        Settle();
        EXPECT_EQ(Shown(), (Ids{1, 2}));
        EXPECT_TRUE(Eventually([&] { return m_receiver->CursorCount() == 1; }));
        m_log.Clear();
    }
}

TEST_F(BacklogTest, SharingAsVideoReportsJitterOnceASecond)
{
    Open(kScreenVideoRecv);
    Send({1, 1});
    Send({2, 1}, 1000);
    Send({3, 2}, 1);
    Send({4, 3}, 9000);

    const std::vector<uint32_t> jitters = m_receiver->Got().jitters;
    ASSERT_EQ(jitters.size(), 3U);
    EXPECT_EQ(jitters[0], 200U);
    EXPECT_NEAR(jitters[1], 960, 10);
    EXPECT_EQ(jitters[2], 5000U);
}

TEST_F(BacklogTest, TheDesktopWaitsForTheAudioOnlyWhenToldTo)
{
    Open(kDesktopRecv);
    CHANNEL(UpdateRefNTPTimestamp(GetNtpTime()));
    SendReport(GetNtpTime() + NtpReference::MsToNtp(2000));
    Send({1, 1}, 0);
    Send({2, 1}, 400);
    EXPECT_FALSE(m_log.Has("advise time"));

    CHANNEL(SetDisableAvSync(false));
    Send({3, 2}, 600);
    EXPECT_TRUE(Traced("::ProcessBsData() WARNING delayMs = 10"));
}

} // namespace
} // namespace vantu::test
