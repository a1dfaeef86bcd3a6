// Each kind of send channel in its session, driven frame by frame on a substitute clock.
#pragma once

#include "send/ladders.h"
#include "send/sender_host.h"
#include "support/engine_fixture.h"
#include "support/frames.h"
#include "support/manual_clock.h"
#include "support/wait.h"

namespace vantu::test {

constexpr uint32_t kSsrc = 0x1234;
constexpr uint32_t kFastLink = 4'000'000;

struct SendStatistics
{
    Resolution inputSize, topSize;
    uint32_t ulReceived, ulProcessed, ulTopEncoded, ulTopSent;
};

// Drives one channel from a single thread of test code: Frames moves the clock, calls the derived
// rig's Deliver and returns what reached the host. The host gathers layers for the whole test,
// while Frames and Seconds show only the new ones. A derived rig creates the session and the
// channel in its constructor, and its Start must run before frames can be expected to come out.
template <class Session, class Channel>
class SenderRig : public EngineTest
{
protected:
    using Layers = std::span<const SentLayer>;

    // Hands the channel frame number m_nFrame, and returns when the channel is done with it.
    virtual KvResult Deliver() = 0;

    // The layers that this sent.
    Layers Frames(uint32_t nCount)
    {
        // The span points into the host's vector, which may move its storage when it grows, so
        // finish with the result before sending more frames.
        const size_t nBefore = m_host.layers.size();
        for (uint32_t i = 0; i < nCount; ++i, ++m_nFrame) {
            // The clock moves before the delivery, so even the first frame comes one interval
            // after the start. The frame number grows afterwards, so the first delivery sees
            // number 0.
            m_clock.Advance(m_ulIntervalMs);
            m_lastResult = Deliver();
        }
        return Layers(m_host.layers).subspan(nBefore);
    }
    // It multiplies before it divides, which loses less to rounding: at 33 ms, four seconds are
    // 4000 / 33 = 121 frames, not 4 * 30 = 120. The default 40 ms gives 25 a second.
    Layers Seconds(uint32_t nCount) { return Frames(nCount * 1000 / m_ulIntervalMs); }

    // An id appears once for each IDR layer, in sending order, so it can repeat when the span
    // covers several frames.
    static std::vector<int> IdrLayers(Layers layers)
    {
        std::vector<int> ids;
        for (const SentLayer& layer : layers) {
            if (layer.IsIdr())
                ids.push_back(layer.SpatialId());
        }
        return ids;
    }

    static uint32_t FecPackets(Layers layers)
    {
        uint32_t ulCount = 0;
        for (const SentLayer& layer : layers)
            ulCount += layer.ulFecPackets;
        return ulCount;
    }

    // It starts from the first layer of the test and not from the last call of Frames, because a
    // decoder needs the pictures that later ones refer to.
    std::vector<Bytes> SentStream(uint8_t uSpatialId) const
    {
        std::vector<Bytes> pictures;
        for (const SentLayer& layer : m_host.layers) {
            if (layer.SpatialId() == uSpatialId)
                pictures.push_back(CSenderHost::Decrypted(layer));
        }
        return pictures;
    }

    // Unlike SentStream, this neither selects a spatial layer nor undoes the cipher.
    std::vector<Bytes> ObservedStream() const
    {
        std::vector<Bytes> pictures;
        for (const ObservedLayer& layer : m_host.observed)
            pictures.push_back(layer.data);
        return pictures;
    }

    SendStatistics Statistics()
    {
        SendStatistics s;
        // The four counters have one type, so the compiler would not notice two of them in the
        // wrong order.
        m_pChannel->GetSendStatistics(&s.inputSize.ulWidth, &s.inputSize.ulHeight, &s.topSize.ulWidth,
                                      &s.topSize.ulHeight, &s.ulReceived, &s.ulProcessed, &s.ulTopEncoded,
                                      &s.ulTopSent);
        return s;
    }

    uint64_t HeldBack()
    {
        uint64_t ullHeldBack = 0;
        m_pChannel->GetSendByteCounters(nullptr, &ullHeldBack);
        return ullHeldBack;
    }

