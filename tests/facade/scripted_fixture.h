// The facade over a factory that the test can make fail, and that has stand-ins for what needs a device or a window.
#pragma once

#include "core/api/content.h"
#include "core/frames/output.h"
#include "facade/support/video_host.h"
#include "support/frames.h"
#include "veneer/veneer.h"

namespace vantu::test {

// Puts the facade, CVeneer, on top of CScriptedContent, a factory whose overridden creations can
// be refused on demand or answered with the fakes defined here. A call passes through Refuses
// first, and then goes either to the real CContent or to a fake. A test scripts it through public
// fields set before it calls the facade, and afterwards reads the raw pointers noted there, which
// keep nothing alive. The two fixtures at the end own the log, the factory and the facade, and can
// hand a fake camera to a host.
class CFakeDevice final : public CComponent<IVideoCapDevice>
{
public:
    KvResult GetReadableName(char*, uint32_t*) override { return kFailed; }
    KvResult GetCapabilities(uint32_t, VideoCapCapability*) override { return kFailed; }
    KvResult GetUniqueString(char*, uint32_t*) override { return kFailed; }
    KvResult IsItMe(const wchar_t*) override { return kFailed; }
    KvResult CanShowProperties() override { return kFailed; }
    KvResult ShowProperties(const char*, uint32_t, WindowHandle) override { return kFailed; }
    KvResult GetCameraLevel(uint32_t*) override { return kFailed; }
    KvResult GetReservedValue(uint32_t* pulValue) override
    {
        *pulValue = ulInverted;
        return kOk;
    }
    // The ids are written even when bUsb is false, so the result alone tells a caller whether they
    // count.
    KvResult GetUsbVidPid(uint32_t* pulVid, uint32_t* pulPid) override
    {
        *pulVid = 0x1A2B;
        *pulPid = 0x0C5D;
        return bUsb ? kOk : kFailed;
    }

    bool bUsb = true;
    uint32_t ulInverted = 0;
};

// Lists the cameras that the test puts in it.
class CFakeDeviceMaker final : public CComponent<IVideoCapDeviceMaker>
{
public:
    // The list is fixed for the maker's life. Changing CScriptedContent::cameras later affects
    // only the makers created after that.
    explicit CFakeDeviceMaker(std::vector<RefPtr<IVideoCapDevice>> cameras) : m_cameras(std::move(cameras)) {}

    KvResult GetDevice(uint32_t ulIndex, IVideoCapDevice** ppDevice) override
    {
        // With one camera, index 0 is served and index 1 is refused with *ppDevice untouched. The
        // temporary RefPtr is a copy, so Detach gives the caller a reference of its own while the
        // list keeps its own.
        if (ulIndex >= m_cameras.size())
            return kFailed;
        *ppDevice = RefPtr(m_cameras[ulIndex]).Detach();
        return kOk;
    }
    KvResult GetDeviceNumber(uint32_t* pulCount) override
    {
        *pulCount = static_cast<uint32_t>(m_cameras.size());
        return kOk;
    }

private:
    const std::vector<RefPtr<IVideoCapDevice>> m_cameras;
};

// Delivers what the test gives it.
class CFakeCapturer final : public CComponent<COutputPort<IVideoCapturer, CVideoOutput>>
{
public:
    KvResult Start() override
    {
        // Calling an empty std::function throws, so each optional callback is tested first.
        if (onStart)
            onStart();
        ++ulStarts;
        return kOk;
    }
    KvResult Stop() override { return kOk; }
    KvResult GetOutputVideoFormat(VideoFormat*, float*) override { return kFailed; }
    KvResult GetCurrentCapDevice(IVideoCapDevice**) override { return kFailed; }

    // Stamps the frame with the present time. Start isn't checked, so a test can deliver before it
    // or after Stop.
    void Deliver(const RefPtr<IVideoFrame>& pFrame) { m_output.DoDeliverVideo(pFrame.Get(), NowMs(), nullptr); }

