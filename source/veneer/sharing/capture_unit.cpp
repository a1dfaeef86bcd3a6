/*
 * Creates the capturer and looks after the single chain behind it: enabling the data callback
 * splices a grabber in behind the capturer, disabling it splices the grabber out. The host's
 * consumer is connected and disconnected at whatever is the chain's current end, so the host need
 * not know whether a grabber is present.
 */
#include "veneer/sharing/capture_unit.h"

#include "veneer/splice.h"

namespace vantu {

KvResult CVeneer_ASCapture_Unit::Init(bool bFlag)
{
    return Traced(Site("Init"), "m_pContent->CreateASCapturer", m_pContent->CreateASCapturer(bFlag, this, m_p.Put()));
}

KvResult CVeneer_ASCapture_Unit::EnableASDataCB(bool bEnable)
{
    const CSwitching switching(*this, "EnableASDataCB");
    if (switching.Refused())
        return kFailed;
    if (!NeedsSwitching("EnableASDataCB", m_pGrabber, bEnable))
        return kOk;
    if (!bEnable) {
        SpliceOut<IASInput, IASOutput>(*m_p, m_pGrabber);
        return kOk;
    }

    CSteps step(Site("EnableASDataCB"));
    if (step("m_pContent->CreateASDataGrabber", m_pContent->CreateASDataGrabber(&m_data, m_pGrabber.Put())))
        SpliceIn<IASInput, IASOutput>(*m_p, m_pGrabber);
    return step.Result();
}

// The switching guard ends with this call, so the callers connect or disconnect on the returned
// reference outside it.
RefPtr<IASOutput> CVeneer_ASCapture_Unit::EndOfChain(const char* szOperation) const
{
    const CSwitching switching(*this, szOperation);
    if (switching.Refused())
        return nullptr;
    return m_pGrabber ? Query<IASOutput>(m_pGrabber) : RefPtr<IASOutput>(m_p);
}

KvResult CVeneer_ASCapture_Unit::ConnectInput(IASInput* pInput)
{
    const RefPtr<IASOutput> pEnd = EndOfChain("ConnectInput");
    return pEnd ? pEnd->ConnectInput(pInput) : kFailed;
}

// The argument is ignored because the end feeds one consumer: whatever is connected there is
// dropped, even if the caller names another input.
KvResult CVeneer_ASCapture_Unit::DisconnectInput(IASInput* /*pAnyInput*/)
{
    const RefPtr<IASOutput> pEnd = EndOfChain("DisconnectInput");
    return pEnd ? pEnd->DisconnectInput() : kFailed;
}

} // namespace vantu
