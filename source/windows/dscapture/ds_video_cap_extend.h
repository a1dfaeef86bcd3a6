#pragma once

#include "capture/call_site.h"
#include "core/component.h"
#include "core/os/windows/com_ptr.h"
#include "vantu/camera_control.h"
#include "windows/dscapture/base/kernel_streaming.h"

namespace vantu {

// A capturer's camera control, aggregated into it. It answers each of its interfaces only when the camera can serve
// it. There is no lock: every operation is one call into the camera, which serialises them.
class CDSVideoCapExtend final : public CAggregatableComponent<IVideoCameraPTZF, IVideoCameraXU>
{
public:
    // pCamera is a capture filter or a media source. *ppInner owns the new object.
    [[nodiscard]] static KvResult CreateAggInstance(IUnknown* pCamera, IKvUnknown* pOuter, IKvUnknown** ppInner)
    {
        return InitComponent(new (std::nothrow) CDSVideoCapExtend(pOuter), ppInner, pCamera);
    }

    using CImplements::CImplements;
    ~CDSVideoCapExtend() override;
    [[nodiscard]] bool Init(IUnknown* pCamera);

    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;

    KvResult VideoCameraPTZFGet(uint32_t ulProperty, int32_t* plValue) override;
    KvResult VideoCameraPTZFSet(uint32_t ulProperty, int32_t lValue) override;
    KvResult VideoCameraPTZFGetRange(uint32_t ulProperty, int32_t* plMin, int32_t* plMax, int32_t* plStep,
                                     int32_t* plDefault) override;

    KvResult VideoCameraXURequireUnitId(const KvIid* pUnit, uint32_t* pulNodeId) override;
    KvResult VideoCameraXUSetProperty(const KvIid* pUnit, uint32_t ulNodeId, uint32_t ulSelector, void* pData,
                                      uint32_t ulSize) override;
    KvResult VideoCameraXUGetProperty(const KvIid* pUnit, uint32_t ulNodeId, uint32_t ulSelector, void* pData,
                                      uint32_t ulSize) override;

private:
    CallSite Site(const char* szOperation) const { return {this, "CDSVideoCapExtend", szOperation}; }
    void ProcessPTZF(IUnknown* pCamera);
    void ProcessKs(IUnknown* pCamera);
    HRESULT AskUnit(KSP_NODE request, void* pData, ULONG ulSize, ULONG& ulBytesReturned);

    ComPtr<IAMCameraControl> m_pCameraControl;
    ComPtr<IKsControl> m_pKsControl;
    ComPtr<IKsTopologyInfo> m_pKsTopologyInfo;
};

} // namespace vantu
