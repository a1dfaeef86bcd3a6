/*
 * Drives a call between a sending channel and its receivers, in one process and on a clock that
 * moves when told. Each round of Frames reports bandwidth when a second has passed, advances clock
 * and relay alike, sends one picture and waits for the receivers. The picture's luma is kept in
 * m_luma, and Psnr later measures a viewer against it. Recovery requests travel the other way,
 * from a viewer's receiver through the relay to Recover. The source must be set up before Start or
 * SetLadder, which read its size, and an encoding level must be set before frames are worth
 * sending.
 */
#include "call/support/call.h"

#include "support/frames.h"
#include "support/wait.h"
#include "tov/support/scenes.h"
#include "transport/payload/recovery_request.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace vantu::test {

namespace {

constexpr uint32_t kOneReceiverAtFullRate = 0x00'01'00'00;
// The middle of the 8-bit chroma range means no colour, so screens sent as I420 are grey.
constexpr uint8_t kNeutralChroma = 128;

// Ends the process instead of failing one test, so code after a call may rely on the condition. It
// also serves in the constructor, which has no result to return.
void Require(bool bHolds, const char* szWhat)
{
    if (!bHolds) {
        std::fprintf(stderr, "The call cannot go on: %s.\n", szWhat);
        std::abort();
    }
}

// Drawing costs more than coding, so a short clip is drawn once and played to and fro.
const ByteVector& SceneFrame(VideoSize size, uint32_t ulFrame)
{
    constexpr int kClipFrames = 25;
    // A map never moves its elements, so a returned reference stays good while other sizes are
    // added. The map has no lock, so calls must not overlap.
    static std::map<std::tuple<uint32_t, uint32_t, int>, ByteVector> clips;
    // Frames 0 to 25 play forwards and 26 to 49 backwards: 1 gives 25 - |1 - 25| = 1, 26 gives 24,
    // 49 gives 1, and 50 starts again at 0.
    const int nFrame = kClipFrames - std::abs(static_cast<int>(ulFrame % (2 * kClipFrames)) - kClipFrames);
    ByteVector& pixels = clips[{size.ulWidth, size.ulHeight, nFrame}];
    // Empty means that the lookup has just made the entry, so the picture is drawn now.
    if (pixels.empty())
        pixels = MovingScene(size.ulWidth, size.ulHeight, nFrame).Bytes();
    return pixels;
}

// Grey pixels with the given luma, inside a black margin.
ByteVector ToBgra(const ByteVector& luma, VideoSize size, uint32_t ulMargin, bool bBottomUp)
{
    const uint32_t ulWidth = size.ulWidth + 2 * ulMargin;
    const uint32_t ulHeight = size.ulHeight + 2 * ulMargin;
    ByteVector pixels(4 * ulWidth * ulHeight);
    for (uint32_t y = 0; y < size.ulHeight; ++y) {
        // A bottom-up picture stores its top row last. With 180 rows and a margin of 10 there are
        // 200 rows in all, so row 0 goes to 189 and row 179 to 10.
        uint8_t* pPixel = &pixels[4 * ((bBottomUp ? ulHeight - 1 - ulMargin - y : ulMargin + y) * ulWidth + ulMargin)];
        // Stretches video-range luma to full range: 16 gives 0, 126 gives 128 and 235 gives 255.
        // Luma must lie within 16 to 235, or the cast to a byte wraps. Each value fills the four
        // bytes of a pixel.
        for (uint32_t x = 0; x < size.ulWidth; ++x)
            pPixel = std::fill_n(pPixel, 4, static_cast<uint8_t>((luma[y * size.ulWidth + x] - 16) * 255 / 219));
    }
    return pixels;
}

} // namespace

