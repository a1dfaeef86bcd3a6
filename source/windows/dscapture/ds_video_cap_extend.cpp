#include "windows/dscapture/ds_video_cap_extend.h"

#include <bit>
#include <iterator>

namespace vantu {
namespace {

// By property number.
constexpr const char* kControlNames[] = {
    "PAN",
    "TILT",
    "ROLL",
    "ZOOM",
    "EXPOSURE",
    "IRIS",
    "FOCUS",
    "SCANMODE",
    "PRIVACY",
    "PANTILT",
    "PAN_RELATIVE",
    "TILT_RELATIVE",
    "ROLL_RELATIVE",
    "ZOOM_RELATIVE",
    "EXPOSURE_RELATIVE",
    "IRIS_RELATIVE",
    "FOCUS_RELATIVE",
    "PANTILT_RELATIVE",
    "FOCAL_LENGTH",
    "AUTO_EXPOSURE_PRIORITY",
};

struct CameraControl
{
    long lProperty;
    long lFlags;
};

constexpr long kAbsolute = KSPROPERTY_CAMERACONTROL_FLAGS_MANUAL;
constexpr long kRelative = KSPROPERTY_CAMERACONTROL_FLAGS_MANUAL | KSPROPERTY_CAMERACONTROL_FLAGS_RELATIVE;

// From kPTZFPan to kPTZFFocusRelative.
constexpr CameraControl kControls[] = {
    {KSPROPERTY_CAMERACONTROL_PAN, kAbsolute},           {KSPROPERTY_CAMERACONTROL_TILT, kAbsolute},
    {KSPROPERTY_CAMERACONTROL_ZOOM, kAbsolute},          {KSPROPERTY_CAMERACONTROL_FOCUS, kAbsolute},
    {KSPROPERTY_CAMERACONTROL_PAN_RELATIVE, kRelative},  {KSPROPERTY_CAMERACONTROL_TILT_RELATIVE, kRelative},
    {KSPROPERTY_CAMERACONTROL_ZOOM_RELATIVE, kRelative}, {KSPROPERTY_CAMERACONTROL_FOCUS_RELATIVE, kRelative},
};

const CameraControl* FindControl(const CallSite& site, uint32_t ulProperty)
{
    if (ulProperty - kPTZFPan < std::size(kControls))
        return &kControls[ulProperty - kPTZFPan];
    site.Error("invalid Property.  Property=%d.", ulProperty);
    return nullptr;
}

struct ControlRange
{
    HRESULT Read(IAMCameraControl* pCamera, long lProperty)
    {
        return pCamera->GetRange(lProperty, &lMin, &lMax, &lStep, &lDefault, &lFlags);
    }

