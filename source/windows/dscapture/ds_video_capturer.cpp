#include "windows/dscapture/ds_video_capturer.h"

#include "core/frames/pixel_layout.h"
#include "windows/dscapture/dumps.h"
#include "windows/dscapture/filters/filter_factory.h"
#include "windows/dscapture/video_subtype.h"

namespace vantu {

bool CDSVideoCapturer::Init(CDSVideoCapDevice* pDevice, const VideoFormat* pFormat, float fFramesPerSecond,
                            IVideoFrameAllocator* pAllocator)
{
    const CallSite site = Site("Init");
    site.Info("begin");
    Filters filters;
    std::optional<CMediaType> type;
    if (!AcceptArguments(pDevice, pFormat, fFramesPerSecond, pAllocator) || !CreateGraph() || !AddCamera(filters) ||
        !site.Check(pDevice->QueryBastMatchedMediaType(pFormat, fFramesPerSecond, type),
                    "QueryBastMatchedMediaType failed!") ||
        !SetCameraFormat(type ? &*type : nullptr, filters) || !AddOwnFilters(pFormat, filters) ||
        !ConnectFilters(filters))
        return false;

    ProcessCrossBar(filters.pCamera.Get());
    AttachCameraControl(filters.pCamera.Get());
    if (!PrepareDecoder(filters.pTransformer.Get()))
        return false;
    Dump_Graph(m_graph.pGraph.Get());
    site.Info("end");
    return true;
}

void CDSVideoCapturer::OnFinalRelease()
{
    constexpr char kOperation[] = "Vantu::CDSVideoCapturer::Uninit";
    const CallSite site = Site("Uninit");
    site.Info("begin");
    if (m_pMediaControl)
        (void)Stop(); // teardown goes on whatever it answers
    if (m_pGrabber) {
        // A camera that has crashed may never let go of the graph.
        m_pGrabber->SetCallback(nullptr, nullptr);
        m_pGrabber->SetFrameAllocator(nullptr);
    }
    m_pExtend.Reset();
    ReleaseCom(m_pCrossbar, kOperation);
    ReleaseCom(m_pGrabber, kOperation);
    ReleaseCom(m_pMediaControl, kOperation);
    ReleaseCom(m_graph.pBuilder, kOperation);
    ReleaseCom(m_graph.pGraph, kOperation);
    site.Info("end");
}

KvResult CDSVideoCapturer::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    return m_pCrossbar ? CImplements::NonDelegatingQueryInterface(iid, ppOut)
                       : CVideoCapturerBase::NonDelegatingQueryInterface(iid, ppOut);
}

bool CDSVideoCapturer::CreateGraph()
{
    const CallSite site = Site("Init");
    return m_graph.Create(site) && site.CheckResult(m_graph.pGraph->QueryInterface(IID_PPV_ARGS(m_pMediaControl.Put())),
                                                    "QI IMediaControl failed.  hr=0x%x");
}

bool CDSVideoCapturer::AddCamera(Filters& filters)
{
    const CallSite site = Site("Init");
    const wchar_t* szName = m_pDevice->GetFriendlyName_i();
    filters.pCamera = m_pDevice->GenerateBaseFilter();
    return site.Check(filters.pCamera.Get(), "((CDSVideoCapDevice*)m_pDevice)->GenerateBaseFilter failed!") &&
           site.CheckGuarded("SafeAddFilter", "SafeAddFilter failed.   hr=0x%x",
                             [&] { return m_graph.pGraph->AddFilter(filters.pCamera.Get(), szName); });
}

