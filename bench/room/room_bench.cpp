// What the room receive channel costs on top of its decoder: 1080p at 4 Mbit/s, a picture at a time as in a call.
#include "core/component.h"
#include "core/os/condition_variable.h"
#include "room/room_peer.h"
#include "support/bench.h"
#include "support/manual_clock.h"
#include "support/wait.h"
#include "vantu/content.h"
#include "vantu/vantu.h"

namespace vantu::test {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPictures = 30;
constexpr size_t kMaxPayload = 1200;
constexpr uint32_t kIntervalMs = 34;

class CDisplay : public CComponent<IVideoInput>
{
public:
    KvResult ReceiveVideoFrame(IVideoFrame*, uint32_t, const VideoFrameExtraInfo*) override
    {
        const CAutoLock lock(m_cs);
        ++m_nShown;
        m_cvShown.Wake();
        return kOk;
    }

    // A stream's first picture waits for the second.
    bool WaitFor(size_t nPictures)
    {
        const CAutoLock lock(m_cs);
        return nPictures == 1 || m_cvShown.WaitUntil(m_cs, kPatienceMs, [&] { return m_nShown == nPictures; });
    }

private:
    CCriticalSection m_cs;
    CConditionVariable m_cvShown;
    size_t m_nShown = 0;
};

bool Measure(GContent& content)
{
    CTestEncoder encoder;
    encoder.Configure({Layer(kWidth, kHeight, 30, 4'000'000)}, 30, kTovConnectRoomCamera);
    const std::vector<CodedLayer> clip = EncodeScene(encoder, kWidth, kHeight, kPictures);

    CManualClock clock;
    const RefPtr<CDisplay> pDisplay = MakeComponent<CDisplay>();
    RefPtr<IVideoSession2> pSession;
    RefPtr<IVideoRecvChannel2> pChannel;
    if (Failed(content.CreateVideoSession2(nullptr, pSession.Put())) ||
        Failed(pSession->CreateVideoRecvChannel2(kRoomSSRC, kRoomPayloadType, false, kVideoChannelTypeH264, 0, nullptr,
                                                 nullptr, pChannel.Put())))
        return false;
    pChannel->ConnectInput(pDisplay.Get());

    bool bSound = !clip.empty();
    CPacketiser source;
    size_t nSent = 0;
    const auto receive = [&] {
        for (const CodedLayer& picture : clip) {
            clock.Advance(kIntervalMs);
            for (const ByteVector& packet : source.H264(picture.nals, kMaxPayload))
                pChannel->ReceiveRTPPacket(packet.data(), static_cast<uint32_t>(packet.size()), NowMs());
            bSound = bSound && pDisplay->WaitFor(++nSent);
        }
    };

    CTestDecoder decoder;
    const auto decode = [&] {
        for (const CodedLayer& picture : clip)
            bSound &= decoder.DecodeNals(picture.nals) == Code_Ok;
    };

    bench::Report("room_receive_vs_decoder", bench::MedianRatio(receive, decode));
    return bSound;
}

} // namespace
} // namespace vantu::test

int main()
{
    auto& content = *static_cast<vantu::GContent*>(vantu::GetAPISet(vantu::kApiSetContent));
    content.Init();
    const bool bSound = vantu::test::Measure(content);
    content.Uninit();
    return bSound ? 0 : 1;
}
