#include "veneer/video/capture_unit.h"

#include "core/frames/graph.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr uint32_t kDefaultComPort = 1;

bool WantsInvertedTilt(IVideoCapDevice& device)
{
    uint32_t ulInverted = 0;
    return Succeeded(device.GetReservedValue(&ulInverted)) && ulInverted == 1;
}

} // namespace

bool CVeneer_VideoCapture_Unit::CFrameCounter::Init(GContent* pContent)
{
    return Succeeded(Traced({this, "CVeneer_VideoCapture_Unit::CFrameCounter", "Init"},
                            "pContent->CreateVideoDataGrabber",
                            pContent->CreateVideoDataGrabber(this, m_pGrabber.Put())));
}

KvResult CVeneer_VideoCapture_Unit::CFrameCounter::OnVideoDataCB(const uint8_t*, uint32_t, const VideoFormat*,
                                                                 const VideoRegion*, uint32_t, uint32_t,
                                                                 const VideoFrameExtraInfo*)
{
    ++m_ulCount;
    return kOk;
}

KvResult CVeneer_VideoCapture_Unit::Init(IVideoCapDevice* pDevice, const VideoFormat* pFormat, float fFrameRate)
{
    if (!m_fc.Init(m_pContent)) {
        Site("Init").Error("m_fc.Init failed!");
        return kFailed;
    }
    m_pDevice = RefPtr(pDevice);
    if (const KvResult result = OpenCapturer("Init", pFormat, fFrameRate); Failed(result))
        return result;

    RefPtr<IKvUnknown> pTee;
    if (CSteps step(Site("Init")); !step("m_pContent->CreateVideoTee", m_pContent->CreateVideoTee(pTee.Put())))
        return step.Result();
    m_pTee = Query<IVideoTeeOutput>(pTee);
    (void)ConnectVideoComponent(m_fc.m_pGrabber.Get(), pTee.Get()); // the result is not tested: a failure traces itself
    return kOk;
}

void CVeneer_VideoCapture_Unit::Uninit()
{
    (void)VideoCameraPTZFDestroy(); // it always succeeds: a Destroy is never called back
    CloseCapturer();
}

KvResult CVeneer_VideoCapture_Unit::RecreateCapture(const VideoFormat* pFormat, float fFrameRate)
{
    const CSwitching switching(*this, "RecreateCapture");
    if (switching.Refused())
        return kFailed;
    if (ControlNeedsCapturer())
        (void)TakeOut(m_controllor);
    CloseCapturer();

    const KvResult result = OpenCapturer("RecreateCapture", pFormat, fFrameRate);
    if (Succeeded(result) && ControlNeedsCapturer())
        // A failure is traced, and the capturer stands without a controller.
        (void)InitVideoCameraPTZF("RecreateCapture", *m_control);
    return result;
}

KvResult CVeneer_VideoCapture_Unit::OpenCapturer(const char* szOperation, const VideoFormat* pFormat, float fFrameRate)
{
    CSteps step(Site(szOperation));
    if (step("m_pContent->CreateVideoCapturer",
             m_pContent->CreateVideoCapturer(m_pDevice.Get(), pFormat, fFrameRate, nullptr, m_p.Put())))
        (void)m_p->ConnectInput(Query<IVideoInput>(m_fc.m_pGrabber).Get()); // the result is not tested
    return step.Result();
}

void CVeneer_VideoCapture_Unit::CloseCapturer()
{
    if (m_p)
        (void)m_p->DisconnectInput(); // it always succeeds
    m_p.Reset();
}

KvResult CVeneer_VideoCapture_Unit::GetFrameCount(uint32_t* pulCount)
{
    if (!Site("GetFrameCount").Given(pulCount, "pulCount"))
        return kInvalidArgument;
    *pulCount = m_fc.m_ulCount;
    return kOk;
}

void CVeneer_VideoCapture_Unit::Insert(IKvUnknown* pElement, std::initializer_list<IKvUnknown*> feeders)
{
    const auto* it = std::ranges::find_if(feeders, [](const IKvUnknown* pFeeder) { return pFeeder != nullptr; });
    // The result is not tested: a failure traces itself.
    (void)InsertVideoComponent(it != feeders.end() ? *it : m_fc.m_pGrabber.Get(), pElement);
}