EncodeParam Level(std::initializer_list<LayerRate> layers)
{
    EncodeParam level{};
    for (const LayerRate& layer : layers) {
        // The count starts at zero and doubles as the index of the next layer. There is no bounds
        // check, so the list must fit the arrays of EncodeParam.
        const uint32_t i = level.ulSpatialLayerNum++;
        level.ulWidth[i] = layer.size.ulWidth;
        level.ulHeight[i] = layer.size.ulHeight;
        level.fFps[i] = layer.fFps;
        // Equal minimum, target and maximum leave no range of bitrates within a layer.
        level.ulBitrate[i] = level.ulMinBitrate[i] = level.ulMaxBitrate[i] = layer.ulBitrate;
    }
    return level;
}

size_t Viewer::CorruptPictures(const Viewer& reference) const
{
    const std::vector<Picture> sound = reference.receiver.Got().pictures;
    // Matches in order: each search starts after the last match, and a failed search leaves the
    // place as it is. Against A B C D, a viewer's A X D counts 1, for X; the missing B and C cost
    // nothing. A C B also counts 1, because B is sought after C.
    auto next = sound.begin();
    size_t corrupt = 0;
    for (const Picture& picture : receiver.Got().pictures) {
        const auto found = std::ranges::find(next, sound.end(), picture.hash, &Picture::hash);
        if (found == sound.end())
            ++corrupt;
        else
            next = found + 1;
    }
    return corrupt;
}

CCall::CCall(GContent& content, CManualClock& clock, CDecodeWatch& watch, Stream stream, uint32_t ulSeed)
    : relay(ulSeed), m_content(content), m_clock(clock), m_watch(watch), m_stream(stream)
{
    RefPtr<IVideoSession> pCamera;
    RefPtr<IASSession> pSharing;
    RefPtr<IDSSession> pDesktop;
    KvResult result = kFailed;
    if (stream == Stream::kCamera) {
        content.CreateVideoSession(&relay, pCamera.Put());
        // The emplace makes the fitting channel type the active one of the variant, and Put hands
        // out its empty pointer to be filled. Later calls through m_pSender depend on that choice.
        result =
            pCamera->CreateVideoSendChannel(kSSRC, 0, nullptr, m_pSender.emplace<RefPtr<IVideoSendChannel>>().Put());
        m_pSession = pCamera;
    } else if (stream == Stream::kDesktop) {
        content.CreateDSSession(&relay, pDesktop.Put());
        // Screen channels also get this object as their observer, which is how their extension
        // data reaches the relay.
        result = pDesktop->CreateDSSendChannel(kSSRC, 0, this, m_pSender.emplace<RefPtr<IDSSendChannel>>().Put());
        m_pSession = pDesktop;
    } else {
        content.CreateASSession(&relay, pSharing.Put());
        result = stream == Stream::kSharingData
                     ? pSharing->CreateASSendChannel(kSSRC, 0, this, m_pSender.emplace<RefPtr<IASSendChannel>>().Put())
                     : pSharing->CreateASVideoSendChannel(kSSRC, 0, this,
                                                          m_pSender.emplace<RefPtr<IASVideoSendChannel>>().Put());
        m_pSession = pSharing;
    }
    Require(result == kOk, "no sender");
    CHANNEL_CALL(*this, UpdateNTPTimestamp(GetNtpTime()));
}

CCall::~CCall()
{
    // The channel was given the relay's address and, for screens, this object's. Letting it go in
    // the body means that both are still whole, as are the viewers and the session.
    m_pSender = {};
}

void CCall::Start(uint32_t ulBitrate, uint32_t ulConnectType)
{
    CHANNEL_CALL(*this, UpdateSubscriptionInfo(&kOneReceiverAtFullRate));
    // One level with one layer. The default 40 ms between frames makes 1000 / 40 = 25 frames a
    // second.
    SetLadder({Level({{source.size, 1000.0F / static_cast<float>(source.ulFrameMs), ulBitrate}})}, ulConnectType);
}

