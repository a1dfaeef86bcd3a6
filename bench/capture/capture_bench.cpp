#include <atomic>
#include <cstdlib>

#include "capture/mjpg_process.h"
#include "capture/test_jpeg.h"
#include "core/component.h"
#include "core/frames/input_guard.h"
#include "support/bench.h"
#include "vantu/content.h"
#include "vantu/video_capturer.h"
#include "virtual_camera/camera_model.h"
#include "virtual_camera/virtual_camera.h"

namespace vantu {
namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

std::atomic<uint32_t> g_ulPictureAllocations = 0;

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
        m_pNewest = RefPtr(pFrame);
        ++ulFrames;
        return kOk;
    }

    uint32_t ulFrames = 0;

private:
    RefPtr<IVideoFrame> m_pNewest;
};

double AllocationsPerFrame(GContent& content, const GUID& subtype, bool bOwnAllocator,
                           const std::vector<uint8_t>& picture)
{
    constexpr uint32_t kWarmUpFrames = 5;
    constexpr uint32_t kFrames = 100;
    const CVirtualCamera camera(std::make_shared<CameraModel>());
    camera.Model()->formats = {{subtype, kWidth, kHeight}};
    camera.Model()->bOwnAllocator = bOwnAllocator;
    const auto pMailbox = MakeComponent<CMailbox>();
    RefPtr<IVideoFrameAllocator> pAllocator;
    RefPtr<IVideoCapDeviceMaker> pMaker;
    RefPtr<IVideoCapDevice> pDevice;
    RefPtr<IVideoCapturer> pCapturer;
    Require(content.CreateVideoFrameAllocator(64, pAllocator.Put()) == kOk &&
            content.CreateVideoCapDeviceMaker(pMaker.Put()) == kOk && pMaker->GetDevice(0, pDevice.Put()) == kOk &&
            content.CreateVideoCapturer(pDevice.Get(), nullptr, 0, pAllocator.Get(), pCapturer.Put()) == kOk &&
            pCapturer->ConnectInput(pMailbox.Get()) == kOk && pCapturer->Start() == kOk);

    const auto send = [&](uint32_t ulCount) {
        g_ulPictureAllocations = 0;
        while (ulCount-- > 0)
            camera.Model()->Send(picture);
        return g_ulPictureAllocations.load();
    };
    Require(send(kWarmUpFrames) > 0); // or the counting does not work
    const double perFrame = static_cast<double>(send(kFrames)) / kFrames;
    Require(pMailbox->ulFrames == kWarmUpFrames + kFrames);
    return perFrame;
}

} // namespace
} // namespace vantu

// The linker sends this program's calls of malloc, and so of new, through here.
extern "C" void* __real_malloc(size_t size);
extern "C" void* __wrap_malloc(size_t size)
{
    vantu::g_ulPictureAllocations += size >= vantu::kWidth * vantu::kHeight / 4;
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
    bench::Report("capture_frame_allocations",
                  std::max({AllocationsPerFrame(content, MEDIASUBTYPE_YUY2, false, yuy2),
                            AllocationsPerFrame(content, MEDIASUBTYPE_YUY2, true, yuy2),
                            AllocationsPerFrame(content, MEDIASUBTYPE_MJPG, false, jpeg)}));
    content.Uninit();
}