    long lMin = 0;
    long lMax = 0;
    long lStep = 0;
    long lDefault = 0;
    long lFlags = 0;
};

void Dump_CameraControlCapabilities(IAMCameraControl* pCamera, long lProperty)
{
    ControlRange range;
    if (const HRESULT hr = range.Read(pCamera, lProperty); FAILED(hr)) {
        Trace(kTraceInfo, "Dump_CameraControlCapabilities() GetRange failed.   hr=0x%lx.", hr);
        return;
    }
    const char* szManual = (range.lFlags & KSPROPERTY_CAMERACONTROL_FLAGS_MANUAL) ? "MANUAL | " : "";
    Trace(kTraceInfo, "Dump_CameraControlCapabilities(),min:%ld,max:%ld,step:%ld,def:%ld,flags:0x%08lX (%s%s)",
          range.lMin, range.lMax, range.lStep, range.lDefault, range.lFlags,
          (range.lFlags & KSPROPERTY_CAMERACONTROL_FLAGS_AUTO) ? "AUTO | " : szManual,
          (range.lFlags & KSPROPERTY_CAMERACONTROL_FLAGS_RELATIVE) ? "RELATIVE" : "ABSOLUTE");
}

KSP_NODE UnitRequest(const KvIid& unit, ULONG ulNodeId, ULONG ulSelector, ULONG ulType)
{
    KSP_NODE request{};
    request.Property.Set = std::bit_cast<GUID>(unit);
    request.Property.Id = ulSelector;
    request.Property.Flags = ulType | KSPROPERTY_TYPE_TOPOLOGY;
    request.NodeId = ulNodeId;
    return request;
}

} // namespace

bool CDSVideoCapExtend::Init(IUnknown* pCamera)
{
    ProcessPTZF(pCamera);
    ProcessKs(pCamera);
    return true;
}

CDSVideoCapExtend::~CDSVideoCapExtend()
{
    constexpr char kOperation[] = "Vantu::CDSVideoCapExtend::Uninit";
    ReleaseCom(m_pKsControl, kOperation);
    ReleaseCom(m_pKsTopologyInfo, kOperation);
    ReleaseCom(m_pCameraControl, kOperation);
}

void CDSVideoCapExtend::ProcessPTZF(IUnknown* pCamera)
{
    const CallSite site = Site("ProcessPTZF");
    if (!site.CheckResult(pCamera->QueryInterface(IID_PPV_ARGS(m_pCameraControl.Put())),
                          "QI IAMCameraControl failed.   hr=0x%x."))
        return;
    site.Info("IAMCameraControl support");
    for (long lProperty = 0; const char* szName : kControlNames) {
        site.Info("KSPROPERTY_CAMERACONTROL_%s", szName);
        Dump_CameraControlCapabilities(m_pCameraControl.Get(), lProperty++);
    }
}

void CDSVideoCapExtend::ProcessKs(IUnknown* pCamera)
{
    const CallSite site = Site("ProcessKs");
    if (site.CheckResult(pCamera->QueryInterface(IID_PPV_ARGS(m_pKsControl.Put())),
                         "QI IKsControl failed.   hr=0x%x.") &&
        site.CheckResult(pCamera->QueryInterface(IID_PPV_ARGS(m_pKsTopologyInfo.Put())),
                         "QI IKsTopologyInfo failed.   hr=0x%x."))
        site.Info("IKsControl IKsTopologyInfo support");
}

// Since this is the only way to the interfaces, their operations can rely on the camera's.
KvResult CDSVideoCapExtend::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    const bool bLacking =
        (iid == IVideoCameraPTZF::kIid && !m_pCameraControl) || (iid == IVideoCameraXU::kIid && !m_pKsTopologyInfo);
    return bLacking ? CKvUnknown2::NonDelegatingQueryInterface(iid, ppOut)
                    : CImplements::NonDelegatingQueryInterface(iid, ppOut);
}

KvResult CDSVideoCapExtend::VideoCameraPTZFGet(uint32_t ulProperty, int32_t* plValue)
{
    const CallSite site = Site("VideoCameraPTZFGet");
    const CameraControl* pControl = FindControl(site, ulProperty);
    if (!pControl)
        return kInvalidArgument;
    long lValue = 0;
    long lFlags = 0;
    if (!site.CheckResult(m_pCameraControl->Get(pControl->lProperty, &lValue, &lFlags), "Get failed.   hr=0x%x."))
        return kFailed;
    StoreIfWanted(lValue, plValue);
    return kOk;
}

KvResult CDSVideoCapExtend::VideoCameraPTZFSet(uint32_t ulProperty, int32_t lValue)
{
    const CallSite site = Site("VideoCameraPTZFSet");
    const CameraControl* pControl = FindControl(site, ulProperty);
    if (!pControl)
        return kInvalidArgument;
    const HRESULT hr = m_pCameraControl->Set(pControl->lProperty, lValue, pControl->lFlags);
    if (FAILED(hr))
        site.Error("Set failed.   hr=0x%lx. Property2=%ld,lValue2=%d,Flags2=%ld", hr, pControl->lProperty, lValue,
                   pControl->lFlags);
    return ToResult(SUCCEEDED(hr));
}

