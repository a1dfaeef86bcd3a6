// What all channels, or all of a family, do alike.

#include "receive/channel_fixture.h"

#include "core/frames/video_frame_allocator.h"

namespace vantu::test {
namespace {

using AnyChannelTest = TypedChannelFixture;
INSTANTIATE_TEST_SUITE_P(Channels, AnyChannelTest, testing::ValuesIn(kAllChannels), ClassOf);

// Packets that fail a check must neither yield a picture nor count in the statistics, and each
// refusal has to leave its own trace.
TEST_P(AnyChannelTest, ChecksEachPacket)
{
    const ByteVector sound = m_stream->Pack({})[0];
    // Copies the sound packet with one byte replaced; a size of 0 keeps the length, and a greater
    // size pads with zeros.
    const auto changed = [&](size_t offset, uint8_t uValue, size_t size = 0) {
        ByteVector packet = sound;
        packet[offset] = uValue;
        packet.resize(size ? size : packet.size());
        return packet;
    };
    const std::string strOperation = GetParam().bParses ? "::ProcessRTPPacket() " : "::ReceiveRTPPacket() ";
    // A parsing channel answers kOk even to a packet it refuses, so there the trace is the sole
    // sign of the refusal.
    const KvResult refusal = GetParam().bParses ? kOk : kNothingDone;

    EXPECT_EQ(m_receiver->Rtp({}), kInvalidArgument);
    EXPECT_EQ(m_receiver->Rtp({sound.data(), size_t{0}}), kInvalidArgument);
    // 2048 bytes is the longest packet taken; one byte more is an invalid argument.
    EXPECT_EQ(m_receiver->Rtp(changed(1, 100, 2049)), kInvalidArgument);
    EXPECT_EQ(m_receiver->Rtp(changed(1, 100, 2048)), kOk) << "any type will do while FEC is off";
    Settle();

    // Starting values that differ from the expected 0 and 110 show that both outputs are written,
    // and that the refused SetFecConfig() before the query changed nothing.
    uint32_t bEnabled = 7;
    uint8_t uFecType = 0;
    EXPECT_EQ(CHANNEL(SetFecConfig(1, -1)), kInvalidArgument);
    EXPECT_EQ(CHANNEL(GetFecConfig(&bEnabled, &uFecType)), kOk);
    EXPECT_EQ(std::pair(bEnabled, uFecType), std::pair(0U, uint8_t{110}));
    EXPECT_EQ(CHANNEL(SetFecConfig(1, 111)), kOk);
    EXPECT_EQ(m_receiver->Rtp(changed(1, 111, 100)), kOk);

    // In order: a first byte whose version bits say 1 instead of 2, a changed last byte of the
    // SSRC, a first byte without the extension bit, and payload type 110, which is unknown now
    // that FEC is on with type 111.
    const std::pair<ByteVector, const char*> refused[] = {{changed(0, 0x50), "invalid rtp data."},
                                                          {changed(11, 0), "ssrc unmatched."},
                                                          {changed(0, 0x80), "the packet can not be handled."},
                                                          {changed(1, 110), "unknown pt.pt = 110."}};
    for (const auto& [packet, szTrace] : refused) {
        EXPECT_EQ(m_receiver->Rtp(packet), refusal) << szTrace;
        Settle();
        EXPECT_TRUE(Traced(strOperation + szTrace)) << szTrace;
    }
    EXPECT_EQ(Shown(), Ids());

    uint64_t ullBytes = 0;
    // Channels differ in whether GetStatistics() takes six arguments or five, so both forms are
    // called and the one the channel has fills the value.
    CHANNEL(GetStatistics(nullptr, nullptr, &ullBytes, nullptr, nullptr, nullptr));
    CHANNEL(GetStatistics(nullptr, nullptr, &ullBytes, nullptr, nullptr));
    // 2148 is the 2048 and the 100 bytes of the two accepted packets; the refused ones add
    // nothing.
    EXPECT_EQ(ullBytes, Is(Stream::kDesktop) ? 0U : 2148U);
}

// Goes through the three cases in turn: no cipher set, a cipher that fails, and one that works.
// The first two lose their picture but must not stop the channel.
TEST_P(AnyChannelTest, DecryptsAllButTheFirstByte)
{
    Send({.usId = 1, .usRefId = 1, .pCipher = &m_cipher});
    EXPECT_TRUE(
        Traced("::ProcessBsData() the bitstream was encrypted,but m_pDecryption is invalid! bs_enc_method = 2."));

    m_receiver->SetCipher(&m_cipher);
    m_cipher.bRefuses = true;
    Send({.usId = 2, .usRefId = 2, .pCipher = &m_cipher});
    EXPECT_TRUE(Traced("::ProcessBsData() m_pDecryption->Decrypt failed!  sr = 0x80000001."));

    m_cipher.bRefuses = false;
    // With packets limited to 2048 bytes, 5000 bytes need several, so decryption is tested on a
    // picture put together from parts.
    const ScriptedPicture picture{.usId = 3, .usRefId = 3, .ulSize = 5000, .pCipher = &m_cipher};
    Send(picture);
    Send({.usId = 4, .usRefId = 3});
    ASSERT_EQ(Shown(), (Ids{3, 4}));
    // Index 0 is picture 3, which also shows that pictures 1 and 2 reported no bitstream.
    if (!Is(Stream::kDesktop))
        EXPECT_EQ(m_receiver->Got().bitstreams.at(0).bytes, picture.ClearBytes());
}

// Picture 0x1234 lacks its reference and asks at once. 0x1235 fails exactly 200 ms later (1000 ms
// for sharing data) and is held back; 0x1236 fails 1 ms after that and may ask again. 0x1237 leans
// on the decoded 0x1230 and so is shown without any recovery.
TEST_P(AnyChannelTest, AsksForRecoveryNoMoreOftenThanItsFilterAllows)
{
    const bool bData = Is(Stream::kSharingData);
    Send({0x1230, 0x1230});
    Send({0x1234, 0x1233});
    Send({0x1235, 0x1234}, bData ? 1000 : 200);
    Send({0x1236, 0x1235}, 1);
    Send({0x1237, 0x1230});

    EXPECT_EQ(Shown(), (Ids{0x30, 0x37}));
    // A block names the failed picture and then the last decoded one with a valid flag. Sharing
    // data adds a base flag before that and the last key picture, also 0x1230 here, after it.
    EXPECT_EQ(Requests(), bData ? (Blocks{FromHex("00 1234 01 1230 01 1230 01"), FromHex("00 1236 01 1230 01 1230 01")})
                                : (Blocks{FromHex("00 1234 1230 01"), FromHex("00 1236 1230 01")}));
}

// The first call returns kOk yet sends nothing, as there is no picture to name. The second names
// picture 7 with its spatial id, and marks the last decoded picture as not valid although 7 itself
// was decodable.
TEST_P(AnyChannelTest, AsksForAnIdrPictureForTheHostOnceAPictureHasCome)
{
    EXPECT_EQ(CHANNEL(AskForSendIDRFrame()), kOk);
    Send({.usId = 7, .usRefId = 7, .uSpatialId = 2});
    EXPECT_EQ(CHANNEL(AskForSendIDRFrame()), kOk);
    EXPECT_EQ(Requests(), Blocks{FromHex(Is(Stream::kSharingData) ? "00 0007 01 0000 00 0000 00" : "02 0007 0000 00")});
}

TEST_P(AnyChannelTest, KeepsStatistics)
{
    uint32_t ulLast = 0, ulNow = 0;
    if (Is(Stream::kDesktop))
        return;
    // Before the first picture there is no last time to give, but the current time is written all
    // the same.
    EXPECT_EQ(CHANNEL(GetLastFrameTime(&ulLast, &ulNow)), kNothingDone);
    EXPECT_EQ(ulNow, NowMs());

    // As only one form of the call exists on a channel, calling both reads the values once; that
    // matters because reading starts the gap anew.
    const auto statistics = [&] {
        std::array<uint32_t, 4> values{};
        CHANNEL(GetStatistics(&values[0], &values[1], nullptr, &values[2], &values[3], nullptr));
        CHANNEL(GetStatistics(&values[0], &values[1], nullptr, &values[2], &values[3]));
        return values;
    };
    Send({1, 1});
    Send({2, 1}, 1200);
    Send({.usId = 3, .usRefId = 2, .uRotation = 3});
    // A camera channel swaps width and height for the quarter turns of rotation 3, giving 18 by
    // 30; the others keep 30 by 18. The last value is the longest gap, 1200 ms.
    EXPECT_EQ(statistics(),
              Is(Stream::kCamera) ? (std::array{18U, 30U, 3U, 1200U}) : (std::array{30U, 18U, 3U, 1200U}));
    Send({4, 3}, 500);
    EXPECT_EQ(statistics()[3], 0U) << "the gap is measured afresh from the next picture";
    // 16909060 is 0x01020304, the SSRC that SendReport() writes too.
    EXPECT_EQ(Traced(", Recv Stat: source_id = 16909060, packet_num =   2,"), !GetParam().bParses);

    // The four sends moved the clock by 40 + 1200 + 40 + 500 = 1780 ms, so this brings it to
    // exactly 30000 ms after the start. The inquiry trace needs more than that, which the single
    // millisecond further down supplies.
    m_clock.Advance(30000 - 1780);
    EXPECT_EQ(CHANNEL(GetLastFrameTime(&ulLast, nullptr)), kOk);
    EXPECT_EQ(NowMs() - ulLast, 30000U - 1780);
    EXPECT_FALSE(m_log.Has("Inquire()"));
    m_clock.Advance(1);
    CHANNEL(GetLastFrameTime(nullptr, nullptr));
    // The second call at the same time must not write the trace again, hence the count of 1.
    CHANNEL(GetLastFrameTime(nullptr, nullptr));
    EXPECT_EQ(m_log.Count("Channel::Inquire()"), GetParam().bParses ? 1U : 0U);
}

// Codec 1 raises the kind by one where the channel decodes: a camera gives 0 for codec 2 and 1 for
// codec 1, a desktop 4 and 5. Parsing channels ignore the choice and offer neither output
// interface.
TEST_P(AnyChannelTest, ChoosesItsCodecAndAnswersItsInterfaces)
{
    const int nSoftware = Is(Stream::kCamera) ? 0 : Is(Stream::kSharingVideo) ? 2 : 4;
    for (const uint32_t ulCodec : {2, 1}) {
        Open(GetParam(), {.ulCodec = ulCodec});
        EXPECT_EQ(CScriptedCodec::LastKind(), nSoftware + (ulCodec == 1 && !GetParam().bParses));
    }
    m_receiver->Call([&](IKvUnknown& channel) {
        EXPECT_EQ(static_cast<bool>(Query<IVideoOutput>(&channel)), Is(Stream::kCamera) && !GetParam().bParses);
        EXPECT_EQ(static_cast<bool>(Query<IASOutput>(&channel)), !Is(Stream::kCamera) && !GetParam().bParses);
        return Query<IDumpInfo>(&channel)->DumpToLog("tag");
    });
    EXPECT_EQ(m_log.Count("::DumpToLog() [tag]"), Is(Stream::kCamera) ? 5U : 7U);
    EXPECT_EQ(m_log.Errors(), "");
}

// Nothing settles before the receiver is destroyed, so it has to close with pictures and cursor
// messages possibly still in work.
TEST_P(AnyChannelTest, GoesAwayCleanlyInAFlood)
{
    const ByteVector move = FromHex(Is(Stream::kSharingData) ? "00 01" : "00 03");
    for (uint16_t usId = 0; usId < 300; ++usId) {
        // The last ten pictures, 290 to 299, lose their first packet, so damaged ones are among
        // the load. Picture 0 refers to itself, and the cast is needed because a braced
        // initializer does not accept the int of usId - 1.
        Push({.usId = usId, .usRefId = static_cast<uint16_t>(usId ? usId - 1 : 0), .ulSize = 3000}, usId < 290);
        ByteVector packet = FromHex("30 00 0000 00000000");
        StoreBigEndian<uint32_t>(&packet[4], usId);
        packet.insert(packet.end(), move.begin(), move.end());
        // Eight bytes of header, two of flag and message type, and twelve zeros for position and
        // id make a full cursor move.
        packet.resize(22);
        m_receiver->ExtensionData(packet);
    }
    m_receiver.reset();
    EXPECT_TRUE(m_log.Has("the count of Bs buffer was created"));
}

using LayeredChannelTest = TypedChannelFixture;
// These channels share the six-byte video request; the sharing data channels use a ten-byte one
// and have tests of their own.
INSTANTIATE_TEST_SUITE_P(Channels, LayeredChannelTest,
                         testing::Values(kCameraRecv, kCameraParse, kScreenVideoRecv, kScreenVideoParse, kDesktopRecv),
                         ClassOf);

// Picture 2 asks because it is the first, although it is no base picture. Picture 3 is not worth a
// request except on a desktop channel. Picture 4 is a base picture and asks.
TEST_P(LayeredChannelTest, OnlyTheFirstPictureAndBasePicturesAreWorthARequest)
{
    Send({.usId = 2, .usRefId = 1, .bBase = false, .uSpatialId = 1});
    Send({.usId = 3, .usRefId = 1, .bBase = false, .uSpatialId = 1}, 300);
    // No time passes after picture 3, yet a desktop channel, which has just asked for 3, asks for
    // 4 too: the filter keeps its time for each spatial id.
    Send({.usId = 4, .usRefId = 1, .uSpatialId = 2}, 0);
    Send({.usId = 5, .usRefId = 1, .uSpatialId = 5}, 300);

    Blocks expected{FromHex("01 0002 0000 00"), FromHex("02 0004 0000 00")};
    if (Is(Stream::kDesktop))
        expected.insert(expected.begin() + 1, FromHex("01 0003 0000 00"));
    EXPECT_EQ(Requests(), expected);
    EXPECT_TRUE(Traced("::RequestRecovering() spatial_id >= MAX_SPATIAL_NUM! spatial_id = 5."));
}

// The result -511 costs just picture 2, and picture 3 still decodes. After -512 on picture 4
// nothing but an IDR picture will do, so the request marks the last decoded picture as not valid
// although 3 was decoded.
TEST_P(LayeredChannelTest, ACodecThatLostItsStateTakesOnlyAnIdrPicture)
{
    Send({1, 1});
    Send({.usId = 2, .usRefId = 1, .bBase = false, .nResult = -511});
    Send({3, 1});
    Send({.usId = 4, .usRefId = 3, .nResult = -512});
    // Without its state the codec gets no predicted picture, and requests are further apart: none
    // at 3000 ms after the last, one at 3001.
    Send({5, 3}, 3000);
    Send({6, 3}, 1);
    Send({7, 7});
    Send({8, 7});

    EXPECT_EQ(Shown(), (Ids{1, 3, 7, 8}));
    EXPECT_EQ(Requests(), (Blocks{FromHex("00 0004 0000 00"), FromHex("00 0006 0000 00")}));
    // The length 9 takes in the terminating zero of the eight characters, which the reported bytes
    // contain.
    if (!GetParam().bParses)
        EXPECT_EQ(m_receiver->Got().decoderErrors.at(1), std::string("broken_4", 9));
}

// Each picture here has its reference, so the requests come from the period alone and not from
// losses.
TEST_P(LayeredChannelTest, AsksForPeriodicIdrPicturesUntilOneComes)
{
    Send({1, 1});
    m_clock.Advance(600);
    if (CHANNEL(EnablePeriodIdrRequest(true)) == kNoInterface)
        return;

    // Picture 2 comes 1000 ms after IDR picture 1 and asks for nothing; picture 3, at 1001 ms,
    // does. While none arrives the request is repeated after 5000 ms, so 4 at 4999 is silent and 5
    // asks.
    Send({2, 1}, 400);
    Send({3, 2}, 1);
    Send({4, 3}, 4999);
    Send({5, 4}, 1);
    Send({6, 6});
    // IDR picture 6 starts a longer wait: nothing at 30000 ms after it, a request at 30001.
    Send({7, 6}, 30000);
    Send({8, 7}, 1);
    CHANNEL(EnablePeriodIdrRequest(false));
    Send({9, 8}, 60000);
    EXPECT_EQ(Requests(), (Blocks{FromHex("00 0003 0000 00"), FromHex("00 0005 0000 00"), FromHex("00 0008 0000 00")}));
}

using RecvChannelTest = TypedChannelFixture;
INSTANTIATE_TEST_SUITE_P(Channels, RecvChannelTest,
                         testing::Values(kCameraRecv, kDataRecv, kScreenVideoRecv, kDesktopRecv), ClassOf);

TEST_P(RecvChannelTest, DescribesWhatItDelivers)
{
    CHANNEL(EnablePostprocess(true));
    // The upper 32 bits of an NTP time are seconds, so picture 1 is tied to 5000 s. Picture 2
    // follows 40 ms later, which gives the expected 5000040 ms, with 1 ms allowed for rounding.
    SendReport(uint64_t{5000} << 32);
    Send({.usId = 1, .usRefId = 1, .uRotation = 1, .logicalSize = {60, 36}});
    // A logical size with a zero side is unusable, so the size of the decoded picture takes its
    // place.
    Send({.usId = 2, .usRefId = 1, .logicalSize = {60, 0}});

    const Received got = m_receiver->Got();
    ASSERT_EQ(got.pictures.size(), 2U);
    EXPECT_EQ(got.pictures[0].size, CScriptedCodec::kSize);
    EXPECT_EQ(got.pictures[1].ulTimestamp, NowMs());
    ASSERT_EQ(got.frameTimes.size(), 2U);
    EXPECT_NEAR(got.frameTimes[1], 5'000'040, 1);
    if (Is(Stream::kCamera)) {
        EXPECT_EQ(got.pictures[0].ulRotation, 90U);
        EXPECT_EQ(got.bitstreams[0].ulRotation, 90U);
        EXPECT_EQ(got.pictures[1].ulRotation, 0U);
        EXPECT_EQ(got.pictures[0].ulFlags, kFrameCubicUpscale);
    } else {
        // Sharing data delivers the decoded size even where the picture carries a usable logical
        // size.
        EXPECT_EQ(got.pictures[0].logicalSize, Is(Stream::kSharingData) ? CScriptedCodec::kSize : (ASSize{60, 36}));
        EXPECT_EQ(got.pictures[1].logicalSize, CScriptedCodec::kSize);
        EXPECT_EQ(got.pictures[1].ulId, 2U);
        EXPECT_EQ(got.pictures[1].ulQuantisers, 4U);
    }
    uint32_t ulInfo = 0;
    EXPECT_EQ(CHANNEL(GetDecodeInfo(&ulInfo)), Is(Stream::kDesktop) ? kNoInterface : kOk);
    EXPECT_EQ(ulInfo, Is(Stream::kDesktop) ? 0U : 77U);
}

TEST_P(RecvChannelTest, HoldsAnEarlyPictureUntilItsPlayTime)
{
    // This reference keeps the schedule alive after the receiver is gone, so that its open timers
    // can still be counted at the end.
    const RefPtr<CInstantSchedule> pSchedule = m_receiver->pSchedule;
    // Uses Push() because Settle() would wait for the very picture that is being held; the clock
    // does not move either.
    const auto sendEarly = [&](const ScriptedPicture& picture) {
        pSchedule->bHeld = true;
        Push(picture);
        return Eventually([&] { return pSchedule->pWaiting != nullptr; });
    };
    m_receiver->SetCipher(&m_cipher);
    Send({1, 1});

    // The filter goes, and the decrypted bits with it, while the picture waits.
    const ScriptedPicture encrypted{.usId = 2, .usRefId = 1, .pCipher = &m_cipher};
    ASSERT_TRUE(sendEarly(encrypted));
    m_receiver->SetCipher(nullptr);
    EXPECT_EQ(Shown(), Ids{1});
    pSchedule->Resume();
    Settle();
    EXPECT_EQ(Shown(), (Ids{1, 2}));
    if (!Is(Stream::kDesktop)) {
        const Bitstream reported = m_receiver->Got().bitstreams.at(1);
        EXPECT_EQ(reported.bytes, encrypted.ClearBytes());
        // Sharing video reports no delay for the held picture, while camera and sharing data
        // report one.
        EXPECT_EQ(reported.ulDelayMs == 0, Is(Stream::kSharingVideo));
    }

    // When the schedule cannot set a timer, the picture is shown without waiting instead of being
    // lost.
    pSchedule->bFails = true;
    Send({3, 2});
    EXPECT_EQ(Shown(), (Ids{1, 2, 3}));
    EXPECT_TRUE(Traced("::Thread_Decoding() m_pTimeSchedule->AdviseTime failed. sr = 0x80000001."));

    pSchedule->bFails = false;
    m_clock.Advance(CScriptedStream::kFrameMs);
    ASSERT_TRUE(sendEarly({4, 3}));
    // Closing while picture 4 waits must end the wait and give its timer back.
    m_receiver.reset();
    EXPECT_EQ(pSchedule->nOpenTimers, 0);
}

TEST_P(RecvChannelTest, SkipsOldPicturesForAWhile)
{
    // Picture 1 is stamped 3600 before the 32-bit wrap, so it is older than the limit 0 only if
    // the comparison allows for the wrap.
    m_stream->ulNextTimestamp = 0U - 3600;
    if (CHANNEL(SetOldFrameSkip(0, 100)) == kNoInterface)
        return;
    Send({1, 1});
    Send({2, 1});
    // Picture 3 is below the new limit and comes at 100 ms, still within the time set, so it is
    // skipped. Picture 4 is also below it but comes at 101 ms and is shown. Skipped pictures are
    // still decoded, or 2 and 4 would lack their references.
    CHANNEL(SetOldFrameSkip(90000, 100));
    Send({3, 2}, 100);
    Send({4, 3}, 1);
    EXPECT_EQ(Shown(), (Ids{2, 4}));
}

using ChannelTest = ChannelFixture;

// Any other failure, as on picture 2, drops the picture silently. Picture 4 fails for want of
// picture 3, but only 40 ms after the request for 3, so the filter holds it back.
TEST_F(ChannelTest, SharingDataAsksAtOnceOnlyForADamagedPicture)
{
    for (const ChannelType& type : {kDataRecv, kDataParse}) {
        Open(type);
        Send({1, 1});
        Send({.usId = 2, .usRefId = 1, .nResult = Code_BitstreamErr - 1});
        Send({.usId = 3, .usRefId = 1, .nResult = Code_BitstreamErr});
        Send({4, 3});
        Send({5, 1});
        EXPECT_EQ(Shown(), (Ids{1, 5}));
        EXPECT_EQ(Requests(), Blocks{FromHex("00 0003 01 0001 01 0001 01")});
    }
}

TEST_F(ChannelTest, TracesTheAudioReferenceInItsOwnWords)
{
    const struct
    {
        ChannelType type;
        const char* szEnd;
    } cases[] = {{kCameraRecv, "."}, {kCameraParse, "."}, {kScreenVideoRecv, "."}, {kDesktopRecv, ""}};
    for (const auto& [type, szEnd] : cases) {
        Open(type);
        // 7 << 32 is the 30064771072 in the expected text, that is 7 seconds in NTP form.
        CHANNEL(UpdateRefNTPTimestamp(uint64_t{7} << 32));
        const std::string strStart = std::string(type.szClass) +
                                     "::UpdateRefNTPTimestamp() ssrc = 16909060, ullNTPTimestamp = 30064771072, "
                                     "ullNTPTimeMs = ";
        const std::string strEnd = ", now = " + std::to_string(NowMs()) + szEnd;
        size_t nFound = 0;
        // The log keeps the lines of earlier cases, but the class name at the start tells them
        // apart.
        for (const CTraceLog::Line& line : m_log.Lines()) {
            if (line.strText.find(strStart) == std::string::npos)
                continue;
            ++nFound;
            // Some traces name their object after the text.
            const std::string text = line.strText.substr(0, line.strText.find(" this="));
            EXPECT_TRUE(text.ends_with(strEnd)) << line.strText;
        }
        EXPECT_EQ(nFound, 1U) << type.szClass;
    }
}

// The first cursor is delivered despite the hold; the second, stamped 0x40 later, has to wait for
// its time, so the count stays at 1 until the channel closes.
TEST_F(ChannelTest, ACursorsWaitEndsWithItsChannel)
{
    Open(kDataRecv);
    const RefPtr<CInstantSchedule> pSchedule = m_receiver->pSchedule;
    pSchedule->bHeld = true;
    m_receiver->ExtensionData(FromHex("30 00 0000 00001000  00 01 00000009 00000008 00000007"));
    m_receiver->ExtensionData(FromHex("30 00 0001 00001040  00 01 00000001 00000002 00000007"));
    ASSERT_TRUE(Eventually([&] { return pSchedule->pWaiting != nullptr; }));
    EXPECT_EQ(m_receiver->CursorCount(), 1U);
    m_receiver.reset();
    EXPECT_EQ(pSchedule->nOpenTimers, 0);
}

TEST_F(ChannelTest, AFailedCreationLeavesNothingBehind)
{
    RefPtr<IVideoSession> pSession;
    RefPtr<IVideoFrameAllocator> pMisaligned;
    RefPtr<IVideoRecvChannel> pChannel;
    ASSERT_EQ(m_content.CreateVideoSession(nullptr, pSession.Put()), kOk);
    ASSERT_EQ(CVideoFrameAllocator::CreateInstance(8, pMisaligned.Put()), kOk);
    // An alignment of 8 makes the decoder refuse after the session has begun the creation. The
    // same SSRC must still be free for the next attempt.
    EXPECT_EQ(pSession->CreateVideoRecvChannel(kSSRC, 0, nullptr, pMisaligned.Get(), pChannel.Put()), kFailed);
    EXPECT_TRUE(m_log.Has("CVideoDecoder::Init() allocator need 16 byte aligned! alignment = 8."));
    EXPECT_FALSE(m_log.Has("Unregister"));

    // Nor does a channel need an observer or an input.
    ASSERT_EQ(pSession->CreateVideoRecvChannel(kSSRC, 0, nullptr, nullptr, pChannel.Put()), kOk);
    CScriptedStream stream(Stream::kCamera);
    // These pictures lead in turn to a recovery request, a decoder error and a delivery, each with
    // nobody to receive it.
    for (const ScriptedPicture& picture :
         {ScriptedPicture{2, 1}, {.usId = 3, .usRefId = 3, .nResult = Code_StateLost}, {4, 4}}) {
        const ByteVector packet = stream.Pack(picture)[0];
        pChannel->ReceiveRTPPacket(packet.data(), static_cast<uint32_t>(packet.size()), 0);
    }
    // Delivery is not finished when ReceiveRTPPacket() returns, so the trace has to be waited for.
    EXPECT_TRUE(m_log.WaitFor("DoDeliverVideo use time"));
    EXPECT_EQ(pChannel->AskForSendIDRFrame(), kOk);
}

} // namespace
} // namespace vantu::test