    uint32_t Level()
    {
        // The start value keeps a call that writes nothing from looking like level 0.
        uint32_t ulLevel = UINT32_MAX;
        m_pChannel->GetCurEncodeStatus(&ulLevel, nullptr, nullptr, nullptr, nullptr);
        return ulLevel;
    }

    // Subscribes to the whole ladder, with one operation point for each layer of its top level.
    void SetLadder(const std::vector<EncodeParam>& levels, uint32_t ulConnectType)
    {
        // The size is taken from m_size here, so a test that wants another size must set it before
        // Start or SetLadder.
        const EncodeControllerInfo info = MakeInfo(ulConnectType, m_size);
        std::vector<OperationPoint> points;
        // The levels must not be empty, since the last one is read as the top level. A top level
        // of 90p and 180p gives two points.
        for (uint32_t i = 0; i < levels.back().ulSpatialLayerNum; ++i)
            points.push_back({int32_t(levels.back().ulWidth[i]), int32_t(levels.back().ulHeight[i]), 30, 0});
        const auto ulCount = static_cast<uint32_t>(levels.size());
        // A failed ASSERT leaves only this function: the calls below are skipped, but the test
        // that called it goes on.
        ASSERT_EQ(m_pChannel->SetEncodeParamList(levels.data(), ulCount, &info), kOk);
        m_pChannel->UpdateUplinkBandwidth(kFastLink, 0);
        // Levels count from zero, so a ladder of three has 2 as its highest level.
        m_pChannel->UpdateLevelThresold(ulCount - 1);
        m_pChannel->SetOperationPoints(points.data(), static_cast<uint32_t>(points.size()));
        m_pChannel->UpdateUplinkBandwidth(kFastLink, 0);
    }

    // Members are destroyed from the last to the first, so the channel's reference goes before the
    // session's, and both go before the host and the clock. Keep this order, because the channel
    // was given the host's address.
    CManualClock m_clock;
    CSenderHost m_host;
    RefPtr<Session> m_pSession;
    RefPtr<Channel> m_pChannel;
    Resolution m_size = kSize180p;
    uint32_t m_ulIntervalMs = 40;
    uint32_t m_nFrame = 0;
    KvResult m_lastResult = kOk;
};

// This is a ladder of one level that has two layers, not of two levels.
inline const std::vector kTwoLayers{MakeLevel({{kSize90p, 25, 100'000}, {kSize180p, 25, 300'000}})};

// Each rig has Start, which makes the channel send, and Report, which is the host's uplink report.
class CameraRig : public SenderRig<IVideoSession, IVideoSendChannel>
{
protected:
    static constexpr tovCodecKind kCodec = kTovCodecCamera;
    static constexpr uint32_t kReportPeriodMs = 5000;

    CameraRig()
    {
        // The checks are EXPECT because a fatal gtest assertion cannot be used in a constructor.
        // The session comes first, as it creates the channel.
        EXPECT_EQ(m_content.CreateVideoSession(&m_host, m_pSession.Put()), kOk);
        EXPECT_EQ(m_pSession->CreateVideoSendChannel(kSsrc, 0, &m_host, m_pChannel.Put()), kOk);
    }

