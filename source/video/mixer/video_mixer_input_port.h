#pragma once

#include "core/component.h"
#include "core/frames/input_guard.h"
#include "core/trace.h"
#include "video/mixer/mixer_layers.h"

#include <memory>

namespace vantu {

class CVideoMixerInputPort final : public CComponent<IVideoMixerInputPort, CVideoInputGuard>
{
public:
    explicit CVideoMixerInputPort(std::shared_ptr<CMixerLayers> pLayers);
    ~CVideoMixerInputPort() override;

    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) override;
    KvResult Set(const MixerInputPortDesc* pDesc) override;
    KvResult Get(MixerInputPortDesc* pDesc) override;
    KvResult ClearFrame() override;

private:
    void OnLock() override;
    TraceSite Site(const char* szOperation) const { return {this, "CVideoMixerInputPort", szOperation}; }

    const std::shared_ptr<CMixerLayers> m_pLayers;
    const CMixerLayers::Handle m_layer VANTU_PT_GUARDED_BY(m_pLayers->Lock());
};

} // namespace vantu
