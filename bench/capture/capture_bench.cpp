/*
 * Measures two costs of capture: the time of the engine's MJPG conversion against a plain
 * TurboJPEG decode, and the picture-sized heap allocations per captured frame. For the second, a
 * virtual camera feeds a real capturer whose frames end in a mailbox, while the wrapped malloc
 * counts large blocks in one global counter. The DirectShow variant pushes pictures itself and
 * reads the counter around each batch; the Media Foundation variant is asked for pictures, so it
 * reads the counter inside its reply. Both let a few frames pass first, so that buffers made once
 * at the start are not charged to the steady state. The engine must be initialised before any
 * measurement and uninitialised after the last.
 */
#include <atomic>
#include <cstdlib>

#include "capture/mjpg_process.h"
#include "capture/test_jpeg.h"
#include "core/component.h"
#include "core/frames/input_guard.h"
#include "core/os/event.h"
#include "support/bench.h"
#include "vantu/capture_device.h"
#include "vantu/content.h"
#include "vantu/video_capturer.h"
#include "virtual_camera/camera_model.h"
#include "virtual_camera/mf_camera.h"
#include "virtual_camera/virtual_camera.h"

namespace vantu {
namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

constexpr uint32_t kWarmUpFrames = 5;
constexpr uint32_t kFrames = 100;

std::atomic<uint32_t> g_ulPictureAllocations = 0;
// Allocations of the virtual camera, which a real one makes in memory of its own, are not counted. A camera answers
// between two pictures, when the engine is not at work on the reading thread. (Not thread-local: that would allocate.)
std::atomic<bool> g_bInCamera = false;

// Unlike assert, this still checks when NDEBUG is defined. A failed step ends the program, so no
// figure is reported from a broken set-up.
void Require(bool bCondition)
{
    if (!bCondition)
        abort();
}

double MjpgVersusBareDecode(const std::vector<uint8_t>& jpeg)
{
    std::vector<uint8_t> picture(static_cast<size_t>(CMjpgProcess::DestinationSize(kWidth, kHeight)));
    CMjpgProcess process;
    const tjhandle hDecoder = tjInitDecompress();
    const auto ulSize = static_cast<unsigned long>(jpeg.size());
    // Both sides write to the same buffer, allocated beforehand, so neither is charged for its
    // output memory. The zeros for width and height tell TurboJPEG to keep the JPEG's own size,
    // and 4 is its row alignment.
    const double ratio = bench::MedianRatio(
        [&] { Require(process.Mjpg2I420(jpeg, kWidth, kHeight, picture)); },
        [&] { Require(tjDecompressToYUV2(hDecoder, jpeg.data(), ulSize, picture.data(), 0, 4, 0, 0) == 0); });
    tjDestroy(hDecoder);
    return ratio;
}

// Keeps the newest frame, as a send channel does.
class CMailbox final : public CComponent<IVideoInput, CVideoInputGuard>
{
public:
    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t, const VideoFrameExtraInfo*) override
    {
        // Replacing the reference gives up the frame before only now, so one frame is still held
        // while the next is being made.
        m_pNewest = RefPtr(pFrame);
        ++ulFrames;
        return kOk;
    }

    uint32_t ulFrames = 0;

private:
    RefPtr<IVideoFrame> m_pNewest;
};

// The first camera of the list, through the given framework.
RefPtr<IVideoCapturer> StartCapturer(GContent& content, uint32_t ulFramework, IVideoInput* pInput)
{
    RefPtr<IVideoFrameAllocator> pAllocator;
    RefPtr<IVideoCapDeviceMaker> pMaker;
    RefPtr<IVideoCapDevice> pDevice;
    RefPtr<IVideoCapDevice> pConverted;
    RefPtr<IVideoCapDeviceWin> pWindowsDevice;
    RefPtr<IVideoCapturer> pCapturer;
    // Order matters: each call uses pointers that earlier ones filled in, and && stops at the
    // first failure, before an empty pointer is used. The input is connected before Start, so that
    // the first frame has somewhere to go.
    Require(content.CreateVideoFrameAllocator(64, pAllocator.Put()) == kOk &&
            content.CreateVideoCapDeviceMaker(pMaker.Put()) == kOk && pMaker->GetDevice(0, pDevice.Put()) == kOk &&
            pDevice->QueryInterface(IVideoCapDeviceWin::kIid, pWindowsDevice.PutVoid()) == kOk &&
            pWindowsDevice->ConvertToDevice(&ulFramework, pConverted.Put()) == kOk &&
            content.CreateVideoCapturer(pConverted.Get(), nullptr, 0, pAllocator.Get(), pCapturer.Put()) == kOk &&
            pCapturer->ConnectInput(pInput) == kOk && pCapturer->Start() == kOk);
    return pCapturer;
}

