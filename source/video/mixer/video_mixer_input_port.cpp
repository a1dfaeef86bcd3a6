#include "video/mixer/video_mixer_input_port.h"

#include "core/frames/frame_check.h"

namespace vantu {

CVideoMixerInputPort::CVideoMixerInputPort(std::shared_ptr<CMixerLayers> pLayers)
    : m_pLayers(std::move(pLayers)), m_layer(m_pLayers->RegisterInputPort(this))
{}

CVideoMixerInputPort::~CVideoMixerInputPort()
{
    m_pLayers->UnregisterInputPort(this, m_layer);
}

KvResult CVideoMixerInputPort::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    return iid == IVideoInput::kIid ? AssignInterface<IVideoInput>(this, ppOut)
                                    : CImplements::NonDelegatingQueryInterface(iid, ppOut);
}

KvResult CVideoMixerInputPort::ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t, const VideoFrameExtraInfo* pExtra)
{
    static constexpr FrameRules kRules{{vtI420, vtYV12}, "unsupported"};
    if (!CheckFrame(Site("CheckFrame"), pFrame, kRules)) {
        Site(__func__).Error("CheckFrame failed!");
        return kInvalidArgument;
    }

    const CAutoLock lock(m_pLayers->Lock());
    if ((ExtraOrDefault(pExtra).ulFlags & kFrameRepeated) && m_layer->pFrame) {
        Site(__func__).Info("skip repeat frame.");
        return kOk;
    }
    m_layer->pFrame = RefPtr(pFrame);
    m_pLayers->MarkChanged();
    return kOk;
}

KvResult CVideoMixerInputPort::Set(const MixerInputPortDesc* pDesc)
{
    if (!pDesc)
        return kInvalidArgument;

    const auto [bShow, lLeft, lTop, lRight, lBottom] = *pDesc;
    Site(__func__).Info("desc.bShow = %d,desc.lLeft = %d,desc.lTop = %d,desc.lRight = %d,desc.lBottom = %d.", bShow,
                        lLeft, lTop, lRight, lBottom);
    if (lLeft < 0 || lTop < 0 || lRight <= lLeft || lBottom <= lTop) {
        Site(__func__).Error(
            "invalid argument! desc.bShow = %d,desc.lLeft = %d,desc.lTop = %d,desc.lRight = %d,desc.lBottom = %d.",
            bShow, lLeft, lTop, lRight, lBottom);
        return kInvalidArgument;
    }

    const CAutoLock lock(m_pLayers->Lock());
    m_layer->desc = *pDesc;
    m_pLayers->MarkChanged();
    return kOk;
}

KvResult CVideoMixerInputPort::Get(MixerInputPortDesc* pDesc)
{
    if (!pDesc)
        return kInvalidArgument;
    const CAutoLock lock(m_pLayers->Lock());
    *pDesc = m_layer->desc;
    return kOk;
}

KvResult CVideoMixerInputPort::ClearFrame()
{
    TraceObj(kTraceInfo, this, "CVideoMixerInputPort::ClearFrame().");
    const CAutoLock lock(m_pLayers->Lock());
    m_layer->pFrame.Reset();
    m_pLayers->MarkChanged();
    return kOk;
}

// The mix keeps showing the old producer's picture until something changes.
void CVideoMixerInputPort::OnLock()
{
    const CAutoLock lock(m_pLayers->Lock());
    m_layer->pFrame.Reset();
}

} // namespace vantu
