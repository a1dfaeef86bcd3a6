/*
 * Builds and switches the graph behind a sharing receive channel. The first tee feeds the
 * coordinator and the optional branches, the second tee feeds the host's consumers, so a branch
 * can come and go without disturbing those consumers. The switching methods take the CSwitching
 * guard first and give up with kFailed if it refuses. BuildPipeline must have succeeded before any
 * other method here runs, because they use the tees without a test.
 */
#include "veneer/sharing/recv_pipeline.h"

namespace vantu {
namespace {

// Walks the tee by index until it stops answering kOk, and compares interface pointers. With two
// inputs connected, indexes 0 and 1 are compared, and index 2 ends the loop with false.
bool IsAmongOutputs(IASTeeOutput& tee, const IASInput* pInput)
{
    RefPtr<IASInput> pConnected;
    for (uint32_t i = 0; tee.GetConnectedInput(i, pConnected.Put()) == kOk; ++i) {
        if (pConnected == pInput)
            return true;
    }
    return false;
}

} // namespace

// Components are created into locals and the chain stops at the first failure, so the tee members
// are filled only when all three exist.
KvResult CASRecvPipeline::BuildPipeline()
{
    CSteps step(Site("Init"));
    RefPtr<IKvUnknown> pFirstTee;
    RefPtr<IKvUnknown> pCoordinator;
    RefPtr<IKvUnknown> pSecondTee;
    const bool bCreated =
        step("m_pContent->CreateASTee", m_pContent->CreateASTee(pFirstTee.Put())) &&
        step("m_pContent->CreateASCoordinator", m_pContent->CreateASCoordinator(pCoordinator.Put())) &&
        step("m_pContent->CreateASTee", m_pContent->CreateASTee(pSecondTee.Put()));
    if (!bCreated)
        return step.Result();

    m_pFirstTee = Query<IASTeeOutput>(pFirstTee);
    m_pSecondTee = Query<IASTeeOutput>(pSecondTee);
    // Results are not tested: the components are new, and nothing else feeds them.
    (void)m_p->ConnectInput(Query<IASInput>(pFirstTee).Get());
    (void)m_pFirstTee->ConnectInput(Query<IASInput>(pCoordinator).Get());
    (void)Query<IASOutput>(pCoordinator)->ConnectInput(Query<IASInput>(pSecondTee).Get());
    return kOk;
}

// Looks at the second tee only; the grabber and the pane renderer hang off the first and are not
// found here.
bool CASRecvPipeline::Feeds(const IASInput* pInput) const
{
    return IsAmongOutputs(*m_pSecondTee, pInput);
}

// Common to both optional branches. `create` runs only when a branch is switched on; if it fails,
// the first tee is left as it was and the error is returned.
template <class Create>
KvResult CASRecvPipeline::SwitchBranch(const char* szOperation, const char* szCall, RefPtr<IKvUnknown>& pBranch,
                                       bool bEnable, Create create)
{
    if (!NeedsSwitching(szOperation, pBranch, bEnable))
        return kOk;
    if (!bEnable) {
        (void)m_pFirstTee->DisconnectInput(Query<IASInput>(pBranch).Get()); // it always succeeds
        // Released only after the disconnection, which still needs the branch to find its input. A
        // paused renderer takes this path too, although it is already off the tee.
        pBranch.Reset();
        return kOk;
    }

    CSteps step(Site(szOperation));
    if (step(szCall, create(pBranch.Put())))
        (void)m_pFirstTee->ConnectInput(Query<IASInput>(pBranch).Get()); // the branch is new, and nothing else feeds it
    return step.Result();
}

KvResult CASRecvPipeline::SwitchGrabber(bool bEnable, IASDataCB_RealTime* pCallback)
{
    const CSwitching switching(*this, "EnableASDataCB");
    if (switching.Refused())
        return kFailed;
    return SwitchBranch("EnableASDataCB", "m_pContent->CreateASDataGrabber", m_pGrabber, bEnable,
                        [&](IKvUnknown** ppOut) { return m_pContent->CreateASDataGrabber(pCallback, ppOut); });
}

KvResult CASRecvPipeline::SwitchPaneRenderer(bool bEnable, IASPaneClientLiteRenderCallback* pCallback)
{
    const CSwitching switching(*this, "EnableASData2PaneClientLiteCB");
    if (switching.Refused())
        return kFailed;
    return SwitchBranch("EnableASData2PaneClientLiteCB", "m_pContent->CreateASPaneClientLiteRender", m_pPaneRenderer,
                        bEnable,
                        [&](IKvUnknown** ppOut) { return m_pContent->CreateASPaneClientLiteRender(pCallback, ppOut); });
}

// Keeps m_pPaneRenderer and only takes it off the first tee, so the same renderer can be resumed.
// Pausing when disabled or already paused warns, changes nothing and still returns kOk.
KvResult CASRecvPipeline::PauseASData2PaneClientLiteCB()
{
    const CSwitching switching(*this, "PauseASData2PaneClientLiteCB");
    if (switching.Refused())
        return kFailed;
    const TraceSite site = Site("PauseASData2PaneClientLiteCB");
    const auto pInput = Query<IASInput>(m_pPaneRenderer);
    if (!pInput)
        site.Warning("not enable.");
    else if (!IsAmongOutputs(*m_pFirstTee, pInput.Get()))
        site.Warning("already paused.");
    else
        (void)m_pFirstTee->DisconnectInput(pInput.Get()); // it always succeeds
    return kOk;
}

// Needs no search of the tee: connecting an input that is already there answers kNothingDone,
// which here means that the renderer was not paused.
KvResult CASRecvPipeline::ResumeASData2PaneClientLiteCB()
{
    const CSwitching switching(*this, "ResumeASData2PaneClientLiteCB");
    if (switching.Refused())
        return kFailed;
    const TraceSite site = Site("ResumeASData2PaneClientLiteCB");
    const auto pInput = Query<IASInput>(m_pPaneRenderer);
    if (!pInput)
        site.Warning("not enable.");
    else if (m_pFirstTee->ConnectInput(pInput.Get()) == kNothingDone)
        site.Warning("not pause.");
    return kOk;
}

} // namespace vantu
