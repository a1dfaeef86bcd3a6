/*
 * Makes components through the library's content object, keeps them alive together, then releases
 * them newest first and expects the library's trace to report no leak. Four fixture methods call
 * the factories by way of Create, which checks the result and files a reference in m_made; where
 * one product makes another, the pointer that Create returns leads to the next call. One Host,
 * owned by the fixture, stands behind the callbacks. The content object is initialised before the
 * first factory call, and m_made must be empty before it is uninitialised.
 */
#include "core/ref_ptr.h"
#include "support/loaded_engine.h"
#include "support/trace_log.h"
#include "vantu/session.h"
#include "vantu/sharing_filters.h"
#include "vantu/veneer.h"
#include "virtual_camera/camera_model.h"
#include "virtual_camera/virtual_camera.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <strmif.h>

namespace vantu {
namespace {

// The host's side of the components that insist on one.
struct Host final : IRtpTransport,
                    IVideoDataCB_RealTime,
                    IASDataCB_RealTime,
                    IVideoCapDeviceNotificationObserver,
                    ICastDockVideoPlugin,
                    ICastDockPlayTimeObserver
{
    KvResult SendRtpPacket(uint32_t, const uint8_t*, uint32_t) override { return kOk; }
    KvResult SendRtcpPacket(uint32_t, const uint8_t*, uint32_t, uint32_t, uint32_t) override { return kOk; }
    KvResult OnVideoDataCB(const uint8_t*, uint32_t, const VideoFormat*, const VideoRegion*, uint32_t, uint32_t,
                           const VideoFrameExtraInfo*) override
    {
        return kOk;
    }
    KvResult OnCursorDataCB(uint32_t, const uint8_t*, uint32_t, const ASSize*, const VantuRect*, uint32_t) override
    {
        return kOk;
    }
    KvResult OnASDataCB(uint32_t, const uint8_t*, uint32_t, const ASFormat*, const ASRgn*, const ASRgn*, uint32_t,
                        const ASSize*, uint32_t) override
    {
        return kOk;
    }
    KvResult OnVideoCapDeviceChange(const wchar_t*, VideoCapDeviceChange) override { return kOk; }
    KvResult Init() override { return kOk; }
    KvResult Uninit() override { return kOk; }
    KvResult InputData(const uint8_t*, uint32_t, uint32_t, uint32_t, IVideoFrameAllocator*) override { return kOk; }
    // Fails where its neighbours succeed: no frame is written through the pointer, and kOk would
    // claim one.
    KvResult OutputFrame(IVideoFrame**, uint32_t*) override { return kFailed; }
    KvResult DropData(const uint8_t*, uint32_t) override { return kOk; }
    void OnPlayTime(uint32_t) override {}
};

// It lasts until the program ends.
HWND NewWindow()
{
    // STATIC is a window class of the system, so none has to be registered. Without WS_VISIBLE the
    // window stays hidden, and a bare popup has no border, so its client area is the whole 64 by
    // 64.
    return CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
}

// The type of a factory's last argument, without its two stars.
template <class Factory, class... Params>
auto ProductOf(KvResult (Factory::*)(Params...)) -> std::remove_pointer_t<
    std::remove_pointer_t<std::tuple_element_t<sizeof...(Params) - 1, std::tuple<Params...>>>>*;

// Holds every component of the real library at once, and then lets go of them, the last first.
class EveryComponentTest : public testing::Test
{
protected:
    // Calls a factory method through its member pointer, with the address of a fresh pointer as
    // the last argument. The other arguments are deduced by value, so a null pointer has to be
    // written nullptr: a plain 0 would arrive as an int, which doesn't convert to a pointer.
    template <class Factory, class Operation, class... Args>
    auto* Create(Factory* pFactory, Operation create, Args... args)
    {
        // ProductOf is named in an unevaluated operand, so it needs no body. A last parameter of
        // type T** makes pProduct a T*.
        decltype(ProductOf(create)) pProduct = nullptr;
        // An EXPECT, because ASSERT returns without a value, which this function can't do. The
        // number counts from 0 in order of creation: the video allocator is 0, the tee after it 1.
        EXPECT_EQ((pFactory->*create)(args..., &pProduct), kOk) << "component " << m_made.size();
        EXPECT_TRUE(Query<IKvUnknown>(pProduct)) << "component " << m_made.size();
        // The factory's reference passes to m_made, and the caller gets a bare pointer that is
        // good as long as m_made holds the component.
        m_made.push_back(RefPtr<IKvUnknown>::Adopt(pProduct));
        return pProduct;
    }

    void CreateVideoElements(GContent* p)
    {
        // A 2 by 2 picture in I420 takes 4 bytes of luma and 1 for each of the two chroma planes.
        const uint8_t picture[6] = {};
        const VideoFormat format{vtI420, 2, 2};
        Create(p, &GContent::CreateVideoFrameAllocator, 16);
        Create(p, &GContent::CreateVideoTee);
        Create(p, &GContent::CreateVideoCoordinator, nullptr);
        Create(p, &GContent::CreateStillImageSource, picture, &format, nullptr, 1.0F, false, nullptr);
        Create(p, &GContent::CreateHBLoginSource, nullptr);
        Create(p, &GContent::CreateCastDockVideoSource, &m_host, &m_host, nullptr);
        Create(p, &GContent::CreateVideoRepeater);
        Create(p, &GContent::CreateVideoReshaper, nullptr);
        Create(p, &GContent::CreateVideoEffector, nullptr);
        // The inner call finishes first, so the mixer is filed before its port and released after
        // it.
        Create(Create(p, &GContent::CreateVideoMixer, nullptr), &IVideoMixer::CreateInputPort);
        Create(p, &GContent::CreateVideoDataGrabber, &m_host);
        Create(p, &GContent::CreateVideoBackgroundExtractor, nullptr);
        Create(p, &GContent::CreateVideoDeliverAdaptor);
        Create(p, &GContent::CreateVideoDirectionalCubicConverter, nullptr);
        Create(p, &GContent::CreateVideoFaceBeautifier, nullptr);
    }

