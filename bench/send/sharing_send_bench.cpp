// What a 1080p screen that stands still costs each sharing channel, against one on which everything changes.
#include "core/frames/sharing_frame.h"
#include "core/ref_ptr.h"
#include "send/ladders.h"
#include "send/sender_host.h"
#include "support/bench.h"
#include "support/manual_clock.h"
#include "tov/support/scenes.h"
#include "vantu/content.h"
#include "vantu/vantu.h"

namespace vantu::test {
namespace {

constexpr Resolution kScreen{1920, 1080};
constexpr uint32_t kBandwidth = 20'000'000;
constexpr uint32_t kIntervalMs = 100;
constexpr int kFramesPerCall = 10;
constexpr int kCallsToSettle = 5;
constexpr int kRounds = 7;

// One channel in its session, showing pages of text in 32-bit colour.
template <class Session, class Channel>
struct Share
{
    // Frames of the page that is showing, or of a new page each time.
    void Show(bool bChanging)
    {
        // Built once for each kind of channel and shared by both of its shares. StaticVsFull makes
        // its first call outside the timing, so building the pages is not measured.
        static const std::vector<Bytes> pages = MakePages();
        const ASRgn all{0, 0, kScreen.ulWidth, kScreen.ulHeight};
        host.layers.clear();
        for (int i = 0; i < kFramesPerCall; ++i) {
            // Adds one or nothing. After a first changing call the id is 10 and page 10 % 3 = 1
            // shows; unchanging calls keep that id and page, while changing ones go on to pages 2,
            // 0 and 1.
            ulFrameId += bChanging;
            // Time moves on even when the picture does not, so a still screen arrives as a run of
            // new frames with the same id and an empty list of changed areas.
            ulTimestamp += kIntervalMs;
            clock.Advance(kIntervalMs);
            const ASFrame frame{ulFrameId,  pages[ulFrameId % pages.size()], {atBGR32, all.ulWidth, all.ulHeight},
                                all,        {&all, bChanging ? 1u : 0u},     {all.ulWidth, all.ulHeight},
                                ulTimestamp};
            (void)frame.DeliverTo(*pChannel); // The host counts what the channel makes of it.
        }
    }

    static std::vector<Bytes> MakePages()
    {
        std::vector<Bytes> pages;
        for (int nPage = 0; nPage < 3; ++nPage) {
            // The scene is kept in a variable because the span below only points into it.
            const Bytes text = TextScreen(kScreen.ulWidth, kScreen.ulHeight, INT32_MAX, nPage).Bytes();
            // The first 1920 x 1080 bytes of the scene, one for each pixel, become grey pixels of
            // four bytes, so a page takes 8,294,400 bytes.
            Bytes& page = pages.emplace_back();
            for (const uint8_t uLuma : std::span(text).first(static_cast<size_t>(kScreen.Area())))
                page.insert(page.end(), {uLuma, uLuma, uLuma, 0xFF});
        }
        return pages;
    }

    // Both shares of a comparison advance this one clock, by a second for each call of Show, while
    // each keeps its own frame id and timestamp.
    CManualClock& clock;
    // Declared before the session and the channel, so that it outlives them: the session is
    // created with its address.
    CSenderHost host{};
    RefPtr<Session> pSession{};
    RefPtr<Channel> pChannel{};
    uint32_t ulFrameId = 0;
    uint32_t ulTimestamp = 0;
};

// StaticVsFull picks one of these overloads by the type of the share. Each creates the session and
// then the channel, and sets up what its kind of channel needs before the first frame.
void Start(GContent& content, Share<IASSession, IASSendChannel>& share)
{
    const uint32_t ulEveryClass = 0x01'01'01'01;
    content.CreateASSession(&share.host, share.pSession.Put());
    share.pSession->CreateASSendChannel(1, 0, nullptr, share.pChannel.Put());
    share.pChannel->UpdateSubscriptionInfo(&ulEveryClass);
}

void Start(GContent& content, Share<IASSession, IASVideoSendChannel>& share)
{
    // The level asks for 10 Mbit/s, half of the bandwidth announced below, so the link does not
    // hold it back.
    const EncodeParam level = MakeLevel({{kScreen, 25, kBandwidth / 2}});
    const EncodeControllerInfo info = MakeInfo(kConnectMultiLayer, kScreen);
    content.CreateASSession(&share.host, share.pSession.Put());
    share.pSession->CreateASVideoSendChannel(1, 0, nullptr, share.pChannel.Put());
    share.pChannel->SetEncodeParamList(&level, 1, &info);
    share.pChannel->UpdateLevelThresold(0);
    share.pChannel->UpdateUplinkBandwidth(kBandwidth, 0);
}

void Start(GContent& content, Share<IDSSession, IDSSendChannel>& share)
{
    content.CreateDSSession(&share.host, share.pSession.Put());
    share.pSession->CreateDSSendChannel(1, 0, nullptr, share.pChannel.Put());
    share.pChannel->UpdateNetworkBandwidth(kBandwidth, 0);
}

// Both shares have channels of the same kind and differ only in what they are shown. A result of
// 0.1 means that a still screen costs a tenth of a changing one.
template <class Session, class Channel>
double StaticVsFull(GContent& content)
{
    CManualClock clock;
    Share<Session, Channel> still{clock};
    Share<Session, Channel> changing{clock};
    Start(content, still);
    Start(content, changing);
    // The still share first needs a page to stand still on. The 50 unchanged frames that follow
    // let the channel finish its work on that page before the timing starts.
    still.Show(true);
    for (int i = 0; i < kCallsToSettle; ++i)
        still.Show(false);
    return bench::MedianRatio([&] { still.Show(false); }, [&] { changing.Show(true); }, kRounds);
}

} // namespace
} // namespace vantu::test

int main()
{
    using namespace vantu;
    auto& content = *static_cast<GContent*>(GetAPISet(kApiSetContent));
    content.Init();
    // Each comparison releases its sessions before it returns, so the three do not overlap and
    // none is left at Uninit.
    bench::Report("static_vs_full", test::StaticVsFull<IASSession, IASSendChannel>(content));
    bench::Report("static_vs_full_as_video", test::StaticVsFull<IASSession, IASVideoSendChannel>(content));
    bench::Report("static_vs_full_desktop", test::StaticVsFull<IDSSession, IDSSendChannel>(content));
    content.Uninit();
}