bool CDSVideoCapturer::SetCameraFormat(CMediaType* pType, Filters& filters)
{
    const CallSite site = Site("Init");
    site.Info("dump queried pmt");
    Dump_AM_MEDIA_TYPE(pType);
    if (!pType)
        return true;

    ComPtr<IAMStreamConfig> pConfig;
    const auto findConfig = [&] {
        return m_graph.pBuilder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, filters.pCamera.Get(),
                                               IID_PPV_ARGS(pConfig.Put()));
    };
    if (!site.CheckGuarded("SafeFindInterface", "SafeFindInterface IAMStreamConfig failed.   hr=0x%x", findConfig) ||
        !site.CheckResult(pConfig->SetFormat(pType), "SetFormat failed.   hr=0x%x"))
        return false;
    // Connecting from the filter could pick another of its pins, which has not been told the format.
    // A failure is only traced.
    (void)site.CheckResult(pConfig->QueryInterface(IID_PPV_ARGS(filters.pCapturePin.Put())),
                           "QI IPin failed, the format may be lost.   hr=0x%x");
    return true;
}

bool CDSVideoCapturer::AddOwnFilters(const VideoFormat* pFormat, Filters& filters)
{
    const CallSite site = Site("Init");
    IGraphBuilder* pGraph = m_graph.pGraph.Get();
    if (!site.CheckResult(CFilterFactory::AddQuonVideoTransformer(pGraph, filters.pTransformer.Put()),
                          "CFilterFactory::AddQuonVideoTransformer failed.  hr=0x%x") ||
        !site.CheckResult(CFilterFactory::AddQuonVideoSampleGrabberFilter(pGraph, filters.pGrabber.Put()),
                          "CFilterFactory::AddQuonVideoSampleGrabberFilter failed.  hr=0x%x") ||
        !site.CheckResult(filters.pGrabber->QueryInterface(IID_PPV_ARGS(m_pGrabber.Put())),
                          "QI IQuonVideoSampleGrabber failed.  hr=0x%x"))
        return false;

    SetGrabberAcceptedType(pFormat);
    m_pGrabber->SetFrameAllocator(m_pAllocator.Get());
    m_pGrabber->SetCallback(OnGrabbedSample, this);
    return site.CheckResult(CFilterFactory::AddQuonNullVideoRenderer(pGraph, filters.pRenderer.Put()),
                            "CFilterFactory::AddQuonNullVideoRenderer failed.  hr=0x%x");
}

// The grabber never takes MJPG, which makes the graph put the transformer in front of it.
void CDSVideoCapturer::SetGrabberAcceptedType(const VideoFormat* pFormat)
{
    const VideoFormat format = pFormat ? *pFormat : VideoFormat{};
    const std::vector<GUID> subtypes = SubtypesOf(format.videotype == vtMJPG ? vtI420 : format.videotype);
    m_pGrabber->SetAcceptedMediaType(static_cast<LONG>(format.ulWidth), SignedHeight(format), subtypes.data(),
                                     static_cast<ULONG>(subtypes.size()));
}

bool CDSVideoCapturer::ConnectFilters(const Filters& filters)
{
    const auto render = [&](const GUID* pCategory, const GUID* pType, IUnknown* pSource, const char* szFailure) {
        return Site("Init").CheckGuarded("SafeRenderStream", szFailure, [&] {
            return m_graph.pBuilder->RenderStream(pCategory, pType, pSource, filters.pGrabber.Get(),
                                                  filters.pRenderer.Get());
        });
    };
    if (filters.pCapturePin) {
        return render(nullptr, nullptr, filters.pCapturePin.Get(),
                      "SafeRenderStream CapturePin -> Grabber -> Renderer failed.  hr=0x%x");
    }
    return render(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, filters.pCamera.Get(),
                  "SafeRenderStream SrcFilter -> Grabber -> Renderer failed.  hr=0x%x");
}

bool CDSVideoCapturer::PrepareDecoder(IBaseFilter* pTransformer)
{
    ComPtr<IQuonVideoTransformer> pDecoder;
    if (!Site("Init").CheckResult(pTransformer->QueryInterface(IID_PPV_ARGS(pDecoder.Put())),
                                  "QI IQuonVideoTransformer failed.  hr=0x%x"))
        return false;
    pDecoder->Preprepare();
    return true;
}

