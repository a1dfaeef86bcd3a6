#include "windows/dscapture/capturer_base.h"

#include "core/os/clock.h"
#include "core/os/windows/text.h"
#include "windows/dscapture/ds_video_cap_extend.h"
#include "windows/dscapture/video_subtype.h"

namespace vantu {

KvResult CVideoCapturerBase::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    if (iid == IVideoOutput::kIid)
        return AssignInterface<IVideoOutput>(this, ppOut);
    if (m_pExtend && (iid == IVideoCameraPTZF::kIid || iid == IVideoCameraXU::kIid))
        return m_pExtend->QueryInterface(iid, ppOut);
    return CImplements::NonDelegatingQueryInterface(iid, ppOut);
}

KvResult CVideoCapturerBase::GetCurrentCapDevice(IVideoCapDevice** ppDevice)
{
    return ppDevice ? StoreResult(Site("GetCurrentCapDevice"), RefPtr(m_pDevice).Detach(), ppDevice) : kInvalidArgument;
}

bool CVideoCapturerBase::AcceptArguments(CVideoCapDeviceBase* pDevice, const VideoFormat* pFormat,
                                         float fFramesPerSecond, IVideoFrameAllocator* pAllocator)
{
    const CallSite site = Site("Init");
    if (!site.Check(pDevice, "NULL == pDevice!") || !site.Check(pAllocator, "NULL == pAllocator!"))
        return false;
    site.Info("pDevice = 0x%x,fn:%s,un:%s.", TraceAddress(pDevice), ToUtf8(pDevice->GetFriendlyName_i()).c_str(),
              ToUtf8(pDevice->GetUnique_i()).c_str());

    if (pFormat) {
        site.Info("fmt->ulWidth = %d,fmt->ulHeight = %d,fmt->vt = %d,fFramesPerSecond = %f.", pFormat->ulWidth,
                  pFormat->ulHeight, pFormat->videotype, fFramesPerSecond);
    } else {
        site.Info("default fmt.");
    }
    if (pFormat && SubtypesOf(pFormat->videotype).empty()) {
        site.Error("unsupported fmt->vt = %d.", pFormat->videotype);
        return false;
    }
    m_pAllocator = RefPtr(pAllocator);
    m_pDevice = RefPtr(pDevice);
    return true;
}

void CVideoCapturerBase::AttachCameraControl(IUnknown* pCamera)
{
    if (const KvResult result = CDSVideoCapExtend::CreateAggInstance(pCamera, Unknown(), m_pExtend.Put());
        Failed(result))
        Site("Init").Warning("CDSVideoCapExtend::CreateAggInstance failed.  hr=0x%x", result);
}

void CVideoCapturerBase::DeliverFrame(const char* szOperation, IVideoFrame* pFrame, const VideoFormat& format,
                                      float fFramesPerSecond)
{
    constexpr VideoRegion kWholePicture{};
    // The engine's own frame takes it.
    (void)pFrame->SetVideoFormat(&format);
    (void)pFrame->SetValidRegion(&kWholePicture);

    const CAutoLock lock(m_output.DeliveryLock());
    ApplyCropping(pFrame);
    ApplyRotation(pFrame);
    Site(szOperation)
        .Info("m_videocapcroppingmode=%d,m_videocaprotationmode=%d.", m_videocapcroppingmode, m_videocaprotationmode);
    const VideoFrameExtraInfo extra{fFramesPerSecond, 0};
    m_output.DoDeliverVideo(pFrame, NowMs(), &extra);
}

KvResult CVideoCapturerBase::SetMode(const char* szOperation, int32_t& nStored, int32_t nMode)
{
    Site(szOperation).Info("mode=%d", nMode);
    const CAutoLock lock(m_output.DeliveryLock());
    nStored = nMode;
    return kOk;
}

KvResult CVideoCapturerBase::GetMode(const char* szOperation, const int32_t& nStored, int32_t* pnMode) const
{
    const CAutoLock lock(m_output.DeliveryLock());
    return StoreResult(Site(szOperation), nStored, pnMode);
}

} // namespace vantu