    std::function<void()> onStart; // Runs inside Start.
    uint32_t ulStarts = 0;         // Counted after onStart, so that a capturer freed meanwhile is noticed.
};

// Refuses every motion, and says whether it was told to invert the tilt.
class CFakeStandControllor final : public CComponent<IPTZFControllor, IKUBIPTZFControllor>
{
public:
    KvResult Start(int8_t, int8_t, int8_t, int8_t, uint32_t) override { return kFailed; }
    KvResult Continue(int8_t, int8_t, int8_t, int8_t) override { return kFailed; }
    // The callback runs before the refusal is returned, so the caller sees a failure although
    // onStop has done its work.
    KvResult Stop(int8_t, int8_t, int8_t, int8_t) override
    {
        if (onStop)
            onStop();
        return kFailed;
    }
    KvResult GetCapabilities(bool*, bool*, bool*, bool*) override { return kFailed; }
    // The one call here that succeeds. The last value given stays readable in bTiltInverted.
    KvResult SetTiltInverted(bool bInverted) override
    {
        bTiltInverted = bInverted;
        return kOk;
    }

    bool bTiltInverted = false;
    std::function<void()> onStop; // Runs inside Stop, as if it reached the camera.
};

// Takes whatever a producer feeds it, and has nothing to show.
class CFakeView final : public CComponent<IASView>
{
public:
    KvResult ReceiveCursorData(uint32_t, const ASCursorInfo*, const ASSize*, const ASPoint*, uint32_t) override
    {
        return kOk;
    }
    // No argument is read, so null pointers and zero lengths are accepted too.
    KvResult ReceiveASData(uint32_t, const uint8_t*, uint32_t, const ASFormat*, const ASRgn*, const ASRgn*, uint32_t,
                           const ASSize*, uint32_t) override
    {
        return kOk;
    }
    KvResult AddPicture(uint32_t, const RenderPicDesc*) override { return kFailed; }
    KvResult DelPicture(uint32_t) override { return kFailed; }
    KvResult GetPicture(uint32_t, RenderPicDesc*) override { return kFailed; }
    KvResult ClearASData() override { return kFailed; }
    KvResult Lock() override { return kFailed; }
    KvResult Unlock() override { return kFailed; }
    KvResult UpdateView() override { return kFailed; }
    KvResult SetBackgroundColor(const VantuColor*) override { return kFailed; }
    KvResult GetBackgroundColor(VantuColor*) override { return kFailed; }
    KvResult UpdateViewPosition(int32_t, int32_t, uint32_t, uint32_t) override { return kFailed; }
    KvResult SetPresentMode(uint32_t, uint32_t) override { return kFailed; }
    KvResult GetPresentMode(uint32_t*, uint32_t*) override { return kFailed; }
    KvResult GetPictureSize(uint32_t*, uint32_t*) override { return kFailed; }
    KvResult SetViewportOrg(int32_t, int32_t) override { return kFailed; }
    KvResult GetViewportOrg(int32_t*, int32_t*) override { return kFailed; }
    KvResult EnableAutoScrollByFollowingCursor(uint8_t) override { return kFailed; }
    KvResult PreferenceForVideoContent(uint8_t) override { return kFailed; }
};

// The fields are plain and unlocked, so set them while no other thread is creating anything. The
// noted pointers dangle once the facade releases the component, and must not be used after that.
class CScriptedContent final : public CContent
{
public:
    // What a scripted refusal returns, so that a test can check for this very value at the far end
    // of the facade.
    static constexpr KvResult kRefusal = static_cast<KvResult>(0x80001234);

    // The creation after that many more is refused.
    std::optional<size_t> nCreationsLeft;
    // Runs at the start of each scripted creation, on the creating thread.
    std::function<void()> onCreation;
    // What each device maker lists.
    std::vector<RefPtr<IVideoCapDevice>> cameras;
    // Whether a view unit gets a view that can be fed, or none.
    bool bViews = false;