template <class Element>
KvResult CVeneer_VideoCapture_Unit::Remove(RefPtr<Element>& pElement)
{
    // From the counter, which unlike the capturer is always there. The result is not tested: a failure traces itself.
    (void)KickVideoComponent(m_fc.m_pGrabber.Get(), pElement.Get());
    pElement.Reset();
    return kOk;
}

KvResult CVeneer_VideoCapture_Unit::EnableFaceBeautification(bool bEnable)
{
    const CSwitching switching(*this, "EnableFaceBeautification");
    if (switching.Refused())
        return kFailed;
    if (!NeedsSwitching("EnableFaceBeautification", m_pBeautifier, bEnable))
        return kOk;
    if (!bEnable)
        return Remove(m_pBeautifier);

    CSteps step(Site("EnableFaceBeautification"));
    if (step("m_pContent->CreateVideoFaceBeautifier",
             m_pContent->CreateVideoFaceBeautifier(nullptr, m_pBeautifier.Put())))
        Insert(m_pBeautifier.Get(), {});
    return step.Result();
}

KvResult CVeneer_VideoCapture_Unit::EnableVideoDataCB(bool bEnable)
{
    const CSwitching switching(*this, "EnableVideoDataCB");
    if (switching.Refused())
        return kFailed;
    if (!NeedsSwitching("EnableVideoDataCB", m_pGrabber, bEnable))
        return kOk;
    if (!bEnable)
        return Remove(m_pGrabber);

    CSteps step(Site("EnableVideoDataCB"));
    if (step("m_pContent->CreateVideoDataGrabber", m_pContent->CreateVideoDataGrabber(this, m_pGrabber.Put()))) {
        const RefPtr<IVideoBackgroundExtractor> pExtractor = m_extractor.Get();
        Insert(m_pGrabber.Get(), {pExtractor.Get(), m_pBeautifier.Get()});
    }
    return step.Result();
}

KvResult CVeneer_VideoCapture_Unit::BackgroundExtract_Add()
{
    const CSwitching switching(*this, "BackgroundExtract_Add");
    if (switching.Refused())
        return kFailed;
    const TraceSite site = Site("BackgroundExtract_Add");
    if (m_extractor.Get()) {
        site.Warning("already added.");
        return kOk;
    }

    CSteps step(site);
    RefPtr<IVideoBackgroundExtractor> pExtractor;
    if (step("m_pContent->CreateVideoBackgroundExtractor",
             m_pContent->CreateVideoBackgroundExtractor(nullptr, pExtractor.Put()))) {
        Insert(pExtractor.Get(), {m_pBeautifier.Get()});
        (void)m_extractor.Exchange(std::move(pExtractor)); // there was none
        site.Info("add.");
    }
    return step.Result();
}

KvResult CVeneer_VideoCapture_Unit::BackgroundExtract_Remove()
{
    const CSwitching switching(*this, "BackgroundExtract_Remove");
    if (switching.Refused())
        return kFailed;
    const TraceSite site = Site("BackgroundExtract_Remove");
    RefPtr<IVideoBackgroundExtractor> pExtractor = TakeOut(m_extractor);
    if (!pExtractor) {
        site.Warning("already removed.");
        return kOk;
    }
    site.Info("remove.");
    return Remove(pExtractor);
}

CElementSlot<IVideoBackgroundExtractor>::CBorrowed CVeneer_VideoCapture_Unit::GetExtractor(
    const char* szOperation) const
{
    auto pExtractor = m_extractor.Borrow();
    if (!pExtractor)
        Site(szOperation).Warning("not add.");
    return pExtractor;
}