KvResult CDSVideoCapExtend::VideoCameraPTZFGetRange(uint32_t ulProperty, int32_t* plMin, int32_t* plMax,
                                                    int32_t* plStep, int32_t* plDefault)
{
    const CallSite site = Site("VideoCameraPTZFGetRange");
    const CameraControl* pControl = FindControl(site, ulProperty);
    if (!pControl)
        return kInvalidArgument;
    ControlRange range;
    if (!site.CheckResult(range.Read(m_pCameraControl.Get(), pControl->lProperty), "GetRange failed.   hr=0x%x."))
        return kFailed;
    StoreIfWanted(range.lMin, plMin);
    StoreIfWanted(range.lMax, plMax);
    StoreIfWanted(range.lStep, plStep);
    StoreIfWanted(range.lDefault, plDefault);
    return kOk;
}

KvResult CDSVideoCapExtend::VideoCameraXURequireUnitId(const KvIid* pUnit, uint32_t* pulNodeId)
{
    if (!pUnit)
        return kInvalidArgument;
    DWORD dwNodes = 0;
    if (!Site("VideoCameraXURequireUnitId")
             .CheckResult(m_pKsTopologyInfo->get_NumNodes(&dwNodes),
                          "m_pKsTopologyInfo->get_NumNodes failed.   hr=0x%x."))
        return kFailed;

    for (DWORD dwNode = 0; dwNode < dwNodes; ++dwNode) {
        GUID type{};
        ULONG ulBytesReturned = 0;
        if (SUCCEEDED(m_pKsTopologyInfo->get_NodeType(dwNode, &type)) && type == kDeviceSpecificNode &&
            SUCCEEDED(
                AskUnit(UnitRequest(*pUnit, dwNode, 0, KSPROPERTY_TYPE_SETSUPPORT), nullptr, 0, ulBytesReturned))) {
            StoreIfWanted(dwNode, pulNodeId);
            return kOk;
        }
    }
    return kNothingDone;
}

KvResult CDSVideoCapExtend::VideoCameraXUSetProperty(const KvIid* pUnit, uint32_t ulNodeId, uint32_t ulSelector,
                                                     void* pData, uint32_t ulSize)
{
    if (!pUnit)
        return kInvalidArgument;
    ULONG ulBytesReturned = 0;
    const HRESULT hr =
        AskUnit(UnitRequest(*pUnit, ulNodeId, ulSelector, KSPROPERTY_TYPE_SET), pData, ulSize, ulBytesReturned);
    return ToResult(Site("VideoCameraXUSetProperty").CheckResult(hr, "KsProperty failed.   hr=0x%x."));
}

KvResult CDSVideoCapExtend::VideoCameraXUGetProperty(const KvIid* pUnit, uint32_t ulNodeId, uint32_t ulSelector,
                                                     void* pData, uint32_t ulSize)
{
    if (!pUnit)
        return kInvalidArgument;
    const CallSite site = Site("VideoCameraXUGetProperty");
    ULONG ulBytesReturned = 0;
    const HRESULT hr =
        AskUnit(UnitRequest(*pUnit, ulNodeId, ulSelector, KSPROPERTY_TYPE_GET), pData, ulSize, ulBytesReturned);
    if (!site.CheckResult(hr, "KsProperty failed.   hr=0x%x."))
        return kFailed;
    if (ulBytesReturned != ulSize)
        site.Error("ulBytesReturned != ulSize.  ulBytesReturned=%lu, ulSize=%u", ulBytesReturned, ulSize);
    return ToResult(ulBytesReturned == ulSize);
}

HRESULT CDSVideoCapExtend::AskUnit(KSP_NODE request, void* pData, ULONG ulSize, ULONG& ulBytesReturned)
{
    return m_pKsControl->KsProperty(&request.Property, sizeof(request), pData, ulSize, &ulBytesReturned);
}

} // namespace vantu