KvResult CDSVideoCapturer::Start()
{
    TraceObj(kTraceInfo, this, "CDSVideoCapturer::Start().");
    if (Site("Start").CheckResult(m_pMediaControl->Run(), "m_pMediaControl->Run failed.   hr=0x%x!"))
        return kOk;
    // Some of the filters may be running.
    m_pMediaControl->Stop();
    return kFailed;
}

KvResult CDSVideoCapturer::Stop()
{
    TraceObj(kTraceInfo, this, "CDSVideoCapturer::Stop().");
    if (const HRESULT hr = m_pMediaControl->Stop(); FAILED(hr))
        Site("Stop").Warning("m_pMediaControl->Stop failed.   hr=0x%lx!", hr);
    return kOk;
}

KvResult CDSVideoCapturer::GetOutputVideoFormat(VideoFormat* pFormat, float* pfFramesPerSecond)
{
    if (!pFormat && !pfFramesPerSecond) {
        Site("GetOutputVideoFormat").Error("invalid argument. pFormat and pfFramesPerSecond are empty.");
        return kInvalidArgument;
    }
    LONG lWidth = 0;
    LONG lHeight = 0;
    REFERENCE_TIME timePerFrame = 0;
    GUID subtype{};
    if (!Site("GetOutputVideoFormat")
             .CheckResult(m_pGrabber->GetAcceptedMediaType(&lWidth, &lHeight, &timePerFrame, &subtype),
                          "m_pGrabber->GetAcceptedMediaType failed.  hr=0x%x"))
        return kFailed;
    StoreIfWanted(VideoFormatOf(subtype, lWidth, lHeight), pFormat);
    StoreIfWanted(FrameRateOf(timePerFrame), pfFramesPerSecond);
    return kOk;
}

void CDSVideoCapturer::OnGrabbedSample(const GrabbedSampleInfo* pSample)
{
    static_cast<CDSVideoCapturer*>(pSample->pContext)->IncomingFrame(*pSample);
}

void CDSVideoCapturer::IncomingFrame(const GrabbedSampleInfo& sample)
{
    const CallSite site = Site("IncomingFrame");
    const VideoFormat format = VideoFormatOf(sample.subtype, sample.lWidth, sample.lHeight);
    if (!site.Check(LayoutOf(format.videotype), "unknown subtype!"))
        return;
    if (const uint64_t expected = PictureSize(format);
        sample.lSize < 0 || static_cast<uint64_t>(sample.lSize) < expected) {
        site.Error("invalid data length! (%d,%u,%u) expect = %llu,actual = %ld", format.videotype, format.ulWidth,
                   format.ulHeight, expected, sample.lSize);
        return;
    }
    if (const RefPtr<IVideoFrame> pFrame = TakeFrame(sample)) {
        (void)pFrame->SetDataLength(static_cast<uint32_t>(sample.lSize)); // the frame was taken for this size
        DeliverFrame(site.szOperation, pFrame.Get(), format, FrameRateOf(sample.timePerFrame));
    }
}

RefPtr<IVideoFrame> CDSVideoCapturer::TakeFrame(const GrabbedSampleInfo& sample)
{
    if (sample.path == GrabbedSampleInfo::Path::kEngineFrame)
        return RefPtr(static_cast<IVideoFrame*>(sample.pData));

    const auto ulSize = static_cast<uint32_t>(sample.lSize);
    RefPtr<IVideoFrame> pFrame;
    uint8_t* pData = nullptr;
    if (!Site("IncomingFrame").CheckResult(m_pAllocator->GetFrame(ulSize, pFrame.Put()), "GetFrame failed! sr=0x%x.") ||
        Failed(pFrame->GetDataPointer(&pData)))
        return nullptr;
    memcpy(pData, sample.pData, ulSize);
    return pFrame;
}

} // namespace vantu