KvResult CVeneer_VideoCapture_Unit::OnVideoDataCB(const uint8_t* pData, uint32_t ulDataLen, const VideoFormat* pFormat,
                                                  const VideoRegion* pValidRegion, uint32_t /*ulRotation*/,
                                                  uint32_t /*ulTimestamp*/, const VideoFrameExtraInfo* /*pExtra*/)
{
    if (!m_shared.HasHostSink())
        return kOk;

    std::span<const uint8_t> i420;
    if (const KvResult result = m_converter.ToI420(Site("OnVideoDataCB"), *pFormat, {pData, ulDataLen}, i420);
        Failed(result))
        return result;
    const VideoFormat format{vtI420, pFormat->ulWidth, pFormat->ulHeight};
    return m_route.Raise(&VideoEngineSink::OnCaptureVideoData, i420.data(), static_cast<uint32_t>(i420.size()), &format,
                         pValidRegion);
}

KvResult CVeneer_VideoCapture_Unit::VideoCameraPTZFCreate(PTZFKind kind, const uint32_t* pulParameter)
{
    const CSwitching switching(*this, "VideoCameraPTZFCreate");
    if (switching.Refused())
        return kFailed;
    if (m_controllor.Get()) {
        Site("VideoCameraPTZFCreate").Error("already created!");
        return kFailed;
    }
    const ControlRoute route{kind, kind == kPTZFThroughVisca && pulParameter ? *pulParameter : kDefaultComPort};
    if (!InitVideoCameraPTZF("VideoCameraPTZFCreate", route))
        return kFailed;
    m_control = route;
    return kOk;
}

KvResult CVeneer_VideoCapture_Unit::VideoCameraPTZFDestroy()
{
    const CSwitching switching(*this, "VideoCameraPTZFDestroy");
    if (switching.Refused())
        return kFailed;
    (void)TakeOut(m_controllor);
    m_control.reset();
    return kOk;
}

bool CVeneer_VideoCapture_Unit::HasController() const
{
    return static_cast<bool>(m_controllor.Get());
}

CElementSlot<IPTZFControllor>::CBorrowed CVeneer_VideoCapture_Unit::GetController(const char* szOperation) const
{
    auto pControllor = m_controllor.Borrow();
    if (!pControllor && !CRaising::IsInside(m_csSwitch)) {
        // RecreateCapture takes it out while it remakes the capturer: a call from outside the unit's callbacks can
        // wait for the new one.
        const CAutoLock lock(m_csSwitch);
        pControllor = m_controllor.Borrow();
    }
    if (!pControllor)
        Site(szOperation).Error("NULL == m_pPTZFControllor.");
    return pControllor;
}

bool CVeneer_VideoCapture_Unit::InitVideoCameraPTZF(const char* szOperation, const ControlRoute& route)
{
    RefPtr<IPTZFControllor> pControllor = CreateController(route);
    if (!pControllor) {
        Site(szOperation).Error("InitVideoCameraPTZF failed.");
        return false;
    }
    if (const auto pStand = Query<IKUBIPTZFControllor>(pControllor); pStand && WantsInvertedTilt(*m_pDevice))
        (void)pStand->SetTiltInverted(true); // it always succeeds

    (void)m_controllor.Exchange(std::move(pControllor)); // there was none
    return true;
}

RefPtr<IPTZFControllor> CVeneer_VideoCapture_Unit::CreateController(const ControlRoute& route)
{
    CSteps step(Site("InitVideoCameraPTZF"));
    RefPtr<IKvUnknown> pCamera;
    switch (route.kind) {
    case kPTZFThroughCamera: pCamera = Query<IKvUnknown>(m_p); break;
    case kPTZFThroughVisca:
        step("m_pContent->CreateVISCAControl", m_pContent->CreateVISCAControl(route.ulComPort, pCamera.Put()));
        break;
    case kPTZFThroughRoboticStand:
        step("m_pContent->CreateKUBIControl", m_pContent->CreateKUBIControl(m_p.Get(), this, pCamera.Put()));
        break;
    }
    RefPtr<IPTZFControllor> pControllor;
    const bool bCreated =
        Succeeded(step.Result()) &&
        step("m_pContent->CreatePTZFControllor", m_pContent->CreatePTZFControllor(pCamera.Get(), pControllor.Put()));
    return bCreated ? pControllor : nullptr;
}

} // namespace vantu
