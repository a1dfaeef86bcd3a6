// Renderers and tiles as what a capture or a receive channel feeds, through the library as a host loads it.
#include "facade/support/host.h"
#include "render/support/test_window.h"
#include "render/video_renderer.h"
#include "render/wall/video_wall_sub_renderer.h"
#include "support/frames.h"
#include "virtual_camera/virtual_camera.h"

#include <functional>
#include <new>

namespace vantu::test {
namespace {

constexpr uint32_t kSSRC = 0x11E7;

// An input of the host's own whose interface begins the object, so that it can be made at a given address.
class CHostInput final : public IVideoInput
{
public:
    KvResult QueryInterface(const KvIid& iid, void** ppOut) override
    {
        if (!(iid == IKvUnknown::kIid || iid == IVideoInput::kIid))
            return kNoInterface;
        *ppOut = this;
        AddRef();
        return kOk;
    }
    uint32_t AddRef() override { return ++m_ulRefs; }
    uint32_t Release() override { return --m_ulRefs; } // its maker destroys it
    KvResult ReceiveVideoFrame(IVideoFrame*, uint32_t, const VideoFrameExtraInfo*) override { return kOk; }

private:
    std::atomic<uint32_t> m_ulRefs = 1;
};

// A block of cbBlock from the heap, as the host's next object of that size would get it, that has room for a
// CHostInput at pAddress; null when the heap gives none in a few tries. The misses go back.
void* BlockHolding(const void* pAddress, size_t cbBlock)
{
    constexpr int kTries = 64;
    const auto* const pWanted = static_cast<const char*>(pAddress);
    std::vector<void*> misses;
    void* pFound = nullptr;
    for (int i = 0; i < kTries && !pFound; ++i) {
        char* const pBlock = static_cast<char*>(::operator new(cbBlock));
        if (pWanted >= pBlock && pWanted + sizeof(CHostInput) <= pBlock + cbBlock)
            pFound = pBlock;
        else
            misses.push_back(pBlock);
    }
    for (void* pMiss : misses)
        ::operator delete(pMiss);
    return pFound;
}

class RendererLinkTest : public LoadedFacadeTest
{
protected:
    struct Link
    {
        std::string strConnect;
        std::function<KvResult(IVideoInput*)> connect;
        std::function<KvResult(IVideoInput*)> disconnect;
    };

    void SetUp() override
    {
        ASSERT_TRUE(m_pCamera);
        ASSERT_OK(m_veneer.CreateVideoEngine(nullptr, &m_pEngine));
        ASSERT_OK(Capture().CreateDevice(nullptr, 0, &m_hDevice));
        ASSERT_OK(Capture().CreateCapture(m_hDevice, nullptr, 30, &m_hCapture));
        ASSERT_OK(Recv().CreateRecvChannel(kSSRC, 0, &m_hRecv));
    }

    void TearDown() override
    {
        EXPECT_OK(Recv().DestroyRecvChannel(m_hRecv));
        EXPECT_OK(Capture().DestroyCapture(m_hCapture));
        EXPECT_OK(Capture().DestroyDevice(m_hDevice));
        EXPECT_OK(m_veneer.DestroyVideoEngine(m_pEngine));
    }

    // A renderer, and a wall with a tile that holds another.
    struct Outlets
    {
        IVideoRenderer* hRenderer = nullptr;
        IVideoWallRenderer* hWall = nullptr;
        IVideoWallSubRenderer* hTile = nullptr;
        IVideoWallSubRenderer* hInner = nullptr;

        std::vector<IVideoInput*> Inputs() const { return {hRenderer, hTile, hInner}; }
    };

    void Make(Outlets& outlets) const
    {
        const VantuRect area{0, 0, 64, 64};
        ASSERT_OK(Renderers().CreateRenderer(m_rendererWindow.Handle(), &outlets.hRenderer));
        ASSERT_OK(Walls().CreateRenderer(m_wallWindow.Handle(), &area, &outlets.hWall));
        ASSERT_OK(Walls().CreateSubRenderer(outlets.hWall, &outlets.hTile));
        ASSERT_OK(Walls().SubRenderer_CreateSubRenderer(outlets.hTile, &outlets.hInner));
    }

