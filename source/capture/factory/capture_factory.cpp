/*
 * Decides which Windows framework serves the cameras. For a device list it tries DirectShow, then
 * Media Foundation, then settles for an empty maker; for a capturer it asks the device which
 * framework it came from and passes it to the matching class.
 */
#include "capture/factory/capture_factory.h"

#include "capture/factory/hybrid_device_maker.h"
#include "windows/dscapture/device_maker_base.h"
#include "windows/dscapture/ds_video_capturer.h"
#include "windows/mfcapture/mf_video_capturer.h"

namespace vantu {
namespace {

// Overrides nothing, so its answers are the defaults of the base class.
class CEmptyVideoCapDeviceMaker final : public CVideoCapDeviceMakerBase
{
};

} // namespace

KvResult CVideoCapDeviceMaker::CreateInstance2(IVideoCapDeviceMaker** ppMaker)
{
    if (!ppMaker)
        return kInvalidArgument;
    const CallSite site(nullptr, "CVideoCapDeviceMaker", "CreateInstance2");
    const auto tryMaker = [&](uint32_t ulFramework, const char* szFailure) {
        return site.Check(Succeeded(CHybridVideoCapDeviceMaker::CreateMaker(ulFramework, ppMaker)), szFailure);
    };
    // The second call runs only if the first fails, so a working DirectShow keeps Media Foundation
    // from being asked.
    if (tryMaker(kFrameworkDirectShow, "try ds failed! next try mf.") ||
        tryMaker(kFrameworkMediaFoundation, "try mf failed! use empty maker."))
        return kOk;
    return CreateComponent<CEmptyVideoCapDeviceMaker>(ppMaker);
}

KvResult CVideoCapturer::CreateInstance(IVideoCapDevice* pDevice, const VideoFormat* pFormat, float fFramesPerSecond,
                                        IVideoFrameAllocator* pAllocator, IVideoCapturer** ppCapturer)
{
    if (!pDevice)
        return kInvalidArgument;
    const CallSite site(nullptr, "CVideoCapturer", "CreateInstance");
    uint32_t ulFramework = kFrameworkDirectShow;
    // Leaves before the casts below, which rely on a framework value that the device itself has
    // reported.
    if (const KvResult result = CHybridVideoCapDeviceMaker::GetFramework(site, pDevice, ulFramework); Failed(result))
        return result;

    // The static_cast checks nothing at run time; this comparison is what makes it match the
    // object's real class.
    if (ulFramework == kFrameworkMediaFoundation) {
        site.Info("CMFVideoCapturer::CreateInstance");
        return CMFVideoCapturer::CreateInstance(static_cast<CMFVideoCapDevice*>(pDevice), pFormat, fFramesPerSecond,
                                                pAllocator, ppCapturer);
    }
    site.Info("CDSVideoCapturer::CreateInstance");
    return CDSVideoCapturer::CreateInstance(static_cast<CDSVideoCapDevice*>(pDevice), pFormat, fFramesPerSecond,
                                            pAllocator, ppCapturer);
}

} // namespace vantu