    void CreateSharingElements(GContent* p)
    {
        Create(p, &GContent::CreateASTee);
        Create(p, &GContent::CreateASCoordinator);
        Create(p, &GContent::CreateASData2VideoFrameConverter, nullptr, nullptr);
        Create(p, &GContent::CreateASRepeater);
        Create(p, &GContent::CreateASDataGrabber, &m_host);
    }

    void CreateChannels(GContent* p)
    {
        auto* pCamera = Create(p, &GContent::CreateVideoSession, &m_host);
        Create(pCamera, &IVideoSession::CreateVideoSendChannel, 1, 0, nullptr);
        Create(pCamera, &IVideoSession::CreateVideoRecvChannel, 2, 0, nullptr, nullptr);
        Create(pCamera, &IVideoSession::CreateVideoParseChannel, 3, nullptr);

        for (const uint32_t ulType : {kVideoChannelTypeH264, kVideoChannelTypeH263}) {
            auto* pRoom = Create(p, &GContent::CreateVideoSession2, &m_host);
            Create(pRoom, &IVideoSession2::CreateVideoSendChannel2, 1, uint8_t{96}, ulType, 0);
            Create(pRoom, &IVideoSession2::CreateVideoRecvChannel2, 2, uint8_t{96}, false, ulType, 0, nullptr, nullptr);
        }

        auto* pData = Create(p, &GContent::CreateASSession, &m_host);
        Create(pData, &IASSession::CreateASSendChannel, 1, 0, nullptr);
        Create(pData, &IASSession::CreateASRecvChannel, 2, 0, false, nullptr);
        Create(pData, &IASSession::CreateASParseChannel, 3, nullptr);

        auto* pAsVideo = Create(p, &GContent::CreateASSession, &m_host);
        Create(pAsVideo, &IASSession::CreateASVideoSendChannel, 1, 0, nullptr);
        Create(pAsVideo, &IASSession::CreateASVideoRecvChannel, 2, 0, nullptr);
        Create(pAsVideo, &IASSession::CreateASVideoParseChannel, 3, nullptr);

        auto* pDesktop = Create(p, &GContent::CreateDSSession, &m_host);
        Create(pDesktop, &IDSSession::CreateDSSendChannel, 1, 0, nullptr);
        Create(pDesktop, &IDSSession::CreateDSRecvChannel, 2, 0, nullptr);
    }

    void CreateDevicesAndWindows(GContent* p)
    {
        // Index 0 needs a capture device to exist; the virtual camera that the test plugs in sees
        // to that on a machine without one.
        auto* pDevice = Create(Create(p, &GContent::CreateVideoCapDeviceMaker), &IVideoCapDeviceMaker::GetDevice, 0);
        Create(p, &GContent::CreatePTZFControllor,
               Create(p, &GContent::CreateVideoCapturer, pDevice, nullptr, 30.0F, nullptr));
        Create(p, &GContent::CreateVideoCapDevicesNotifier, &m_host);

        const VantuRect area{0, 0, 64, 64};
        Create(p, &GContent::CreateVideoRenderer, NewWindow());
        Create(Create(p, &GContent::CreateVideoWallRenderer, NewWindow(), &area),
               &IVideoWallRenderer::CreateSubRenderer);
        Create(p, &GContent::CreateASCapturer, false, nullptr);
        Create(p, &GContent::CreateASView, NewWindow(), nullptr);
    }

    Host m_host;
    std::vector<RefPtr<IKvUnknown>> m_made;
};

TEST_F(EveryComponentTest, IsCreatedAndReleasedWithoutALeak)
{
    CLoadedEngine engine;
    ASSERT_TRUE(engine.Load());
    // Set up before Init, to follow the library's run from there on, and declared after the
    // engine, so that it is destroyed first.
    const CTraceLog log(engine.ConfigrateTrace);
    GContent* pContent = &engine.Content();
    const auto pCamera = CVirtualCamera::Plug();
    pCamera->Model()->controls[CameraControl_Zoom] = {};

    ASSERT_EQ(pContent->Init(), kOk);
    CreateVideoElements(pContent);
    CreateSharingElements(pContent);
    CreateChannels(pContent);
    CreateDevicesAndWindows(pContent);

    // Nothing answers on this port; the capture tests have a camera that does.
    IKvUnknown* pNothing = nullptr;
    EXPECT_EQ(pContent->CreateVISCAControl(99, &pNothing), kFailed);
    EXPECT_EQ(pContent->CreateKUBIControl(nullptr, nullptr, &pNothing), kNotImplemented);
    EXPECT_EQ(pContent->CreateASPaneClientLiteRender(nullptr, &pNothing), kNotImplemented);
    // Shared by the three refusals above: a factory that refuses must leave the pointer null.
    EXPECT_EQ(pNothing, nullptr);

    // One at a time from the back, as clearing a vector promises no order. It has to happen before
    // Uninit, and m_made, being the fixture's, would outlive the local engine.
    while (!m_made.empty())
        m_made.pop_back();
    EXPECT_EQ(pContent->Uninit(), kOk);
    // Shows that the trace reached the end of Uninit, so an empty leak report below doesn't come
    // from a log that broke off early.
    EXPECT_TRUE(log.Has("CContent::Uninit() end."));
    EXPECT_EQ(log.Leaks(), "");
}

} // namespace
} // namespace vantu
