#pragma once

#include "windows/dscapture/capture_graph.h"
#include "windows/dscapture/capturer_base.h"
#include "windows/dscapture/cross_bar.h"
#include "windows/dscapture/ds_video_cap_device.h"
#include "windows/dscapture/filters/filter_interfaces.h"

namespace vantu {

// Runs one DirectShow camera in a graph of its own:
//
//   camera -> [MJPG transformer] -> sample grabber -> null renderer
//
// The grabber lends the camera engine frames to write into, so pictures arrive without a copy. They are delivered on
// the camera's streaming thread. Whether it is running is the graph's knowledge alone.
class CDSVideoCapturer final : public CImplements<CVideoCapturerBase, CCrossBarPort>
{
public:
    [[nodiscard]] static KvResult CreateInstance(CDSVideoCapDevice* pDevice, const VideoFormat* pFormat,
                                                 float fFramesPerSecond, IVideoFrameAllocator* pAllocator,
                                                 IVideoCapturer** ppOut)
    {
        return CreateComponent<CDSVideoCapturer>(ppOut, pDevice, pFormat, fFramesPerSecond, pAllocator);
    }

    CDSVideoCapturer() : CImplements("CDSVideoCapturer") {}
    [[nodiscard]] bool Init(CDSVideoCapDevice* pDevice, const VideoFormat* pFormat, float fFramesPerSecond,
                            IVideoFrameAllocator* pAllocator);

    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;

    KvResult Start() override;
    KvResult Stop() override;
    KvResult GetOutputVideoFormat(VideoFormat* pFormat, float* pfFramesPerSecond) override;

private:
    // The filters, while the graph is being built.
    struct Filters
    {
        ComPtr<IBaseFilter> pCamera;
        ComPtr<IPin> pCapturePin; // only when a format was set on it
        ComPtr<IBaseFilter> pTransformer;
        ComPtr<IBaseFilter> pGrabber;
        ComPtr<IBaseFilter> pRenderer;
    };

    void OnFinalRelease() override;

    [[nodiscard]] bool CreateGraph();
    [[nodiscard]] bool AddCamera(Filters& filters);
    [[nodiscard]] bool SetCameraFormat(CMediaType* pType, Filters& filters);
    [[nodiscard]] bool AddOwnFilters(const VideoFormat* pFormat, Filters& filters);
    void SetGrabberAcceptedType(const VideoFormat* pFormat);
    [[nodiscard]] bool ConnectFilters(const Filters& filters);
    [[nodiscard]] bool PrepareDecoder(IBaseFilter* pTransformer);

    static void OnGrabbedSample(const GrabbedSampleInfo* pSample);
    void IncomingFrame(const GrabbedSampleInfo& sample);
    RefPtr<IVideoFrame> TakeFrame(const GrabbedSampleInfo& sample);

    CaptureGraph m_graph;
    ComPtr<IMediaControl> m_pMediaControl;
    ComPtr<IQuonVideoSampleGrabber> m_pGrabber;
};

} // namespace vantu