    // The last of each that was made, or given to a factory. None is a reference.
    CFakeCapturer* pCapturer = nullptr;
    IKvUnknown* pBeautifier = nullptr;
    IKvUnknown* pGrabber = nullptr;
    IKvUnknown* pPaneRenderer = nullptr;
    IASPaneClientLiteRenderCallback* pPaneCallback = nullptr;
    // Noted although the creation then reports kNotImplemented and makes nothing.
    IKUBIDeviceSink_RealTime* pStandSink = nullptr;
    // Empty until a control is created, which tells "never asked for" from port 0.
    std::optional<uint32_t> ulViscaPort;
    // Set only for a camera that isn't null; a null one is answered with kInvalidArgument and
    // leaves this and pControllor as they were.
    IKvUnknown* pControlledCamera = nullptr;
    CFakeStandControllor* pControllor = nullptr;

// The conditional evaluates the creation only if Refuses says no, so a refused call touches
// neither the out pointer nor a noted one. A creation with several steps is a comma expression
// ending in its result, and needs its own parentheses, or its commas would split the macro's
// arguments.
#define SCRIPTED(name, params, creation)                                                                               \
    KvResult name params override                                                                                      \
    {                                                                                                                  \
        return Refuses() ? kRefusal : creation;                                                                        \
    }
// The qualified name calls the base class directly; a plain call would be virtual and come back to
// the override without end. Init goes through here too, so it uses up one of nCreationsLeft like
// the rest.
#define REAL(name, params, args) SCRIPTED(name, params, CContent::name args)

    // clang-format off
    REAL(Init, (), ())
    REAL(CreateVideoSession, (IRtpTransport* p, IVideoSession** pp), (p, pp))
    REAL(CreateVideoSession2, (IRtpTransport* p, IVideoSession2** pp), (p, pp))
    REAL(CreateASSession, (IRtpTransport* p, IASSession** pp), (p, pp))
    REAL(CreateVideoTee, (IKvUnknown** pp), (pp))
    REAL(CreateVideoCoordinator, (IVideoFrameAllocator* p, IKvUnknown** pp), (p, pp))
    REAL(CreateVideoDirectionalCubicConverter, (IVideoFrameAllocator* p, IKvUnknown** pp), (p, pp))
    REAL(CreateVideoBackgroundExtractor, (IVideoFrameAllocator* p, IVideoBackgroundExtractor** pp), (p, pp))
    REAL(CreateVideoMixer, (IVideoFrameAllocator* p, IVideoMixer** pp), (p, pp))
    REAL(CreateHBLoginSource, (IVideoFrameAllocator* p, IHBLoginSource** pp), (p, pp))
    SCRIPTED(CreateVideoCapDeviceMaker, (IVideoCapDeviceMaker** pp), (*pp = MakeComponent<CFakeDeviceMaker>(cameras).Detach(), kOk))
    REAL(CreateVideoCapDevicesNotifier, (IVideoCapDeviceNotificationObserver* p, IKvUnknown** pp), (p, pp))
    REAL(CreateASTee, (IKvUnknown** pp), (pp))
    REAL(CreateASCoordinator, (IKvUnknown** pp), (pp))
    REAL(CreateASRepeater, (IASRepeater** pp), (pp))
    REAL(CreateASDataGrabber, (IASDataCB_RealTime* p, IKvUnknown** pp), (p, pp))
    SCRIPTED(CreateVideoDataGrabber, (IVideoDataCB_RealTime* p, IKvUnknown** pp),
             Noting(CContent::CreateVideoDataGrabber(p, pp), pp, pGrabber))
    SCRIPTED(CreateVideoFaceBeautifier, (IVideoFrameAllocator* p, IKvUnknown** pp),
             Noting(CContent::CreateVideoFaceBeautifier(p, pp), pp, pBeautifier))
    SCRIPTED(CreateVideoCapturer, (IVideoCapDevice*, const VideoFormat*, float, IVideoFrameAllocator*, IVideoCapturer** pp),
             (*pp = pCapturer = MakeComponent<CFakeCapturer>().Detach(), kOk))
    SCRIPTED(CreateASPaneClientLiteRender, (IASPaneClientLiteRenderCallback* p, IKvUnknown** pp),
             (pPaneCallback = p, Noting(CContent::CreateASTee(pp), pp, pPaneRenderer)))
    SCRIPTED(CreateKUBIControl, (IVideoCapturer*, IKUBIDeviceSink_RealTime* p, IKvUnknown**), (pStandSink = p, kNotImplemented))
    SCRIPTED(CreateVISCAControl, (uint32_t ulPort, IKvUnknown** pp),
             (ulViscaPort = ulPort, *pp = Query<IKvUnknown>(MakeComponent<CFakeDevice>()).Detach(), kOk))
    SCRIPTED(CreatePTZFControllor, (IKvUnknown* pCamera, IPTZFControllor** pp),
             pCamera ? (pControlledCamera = pCamera, *pp = pControllor = MakeComponent<CFakeStandControllor>().Detach(), kOk)
                     : kInvalidArgument)
    // A unit without a component, whose callbacks the test can raise.
    SCRIPTED(CreateASCapturer, (bool, IASCapturerObserver_RealTime*, IASCapturer**), kOk)
    SCRIPTED(CreateASView, (WindowHandle, IASViewObserver*, IASView** pp), (*pp = bViews ? MakeComponent<CFakeView>().Detach() : nullptr, kOk))
    // clang-format on

#undef REAL
#undef SCRIPTED

private:
    // With nCreationsLeft at 2, two calls pass while it falls to 1 and 0, the third is refused,
    // and the fourth passes again because the script has been cleared.
    bool Refuses()
    {
        // Runs before the count is looked at, so the callback can still set nCreationsLeft to 0
        // and have this very creation refused.
        if (onCreation)
            onCreation();
        // An empty count lets everything pass. The comparison uses the value from before the
        // decrement.
        if (!nCreationsLeft || (*nCreationsLeft)-- != 0)
            return false;
        // The decrement has just wrapped the count round from 0; clearing it drops that huge value
        // and limits the script to one refusal.
        nCreationsLeft.reset();
        return true;
    }