    void Destroy(const Outlets& outlets) const
    {
        EXPECT_OK(Renderers().DestroyRenderer(outlets.hRenderer));
        EXPECT_OK(Walls().DestroySubRenderer(outlets.hInner));
        EXPECT_OK(Walls().DestroySubRenderer(outlets.hTile));
        EXPECT_OK(Walls().DestroyRenderer(outlets.hWall));
    }

    VideoCapture& Capture() const { return *m_pEngine->GetVideoCapture(); }
    VideoRecvChannel& Recv() const { return *m_pEngine->GetVideoRecvChannel(); }
    VideoRenderer& Renderers() const { return *m_pEngine->GetVideoRenderer(); }
    VideoWallRenderer& Walls() const { return *m_pEngine->GetVideoWallRenderer(); }

    // Every operation that connects a renderer or a tile, and the one that disconnects it again.
    std::vector<Link> Links() const
    {
        VideoRecvChannel& recv = Recv();
        VideoCapture& capture = Capture();
        const VideoRecvHandle hRecv = m_hRecv;
        const VideoCaptureHandle hCapture = m_hCapture;
        return {
            {"CVeneer_VideoRecvChannel::ConnectToRenderer",
             [&recv, hRecv](IVideoInput* p) { return recv.ConnectToRenderer(hRecv, p); },
             [&recv, hRecv](IVideoInput* p) { return recv.DisconnectFromRenderer(hRecv, p); }},
            {"CVeneer_VideoRecvChannel::ConnectToSubRenderer",
             [&recv, hRecv](IVideoInput* p) { return recv.ConnectToSubRenderer(hRecv, p); },
             [&recv, hRecv](IVideoInput* p) { return recv.DisconnectFromSubRenderer(hRecv, p); }},
            {"CVeneer_VideoCapture::ConnectCaptureToRenderer",
             [&capture, hCapture](IVideoInput* p) { return capture.ConnectCaptureToRenderer(hCapture, p); },
             [&capture, hCapture](IVideoInput* p) { return capture.DisconnectCaptureFromRenderer(hCapture, p); }},
            {"CVeneer_VideoCapture::ConnectCaptureToSubRenderer",
             [&capture, hCapture](IVideoInput* p) { return capture.ConnectCaptureToSubRenderer(hCapture, p); },
             [&capture, hCapture](IVideoInput* p) { return capture.DisconnectCaptureFromSubRenderer(hCapture, p); }},
        };
    }