void CCall::SetLadder(const std::vector<EncodeParam>& levels, uint32_t ulConnectType)
{
    EncodeControllerInfo info{};
    m_content.GetHelper()->GetEncodeControllerCfg(ulConnectType, 0, &info);
    // Set after the helper has filled the structure, so that its values cannot replace the size of
    // the source.
    info.ulCaptWidth = source.size.ulWidth;
    info.ulCaptHeight = source.size.ulHeight;

    // The last level counts as the top one, so the list must not be empty; the index ulLevels - 1
    // below needs this too.
    const EncodeParam& top = levels.back();
    std::vector<OperationPoint> points;
    for (uint32_t i = 0; i < std::min(top.ulSpatialLayerNum, kMaxOperationPoints); ++i)
        points.push_back({static_cast<int32_t>(top.ulWidth[i]), static_cast<int32_t>(top.ulHeight[i]), top.fFps[i]});

    const auto ulLevels = static_cast<uint32_t>(levels.size());
    CHANNEL_CALL(*this, SetEncodeParamList(levels.data(), ulLevels, &info));
    Report(0);
    // Allows the ladder up to its last level by index: 2 for three levels.
    CHANNEL_CALL(*this, UpdateLevelThresold(ulLevels - 1));
    CHANNEL_CALL(*this, SetOperationPoints(points.data(), static_cast<uint32_t>(points.size())));
    // Reported again, so that the sender hears of the bandwidth after its level and operation
    // points are in place and before the next frame.
    Report(0);
}

void CCall::Protect(IBitstreamEncryptionFilter* pCipher, uint32_t ulStrategy)
{
    CHANNEL_CALL(*this, SetBitstreamEncryption(ulStrategy, pCipher));
    for (Viewer& viewer : m_viewers)
        viewer.receiver.SetCipher(pCipher);
}

void CCall::EnableFec()
{
    // One constant for both ends, because the receivers must look for the payload type that the
    // sender uses. Viewers who join later are not told.
    constexpr int8_t kPayloadType = 111;
    CHANNEL_CALL(*this, SetFecConfig(1, kPayloadType));
    for (Viewer& viewer : m_viewers)
        CHANNEL_CALL(viewer.receiver, SetFecConfig(1, kPayloadType));
}

Viewer& CCall::Join(const ChannelType& type, const ReceiverOptions& options)
{
    // A deque does not move its elements when it grows at the end. The callbacks below and the
    // caller keep references to the viewer, which a vector could break at the next Join.
    Viewer& viewer = m_viewers.emplace_back(relay.AddRoute(), type, options);
    viewer.route.onRtp = [&viewer](auto packet) { viewer.receiver.Rtp(packet); };
    viewer.route.onRtcp = [&viewer](auto packet) { viewer.receiver.Rtcp(packet); };
    viewer.route.onExtensionData = [&viewer](auto packet) { viewer.receiver.ExtensionData(packet); };
    viewer.receiver.onRequest = [this, &viewer](const ByteVector& block) {
        // The block is captured by value, so its bytes last however late the relay runs the
        // function.
        relay.CarryBack(viewer.route, [this, block] { Recover(block); });
    };
    return viewer;
}

void CCall::Recover(const ByteVector& block)
{
    const std::optional<VideoRecoveryRequest> r = ReadVideoRecoveryBlock(block);
    // Screen channels take the parsed fields. A camera, or a block that cannot be parsed, gets the
    // raw bytes, whose length must fit in 8 bits.
    if (r && m_stream != Stream::kCamera)
        CHANNEL_CALL(*this, RecoverSequenceEx(r->spatial_id, r->layer_id, r->last_success_layer_id,
                                              r->b_last_success_layer_id_valid));
    else
        CHANNEL_CALL(*this, RecoverSequence(block.data(), static_cast<uint8_t>(block.size())));
}