    void Start() { SetLadder({MakeLevel({{kSize180p, 25, 300'000}})}, kConnectMultiLayer); }
    void Report(uint32_t ulBandwidth, uint16_t usLoss) { m_pChannel->UpdateUplinkBandwidth(ulBandwidth, usLoss); }

    RefPtr<IVideoFrame> NextFrame() const
    {
        RefPtr<IVideoFrame> pFrame = MakeFrame({vtI420, m_size.ulWidth, m_size.ulHeight});
        // The scene is packed I420 and is copied in one run, so the planes of the frame must
        // follow each other without gaps.
        std::ranges::copy(Scene(m_size, m_nFrame), ViewOf(pFrame).pData);
        pFrame->SetRotation(m_ulRotation);
        return pFrame;
    }

    KvResult Deliver() override
    {
        // The count is read before the frame goes in; read afterwards, it might already include
        // this frame, and the wait would run out.
        const uint32_t ulBefore = Statistics().ulProcessed;
        // The frame rate follows from the interval: 1000 / 40 = 25.
        const VideoFrameExtraInfo extra{1000.0f / static_cast<float>(m_ulIntervalMs)};
        const KvResult result = m_pChannel->ReceiveVideoFrame(NextFrame().Get(), NowMs(), &extra);
        // The host has no lock, so the test must not look at it until the frame is processed. A
        // frame that never raises the count fails this check.
        EXPECT_TRUE(Eventually([&] { return Statistics().ulProcessed > ulBefore; }));
        return result;
    }

    uint32_t m_ulRotation = 0;
};

template <class Session, class Channel>
class ScreenRig : public SenderRig<Session, Channel>
{
protected:
    static constexpr ASSize kLogicalSize{1600, 900};

    KvResult Deliver() override
    {
        const Resolution size = this->m_size;
        // A still frame repeats the last pixels and the last id. At least one moving frame must
        // come first, or there are no pixels to deliver. The scene follows the frame id, which
        // starts at 1, and not m_nFrame.
        if (!m_bStill)
            m_pixels = Scene(size, ++m_ulFrameId);
        const ASFormat format{atI420, size.ulWidth, size.ulHeight};
        const ASRgn all{0, 0, size.ulWidth, size.ulHeight};
        return this->m_pChannel->ReceiveASData(m_ulFrameId, m_pixels.data(), static_cast<uint32_t>(m_pixels.size()),
                                               &format, &all, &all, m_bStill ? 0 : 1, &kLogicalSize, NowMs());
    }

    Bytes m_pixels;
    uint32_t m_ulFrameId = 0;
    bool m_bStill = false;
};

class SharingDataRig : public ScreenRig<IASSession, IASSendChannel>
{
protected:
    static constexpr tovCodecKind kCodec = kTovCodecScreen;
    static constexpr uint32_t kReportPeriodMs = 10000;

    SharingDataRig()
    {
        EXPECT_EQ(m_content.CreateASSession(&m_host, m_pSession.Put()), kOk);
        EXPECT_EQ(m_pSession->CreateASSendChannel(kSsrc, 0, &m_host, m_pChannel.Put()), kOk);
    }

    void Start(uint32_t ulSubNum = 0x01'01'01) { m_pChannel->UpdateSubscriptionInfo(&ulSubNum); }
    void Report(uint32_t ulBandwidth, uint16_t usLoss) { m_pChannel->UpdateNetworkBandwidth(ulBandwidth, usLoss); }
};

class SharingVideoRig : public ScreenRig<IASSession, IASVideoSendChannel>
{
protected:
    static constexpr tovCodecKind kCodec = kTovCodecScreenVideo;
    static constexpr uint32_t kReportPeriodMs = 1000;

    SharingVideoRig()
    {
        EXPECT_EQ(m_content.CreateASSession(&m_host, m_pSession.Put()), kOk);
        EXPECT_EQ(m_pSession->CreateASVideoSendChannel(kSsrc, 0, &m_host, m_pChannel.Put()), kOk);
    }

    void Start() { SetLadder({MakeLevel({{kSize180p, 25, 300'000}})}, kConnectMultiLayer); }
    void Report(uint32_t ulBandwidth, uint16_t usLoss) { m_pChannel->UpdateUplinkBandwidth(ulBandwidth, usLoss); }
};

class DesktopRig : public ScreenRig<IDSSession, IDSSendChannel>
{
protected:
    static constexpr tovCodecKind kCodec = kTovCodecScreen;
    static constexpr uint32_t kReportPeriodMs = 1000;

    DesktopRig()
    {
        EXPECT_EQ(m_content.CreateDSSession(&m_host, m_pSession.Put()), kOk);
        EXPECT_EQ(m_pSession->CreateDSSendChannel(kSsrc, 0, &m_host, m_pChannel.Put()), kOk);
    }

    // No ladder or subscription is set for this channel: a bandwidth report is all that Start
    // gives it.
    void Start() { Report(kFastLink, 0); }
    void Report(uint32_t ulBandwidth, uint16_t usLoss) { m_pChannel->UpdateNetworkBandwidth(ulBandwidth, usLoss); }
};

} // namespace vantu::test