    // They outlast the engine, which lets go of Direct3D in its own time.
    const CTestWindow m_rendererWindow{{64, 64}};
    const CTestWindow m_wallWindow{{64, 64}};
    const std::unique_ptr<CVirtualCamera> m_pCamera = CVirtualCamera::Plug({.ulWidth = 160, .ulHeight = 90});
    VideoEngine* m_pEngine = nullptr;
    IVideoCapDevice* m_hDevice = nullptr;
    VideoCaptureHandle m_hCapture = nullptr;
    VideoRecvHandle m_hRecv = nullptr;
};

TEST_F(RendererLinkTest, ALiveRendererATileOrAnInputOfTheHostsOwnIsConnectedAndDisconnected)
{
    Outlets outlets;
    ASSERT_NO_FATAL_FAILURE(Make(outlets));
    const auto pOwn = MakeComponent<CFrameCollector>();
    std::vector<IVideoInput*> inputs = outlets.Inputs();
    inputs.push_back(pOwn.Get());

    // Either kind of operation takes either kind of input.
    for (const Link& link : Links()) {
        for (IVideoInput* pInput : inputs) {
            EXPECT_OK(link.connect(pInput)) << link.strConnect << ' ' << pInput;
            EXPECT_OK(link.disconnect(pInput)) << link.strConnect << ' ' << pInput;
        }
    }
    EXPECT_EQ(m_log.Errors(), "");
    Destroy(outlets);
}

TEST_F(RendererLinkTest, AConnectRefusesARendererOrATileThatWasDestroyed)
{
    // Made last and destroyed, so that nothing live takes their place.
    Outlets outlets;
    ASSERT_NO_FATAL_FAILURE(Make(outlets));
    Destroy(outlets);

    for (const Link& link : Links()) {
        for (IVideoInput* pDead : outlets.Inputs()) {
            m_log.Clear();
            EXPECT_EQ(link.connect(pDead), kInvalidArgument) << link.strConnect << ' ' << pDead;
            EXPECT_TRUE(m_log.Has(Refusal(link.strConnect, pDead))) << link.strConnect << '\n' << m_log.Errors();
        }
    }
}

// The heap gives a destroyed renderer's or tile's storage to the host's later objects in time: one of them that has
// the address of the destroyed one is the host's own, and is taken.
TEST_F(RendererLinkTest, AnInputOfTheHostsOwnAtTheAddressOfADestroyedOneIsConnected)
{
    const VantuRect area{0, 0, 64, 64};
    IVideoWallRenderer* hWall = nullptr;
    ASSERT_OK(Walls().CreateRenderer(m_wallWindow.Handle(), &area, &hWall));
    struct Kind
    {
        std::string strName;
        size_t cbObject;
        std::function<IVideoInput*()> make;
        std::function<void(IVideoInput*)> destroy;
    };
    const Kind renderer{
        "renderer", sizeof(CVideoRenderer),
        [&] {
            IVideoRenderer* hRenderer = nullptr;
            EXPECT_OK(Renderers().CreateRenderer(m_rendererWindow.Handle(), &hRenderer));
            return static_cast<IVideoInput*>(hRenderer);
        },
        [&](IVideoInput* p) { EXPECT_OK(Renderers().DestroyRenderer(static_cast<IVideoRenderer*>(p))); }};
    const Kind tile{
        "tile", sizeof(CVideoWallSubRenderer),
        [&] {
            IVideoWallSubRenderer* hTile = nullptr;
            EXPECT_OK(Walls().CreateSubRenderer(hWall, &hTile));
            return static_cast<IVideoInput*>(hTile);
        },
        [&](IVideoInput* p) { EXPECT_OK(Walls().DestroySubRenderer(static_cast<IVideoWallSubRenderer*>(p))); }};

    // Enough others destroyed after it that the engine has surely let go of its storage.
    constexpr int kLaterOnes = 256;
    std::string strNeverBack;
    for (const Kind& kind : {renderer, tile}) {
        IVideoInput* const pDead = kind.make();
        ASSERT_TRUE(pDead) << kind.strName;
        kind.destroy(pDead);
        void* pBlock = BlockHolding(pDead, kind.cbObject);
        for (int i = 0; i < kLaterOnes && !pBlock; ++i) {
            tile.destroy(tile.make()); // tiles, as renderers take long to make
            pBlock = BlockHolding(pDead, kind.cbObject);
        }
        if (!pBlock) {
            strNeverBack += ' ' + kind.strName;
            continue;
        }

        m_log.Clear();
        auto* const pOwn = new (pDead) CHostInput; // the host's object, where the destroyed one was
        for (const Link& link : Links()) {
            EXPECT_OK(link.connect(pOwn)) << kind.strName << ' ' << link.strConnect;
            EXPECT_OK(link.disconnect(pOwn)) << kind.strName << ' ' << link.strConnect;
        }
        EXPECT_EQ(m_log.Errors(), "") << kind.strName;
        pOwn->~CHostInput();
        ::operator delete(pBlock);
    }
    EXPECT_OK(Walls().DestroyRenderer(hWall));
    if (!strNeverBack.empty())
        GTEST_SKIP() << "the heap never gave the storage of the destroyed" << strNeverBack << " back";
}

// A renderer that is destroyed while connected lives on until it is disconnected, but takes no new connection.
TEST_F(RendererLinkTest, ARendererDestroyedWhileConnectedIsConnectedNoMoreButStillDisconnected)
{
    IVideoRenderer* hRenderer = nullptr;
    ASSERT_OK(Renderers().CreateRenderer(m_rendererWindow.Handle(), &hRenderer));
    ASSERT_OK(Recv().ConnectToRenderer(m_hRecv, hRenderer));
    EXPECT_OK(Renderers().DestroyRenderer(hRenderer));

    m_log.Clear();
    EXPECT_EQ(Capture().ConnectCaptureToRenderer(m_hCapture, hRenderer), kInvalidArgument);
    EXPECT_TRUE(m_log.Has(Refusal("CVeneer_VideoCapture::ConnectCaptureToRenderer", hRenderer))) << m_log.Errors();
    EXPECT_OK(Recv().DisconnectFromRenderer(m_hRecv, hRenderer));
}

} // namespace
} // namespace vantu::test