void CCall::Frames(uint32_t ulCount)
{
    for (; ulCount > 0; --ulCount, ++m_ulFrames) {
        // True in the first frame of each second, even if frames miss the exact second: with 33
        // ms, 990 fails and 1023 passes, since 23 < 33. Time 0 is left out because nothing has
        // been sent yet.
        if (relay.Now() % 1000 < source.ulFrameMs && relay.Now() > 0) {
            uint16_t usWorstLoss = 0;
            // The sender hears one figure for the whole call, so the viewer with the greatest loss
            // decides it.
            for (Viewer& viewer : m_viewers)
                usWorstLoss = std::max(usWorstLoss, viewer.route.TakeLossReport());
            Report(usWorstLoss);
        }
        // Clock and relay must move by the same step, or send times and arrival times would drift
        // apart.
        m_clock.Advance(source.ulFrameMs);
        relay.Advance(source.ulFrameMs);
        Settle();

        if (m_stream == Stream::kCamera)
            SendCameraFrame();
        else
            SendScreen();
        // No time passes here. It gives the relay a turn with the packets of the frame just sent,
        // and the viewers then finish with them.
        relay.Advance(0);
        Settle();
    }
}

void CCall::Report(uint16_t usLoss)
{
    // ulBandwidth is public and read here, so a test that changes it between frames is heard at
    // the next report.
    CHANNEL_CALL(*this, UpdateUplinkBandwidth(ulBandwidth, usLoss));
    CHANNEL_CALL(*this, UpdateNetworkBandwidth(ulBandwidth, usLoss));
}

void CCall::SendCursor(const ASCursor& cursor)
{
    CHANNEL_CALL(*this, ReceiveCursorData(cursor.ulId, &cursor.info, &cursor.logicalSize, &cursor.position, NowMs()));
}

void CCall::Settle()
{
    for (const Viewer& viewer : m_viewers)
        viewer.receiver.WaitForWorker();
    // With bWaitsForDecoders clear, the short circuit skips the wait itself, not just the check,
    // so a stalled viewer cannot end the run.
    for (const Viewer& viewer : m_viewers)
        Require(!bWaitsForDecoders || viewer.receiver.Settle(m_watch), "a decoding thread hangs");
}

void CCall::SendCameraFrame()
{
    const auto [ulWidth, ulHeight] = source.size;
    const ByteVector& pixels = SceneFrame(source.size, m_ulFrames);
    // I420 begins with the luma plane, so the first width times height bytes are what Psnr needs.
    m_luma.assign(pixels.data(), pixels.data() + ulWidth * ulHeight);
    const RefPtr<IVideoFrame> pFrame = MakeFrame({vtI420, ulWidth, ulHeight});
    // Copied into a frame of its own, because the cached clip is shared by later frames.
    std::ranges::copy(pixels, ViewOf(pFrame).pData);
    pFrame->SetRotation(source.ulRotation);

    IVideoSendChannel& sender = *std::get<RefPtr<IVideoSendChannel>>(m_pSender);
    const VideoFrameExtraInfo extra{1000.0F / static_cast<float>(source.ulFrameMs)};
    sender.ReceiveVideoFrame(pFrame.Get(), NowMs() + source.ulStampOffsetMs, &extra);

    // The getter waits for the frame in progress.
    const uint32_t ulStartMs = SystemNowMs();
    // m_ulFrames does not yet count this frame, so the loop ends when the sender has processed one
    // more: the first frame waits for 1. The limit runs on the system clock, as the manual clock
    // stands still here.
    for (uint32_t ulProcessed = 0; ulProcessed <= m_ulFrames; std::this_thread::yield()) {
        sender.GetSendStatistics(nullptr, nullptr, nullptr, nullptr, nullptr, &ulProcessed, nullptr, nullptr);
        Require(SystemNowMs() - ulStartMs < kPatienceMs, "the sender hangs");
    }
}

