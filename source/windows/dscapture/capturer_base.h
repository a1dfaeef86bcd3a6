#pragma once

#include "capture/frame_marks.h"
#include "core/frames/output.h"
#include "windows/dscapture/device_base.h"

namespace vantu {

// What the DirectShow and the Media Foundation capturer share: the device, the output port, cropping, rotation and
// camera control. The port's lock guards the two modes, so that every frame sees one consistent pair.
class CVideoCapturerBase
    : public CComponent<COutputPort<IVideoCapturer, CVideoOutput>, IVideoCapCropping, IVideoCapRotation>,
      private CVideoCapCropping,
      private CVideoCapRotation
{
public:
    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;

    KvResult GetCurrentCapDevice(IVideoCapDevice** ppDevice) override;
    KvResult SetCroppingMode(int32_t nMode) override
    {
        return SetMode("SetCroppingMode", m_videocapcroppingmode, nMode);
    }
    KvResult GetCroppingMode(int32_t* pnMode) override
    {
        return GetMode("GetCroppingMode", m_videocapcroppingmode, pnMode);
    }
    KvResult SetRotationMode(int32_t nMode) override
    {
        return SetMode("SetRotationMode", m_videocaprotationmode, nMode);
    }
    KvResult GetRotationMode(int32_t* pnMode) override
    {
        return GetMode("GetRotationMode", m_videocaprotationmode, pnMode);
    }

protected:
    explicit CVideoCapturerBase(const char* szClass) : m_szClass(szClass) {}

    CallSite Site(const char* szOperation) const { return {this, m_szClass, szOperation}; }

    // Checks the arguments of Init, and keeps the device and the allocator.
    [[nodiscard]] bool AcceptArguments(CVideoCapDeviceBase* pDevice, const VideoFormat* pFormat, float fFramesPerSecond,
                                       IVideoFrameAllocator* pAllocator);
    // Offers whatever controls the camera's filter or media source has.
    void AttachCameraControl(IUnknown* pCamera);
    // Marks a filled frame and hands it on. On the camera's thread.
    void DeliverFrame(const char* szOperation, IVideoFrame* pFrame, const VideoFormat& format, float fFramesPerSecond);

    RefPtr<IVideoFrameAllocator> m_pAllocator;
    RefPtr<CVideoCapDeviceBase> m_pDevice;
    RefPtr<IKvUnknown> m_pExtend; // the inner unknown of the aggregated CDSVideoCapExtend

private:
    [[nodiscard]] KvResult SetMode(const char* szOperation, int32_t& nStored, int32_t nMode);
    [[nodiscard]] KvResult GetMode(const char* szOperation, const int32_t& nStored, int32_t* pnMode) const;

    const char* const m_szClass;
};

} // namespace vantu