double DirectShowAllocationsPerFrame(GContent& content, const GUID& subtype, bool bOwnAllocator,
                                     const std::vector<uint8_t>& picture)
{
    const CVirtualCamera camera(std::make_shared<CameraModel>());
    camera.Model()->formats = {{subtype, kWidth, kHeight}};
    camera.Model()->bOwnAllocator = bOwnAllocator;
    const auto pMailbox = MakeComponent<CMailbox>();
    // Declared last and so released first, while the mailbox and the camera still exist.
    const RefPtr<IVideoCapturer> pCapturer = StartCapturer(content, kFrameworkDirectShow, pMailbox.Get());

    const auto send = [&](uint32_t ulCount) {
        g_ulPictureAllocations = 0;
        while (ulCount-- > 0)
            camera.Model()->Send(picture);
        return g_ulPictureAllocations.load();
    };
    Require(send(kWarmUpFrames) > 0); // or the counting does not work
    // One stray allocation in the 100 frames gives 0.01, so even a rare one shows.
    const double perFrame = static_cast<double>(send(kFrames)) / kFrames;
    Require(pMailbox->ulFrames == kWarmUpFrames + kFrames);
    return perFrame;
}

// The source reader asks for one picture after the other, so the count runs from one request to another.
double MediaFoundationAllocationsPerFrame(GContent& content, const GUID& subtype, const std::vector<uint8_t>& picture)
{
    const CVirtualCamera camera(std::make_shared<CameraModel>());
    const auto pModel = std::make_shared<MfCameraModel>();
    pModel->pCamera = camera.Model();
    pModel->formats = {{subtype, kWidth, kHeight}};
    CEvent counted;
    uint32_t ulCounted = 0;
    // Request 5 checks and clears the counter in one step, and request 105 reads it, so the figure
    // covers the 100 pictures between them. ulCounted needs no lock: it is written before Set and
    // read after Wait.
    pModel->reply = [&](uint32_t ulRequest) {
        if (ulRequest == kWarmUpFrames)
            Require(g_ulPictureAllocations.exchange(0) > 0); // or the counting does not work
        else if (ulRequest == kWarmUpFrames + kFrames) {
            ulCounted = g_ulPictureAllocations;
            counted.Set();
        }
        // Building the reply copies the whole picture, 4,147,200 bytes for YUY2, which would
        // otherwise count as the engine's own allocation.
        g_bInCamera = true;
        MfReply reply{ulRequest < kWarmUpFrames + kFrames ? MfReply::Kind::kPlain : MfReply::Kind::kEndOfStream,
                      picture};
        g_bInCamera = false;
        return reply;
    };
    const CVirtualMfCamera mfCamera(pModel);
    const auto pMailbox = MakeComponent<CMailbox>();
    const RefPtr<IVideoCapturer> pCapturer = StartCapturer(content, kFrameworkMediaFoundation, pMailbox.Get());
    (void)counted.Wait(); // it waits for ever, so it cannot time out
    // The reply refers to locals of this function, so capture is stopped before they go, and
    // before the frame count is read.
    pCapturer->Stop();
    Require(pMailbox->ulFrames >= kWarmUpFrames + kFrames);
    return static_cast<double>(ulCounted) / kFrames;
}

} // namespace
} // namespace vantu

// The linker sends this program's calls of malloc, and so of new, through here.
extern "C" void* __real_malloc(size_t size);
extern "C" void* __wrap_malloc(size_t size)
{
    // The condition adds 0 or 1. The limit is 518,400 bytes, exactly one chroma plane of a
    // 1920x1080 I420 picture, so planes allocated singly count too. Nothing here may allocate, or
    // it would call itself.
    vantu::g_ulPictureAllocations += !vantu::g_bInCamera && size >= vantu::kWidth * vantu::kHeight / 4;
    return __real_malloc(size);
}

int main()
{
    using namespace vantu;
    GContent& content = *static_cast<GContent*>(GetAPISet(kApiSetContent));
    content.Init();
    const std::vector<uint8_t> jpeg = MakeJpeg(kWidth, kHeight, TJSAMP_422);
    const std::vector<uint8_t> yuy2(kWidth * kHeight * 2);

    bench::Report("mjpg_vs_turbojpeg", MjpgVersusBareDecode(jpeg));
    // The worst of the five paths is reported, so a good one cannot hide a bad one.
    bench::Report("capture_frame_allocations",
                  std::max({DirectShowAllocationsPerFrame(content, MEDIASUBTYPE_YUY2, false, yuy2),
                            DirectShowAllocationsPerFrame(content, MEDIASUBTYPE_YUY2, true, yuy2),
                            DirectShowAllocationsPerFrame(content, MEDIASUBTYPE_MJPG, false, jpeg),
                            MediaFoundationAllocationsPerFrame(content, MFVideoFormat_YUY2, yuy2),
                            MediaFoundationAllocationsPerFrame(content, MFVideoFormat_MJPG, jpeg)}));
    content.Uninit();
}