void CCall::SendScreen()
{
    const VideoSize size = source.size;
    const size_t area = size.ulWidth * size.ulHeight;
    // Page rows are rounded up to an even length, 321 to 322. A page supplied by the test must
    // have that pitch too.
    const uint32_t ulPitch = (size.ulWidth + 1) & ~1U;
    // The page is set up for the first frame and again when the area changes; a page put into the
    // source in between waits for that.
    const bool bNewPage = m_luma.size() != area;
    if (bNewPage) {
        m_page = source.page.empty() ? TextScreen(ulPitch, 2 * size.ulHeight, INT32_MAX).Bytes() : source.page;
        m_luma.resize(area);
    }
    const bool bChanged = bNewPage || source.ulScrollRows > 0;
    m_ulScrolledRows += source.ulScrollRows;
    for (uint32_t y = 0; y < size.ulHeight; ++y) {
        // The page wraps round: for 180 rows it has 360, so after 350 scrolled rows the picture
        // starts at 350 and its row 10 is page row 0.
        const uint32_t ulPageRow = (m_ulScrolledRows + y) % (2 * size.ulHeight);
        std::copy_n(&m_page[ulPageRow * ulPitch], size.ulWidth, &m_luma[y * size.ulWidth]);
    }

    ByteVector pixels = m_luma;
    // I420 adds half the area for chroma, 57600 + 28800 bytes at 320 by 180. It draws no margin,
    // so ulMargin must be 0 there. Other types are taken as 32-bit pixels.
    if (source.astype == atI420)
        pixels.resize(area * 3 / 2, kNeutralChroma);
    else
        pixels = ToBgra(m_luma, size, source.ulMargin, source.astype == atBGR32VFlip);

    // The format counts the margin on both sides and the valid region leaves it out: 320 by 180
    // with a margin of 8 gives 336 by 196, valid from 8, 8.
    const ASFormat format{source.astype, size.ulWidth + 2 * source.ulMargin, size.ulHeight + 2 * source.ulMargin};
    const ASRgn valid{source.ulMargin, source.ulMargin, size.ulWidth, size.ulHeight};
    const ASRgn changed{0, 0, size.ulWidth, size.ulHeight};
    // Adds one when the content changed, so a still screen keeps its id.
    m_ulScreenId += bChanged;
    CHANNEL_CALL(*this, ReceiveASData(m_ulScreenId, pixels.data(), static_cast<uint32_t>(pixels.size()), &format,
                                      &valid, &changed, bChanged, &kLogicalSize, NowMs() + source.ulStampOffsetMs));
}

double CCall::Psnr(const Viewer& viewer) const
{
    const Received got = viewer.receiver.Got();
    if (got.pictures.empty())
        return 0;
    const VideoSize size = got.pictures.back().size;
    const uint32_t ulScale = source.size.ulWidth / size.ulWidth;
    // The picture may be a smaller layer, but only by a whole factor in both directions: 160 by 90
    // from 320 by 180 gives 2. A larger or uneven picture scores 0, like a viewer with none.
    if (ulScale == 0 || source.size != VideoSize{size.ulWidth * ulScale, size.ulHeight * ulScale})
        return 0;

    // Starts just above zero, so that identical pictures do not divide by zero; at 320 by 180 they
    // score about 186 dB.
    double dSquares = 1e-9;
    for (uint32_t y = 0; y < size.ulHeight; ++y) {
        for (uint32_t x = 0; x < size.ulWidth; ++x) {
            double dSum = 0;
            // Averages the block of source pixels behind one received pixel. For a scale of 2, n
            // from 0 to 3 visits the offsets (row, column) 0,0 then 0,1 then 1,0 then 1,1.
            for (uint32_t n = 0; n < ulScale * ulScale; ++n)
                dSum += m_luma[(y * ulScale + n / ulScale) * source.size.ulWidth + x * ulScale + n % ulScale];
            const double dError = dSum / (ulScale * ulScale) - got.lastLuma[y * size.ulWidth + x];
            dSquares += dError * dError;
        }
    }
    return 10 * std::log10(255.0 * 255 * size.ulWidth * size.ulHeight / dSquares);
}

std::vector<WirePacket> CCall::PicturesSince(uint32_t ulMs) const
{
    std::vector<WirePacket> packets = relay.Sent();
    // The limit is exclusive: a test can note relay.Now(), run some frames and get just the
    // pictures sent after it.
    std::erase_if(packets,
                  [&](const WirePacket& packet) { return packet.ulSentMs <= ulMs || !packet.StartsPicture(); });
    return packets;
}

} // namespace vantu::test
