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
    KvResult ConnectInput(IASInput* pInput) { return m_pSecondTee->ConnectInput(pInput); }
    KvResult DisconnectInput(IASInput* pInput) { return m_pSecondTee->DisconnectInput(pInput); }
    bool Feeds(const IASInput* pInput) const;

    KvResult PauseASData2PaneClientLiteCB();
    KvResult ResumeASData2PaneClientLiteCB();

protected:
    using CChannelUnit::CChannelUnit;

    // Behind m_p.
    KvResult BuildPipeline();
    KvResult SwitchGrabber(bool bEnable, IASDataCB_RealTime* pCallback);
    KvResult SwitchPaneRenderer(bool bEnable, IASPaneClientLiteRenderCallback* pCallback);

private:
    template <class Create>
    KvResult SwitchBranch(const char* szOperation, const char* szCall, RefPtr<IKvUnknown>& pBranch, bool bEnable,
                          Create create);

    RefPtr<IASTeeOutput> m_pFirstTee;
    RefPtr<IASTeeOutput> m_pSecondTee;
    RefPtr<IKvUnknown> m_pGrabber;
    RefPtr<IKvUnknown> m_pPaneRenderer;
};

} // namespace vantu