    // Takes the address of the out pointer, not its value: arguments are evaluated in no fixed
    // order, but the body surely runs after the creation. It adds no reference, and on a failure
    // it notes whatever the pointer then holds.
    static KvResult Noting(KvResult result, IKvUnknown** ppMade, IKvUnknown*& pNote)
    {
        pNote = *ppMade;
        return result;
    }
};

class ScriptedFacadeTest : public testing::Test
{
protected:
    // Runs after the members of derived fixtures are destroyed, such as m_host, but before
    // m_veneer and m_content are. What a host made must therefore be gone by now.
    ~ScriptedFacadeTest() override { EXPECT_EQ(m_log.Leaks(), ""); }

    // A camera that the test made, as the facade hands it to a host, who destroys it.
    IVideoCapDevice* HandOut(VideoCapture& capture, const RefPtr<IVideoCapDevice>& pCamera)
    {
        // Listed for this one call and cleared below, so that m_content doesn't keep the camera
        // alive. If the creation fails, the test is marked failed and null is returned.
        m_content.cameras = {pCamera};
        IVideoCapDevice* hDevice = nullptr;
        EXPECT_OK(capture.CreateDevice(nullptr, 0, &hDevice));
        m_content.cameras.clear();
        return hDevice;
    }

    // The order matters: m_veneer refers to m_content, so it's declared after it and destroyed
    // before it.
    CTraceLog m_log;
    CScriptedContent m_content;
    CVeneer m_veneer{m_content};
};

// With a camera that the test feeds.
class ScriptedCameraTest : public ScriptedFacadeTest
{
protected:
    // The handle is destroyed as soon as the camera is open, so tests run with a capture that must
    // do without the host's handle.
    ScriptedCameraTest()
    {
        IVideoCapDevice* const hDevice = HandOut(m_host.capture, MakeComponent<CFakeDevice>());
        m_host.OpenCamera(hDevice);
        EXPECT_OK(m_host.capture.DestroyDevice(hDevice));
    }

    CVideoHost m_host{m_veneer, 1};
    VideoCapture& m_capture = m_host.capture;
    // A reference, not a copy, so it follows the host if its handle changes.
    const VideoCaptureHandle& m_hCapture = m_host.hCapture;
};

} // namespace vantu::test
