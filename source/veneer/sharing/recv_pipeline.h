/*
 * Declares the graph that both kinds of receive unit derive from. Host consumers are handled at
 * the second tee, while the protected switches add and remove branches at the first one under
 * m_csSwitch.
 */
#pragma once

#include "vantu/sharing_filters.h"
#include "veneer/unit.h"

namespace vantu {

// What lies behind either kind of sharing receive channel:
// channel -> first tee -> coordinator -> second tee -> the host's consumers
//                      -> [data grabber], [PaneClientLite renderer]
class CASRecvPipeline : public CChannelUnit<CVeneer_ASSharedData, IASOutput>
{
public:
    // Like the two methods below, uses the second tee directly, without m_csSwitch or a null test,
    // so it may be called only after BuildPipeline has succeeded.
    [[nodiscard]] KvResult ConnectInput(IASInput* pInput) { return m_pSecondTee->ConnectInput(pInput); }
    [[nodiscard]] KvResult DisconnectInput(IASInput* pInput) { return m_pSecondTee->DisconnectInput(pInput); }
    IASTeeOutput* GetOutput() const { return m_pSecondTee.Get(); }
    bool Feeds(const IASInput* pInput) const;

    [[nodiscard]] KvResult PauseASData2PaneClientLiteCB();
    [[nodiscard]] KvResult ResumeASData2PaneClientLiteCB();

protected:
    using CChannelUnit::CChannelUnit;

    // Behind m_p.
    [[nodiscard]] KvResult BuildPipeline();
    [[nodiscard]] KvResult SwitchGrabber(bool bEnable, IASDataCB_RealTime* pCallback);
    [[nodiscard]] KvResult SwitchPaneRenderer(bool bEnable, IASPaneClientLiteRenderCallback* pCallback);

private:
    template <class Create>
    [[nodiscard]] KvResult SwitchBranch(const char* szOperation, const char* szCall, RefPtr<IKvUnknown>& pBranch,
                                        bool bEnable, Create create) VANTU_REQUIRES(m_csSwitch);

    RefPtr<IASTeeOutput> m_pFirstTee;
    RefPtr<IASTeeOutput> m_pSecondTee;
    RefPtr<IKvUnknown> m_pGrabber VANTU_GUARDED_BY(m_csSwitch);
    // Stays set while the renderer is paused. Whether it is paused can be told only from the first
    // tee's outputs, as no flag is kept.
    RefPtr<IKvUnknown> m_pPaneRenderer VANTU_GUARDED_BY(m_csSwitch);
};

} // namespace vantu
