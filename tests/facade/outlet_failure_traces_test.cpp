// What a host hears when a call on a live renderer, wall, tile, view or capture fails: these need a window or a camera.
#include "facade/failure_traces.h"
#include "render/support/test_window.h"
#include "virtual_camera/virtual_camera.h"

#include <set>
#include <string>

namespace vantu::test {
namespace {

// Made before the engines and gone after them, which let go of Direct3D and the camera in their own time.
struct CWindowAndCamera
{
    const CTestWindow window{{64, 64}};
    const std::unique_ptr<CVirtualCamera> pCamera = CVirtualCamera::Plug({.ulWidth = 160, .ulHeight = 90});
};

class OutletFailureTracesTest : public CWindowAndCamera, public FailureTracesTest
{
protected:
    // Every operation of the interface that takes a handle, on each of the live handles, with zeros for the rest;
    // the handles' own Destroys are left out. A handle of another kind is refused as not live, which says why.
    template <class Interface>
    void ExpectEachFailureTraced(void* pFacade, const char* szName, std::initializer_list<const void*> handles,
                                 const std::set<std::string>& destroys) const
    {
        for (const void* handle : handles) {
            size_t nSlot = 0;
            for (const SlotEntry& entry : Slots<Interface>::entries) {
                const size_t n = nSlot++;
                if (!entry.bTakesHandle || destroys.contains(entry.szName))
                    continue;
                const auto [result, bUntraced] = FailsUntraced([&] { return CallSlot(pFacade, n, handle); });
                EXPECT_TRUE(!bUntraced || result == kNotImplemented)
                    << szName << "::" << entry.szName << " on " << handle << " gave 0x" << std::hex << result;
            }
        }
    }
};

TEST_F(OutletFailureTracesTest, EveryRendererWallAndTileCallThatFailsOnALiveHandleSaysWhy)
{
    ASSERT_TRUE(pCamera);
    VideoRenderer& renderers = *m_pVideo->GetVideoRenderer();
    VideoWallRenderer& walls = *m_pVideo->GetVideoWallRenderer();
    const VantuRect area{0, 0, 64, 64};
    IVideoRenderer* hRenderer = nullptr;
    IVideoWallRenderer* hWall = nullptr;
    IVideoWallSubRenderer* hTile = nullptr;
    ASSERT_OK(renderers.CreateRenderer(window.Handle(), &hRenderer));
    ASSERT_OK(walls.CreateRenderer(window.Handle(), &area, &hWall));
    ASSERT_OK(walls.CreateSubRenderer(hWall, &hTile));

    ExpectEachFailureTraced<VideoRenderer>(Facade(m_pVideo, 3), "VideoRenderer", {hRenderer}, {"DestroyRenderer"});
    ExpectEachFailureTraced<VideoWallRenderer>(Facade(m_pVideo, 4), "VideoWallRenderer", {hWall, hTile},
                                               {"DestroyRenderer", "DestroySubRenderer"});

    EXPECT_OK(renderers.DestroyRenderer(hRenderer));
    EXPECT_OK(walls.DestroySubRenderer(hTile));
    EXPECT_OK(walls.DestroyRenderer(hWall));
}

TEST_F(OutletFailureTracesTest, EveryCameraCallThatFailsOnALiveDeviceOrCaptureSaysWhy)
{
    ASSERT_TRUE(pCamera);
    VideoCapture& capture = *m_pVideo->GetVideoCapture();
    IVideoCapDevice* hDevice = nullptr;
    VideoCaptureHandle hCapture = nullptr;
    ASSERT_OK(capture.CreateDevice(nullptr, 0, &hDevice));
    ASSERT_OK(capture.CreateCapture(hDevice, nullptr, 30, &hCapture));

    ExpectEachFailureTraced<VideoCapture>(Facade(m_pVideo, 5), "VideoCapture", {hDevice, hCapture},
                                          {"DestroyDevice", "DestroyCapture"});

    EXPECT_OK(capture.DestroyCapture(hCapture));
    EXPECT_OK(capture.DestroyDevice(hDevice));
}

TEST_F(OutletFailureTracesTest, EveryViewAndScreenCaptureCallThatFailsOnALiveHandleSaysWhy)
{
    ASView& views = *m_pSharing->GetASView();
    ASCapture& captures = *m_pSharing->GetASCapture();
    ASViewHandle hView = nullptr;
    ASCaptureHandle hCapture = nullptr;
    ASSERT_OK(views.CreateView(window.Handle(), &hView));
    ASSERT_OK(captures.CreateCapture(false, &hCapture));

    ExpectEachFailureTraced<ASView>(Facade(m_pSharing, 6), "ASView", {hView}, {"DestroyView"});
    ExpectEachFailureTraced<ASCapture>(Facade(m_pSharing, 7), "ASCapture", {hCapture}, {"DestroyCapture"});

    EXPECT_OK(views.DestroyView(hView));
    EXPECT_OK(captures.DestroyCapture(hCapture));
}

} // namespace
} // namespace vantu::test
