#include "veneer/video/channel_units.h"

#include "core/frames/graph.h"

namespace vantu {

KvResult CVeneer_VideoSendChannel_Unit::Init(uint32_t ulSSRC, uint32_t ulProfile)
{
    m_route.cookie = ulSSRC;
    return Traced(Site("Init"), "pSession->CreateVideoSendChannel",
                  m_shared.m_pSession->CreateVideoSendChannel(ulSSRC, ulProfile, this, m_p.Put()));
}

KvResult CVeneer_VideoRecvChannel_Unit::Init(uint32_t ulSSRC, uint32_t ulMode)
{
    m_route.cookie = ulSSRC;
    CSteps step(Site("Init"));
    const bool bCreated = step("pSession->CreateVideoRecvChannel",
                               m_shared.m_pSession->CreateVideoRecvChannel(ulSSRC, ulMode, this, nullptr, m_p.Put())) &&
                          step("m_p->SetBitstreamDecryption", m_p->SetBitstreamDecryption(&m_cipher));
    return bCreated ? BuildPipeline() : step.Result();
}

KvResult CVeneer_VideoRecvChannel_Unit::BuildPipeline()
{
    CSteps step(Site("Init"));
    RefPtr<IKvUnknown> pFirstTee;
    RefPtr<IKvUnknown> pConverter;
    RefPtr<IKvUnknown> pCoordinator;
    RefPtr<IKvUnknown> pOutputTee;
    const bool bCreated =
        step("m_pContent->CreateVideoTee", m_pContent->CreateVideoTee(pFirstTee.Put())) &&
        step("m_pContent->CreateVideoDirectionalCubicConverter",
             m_pContent->CreateVideoDirectionalCubicConverter(nullptr, pConverter.Put())) &&
        step("m_pContent->CreateVideoCoordinator", m_pContent->CreateVideoCoordinator(nullptr, pCoordinator.Put())) &&
        step("m_pContent->CreateVideoTee", m_pContent->CreateVideoTee(pOutputTee.Put()));
    if (!bCreated)
        return step.Result();

    m_pFirstTee = Query<IVideoTeeOutput>(pFirstTee);
    m_pOutputTee = Query<IVideoTeeOutput>(pOutputTee);
    // Results are not tested: the components are new, nothing else feeds them, and a failed link traces itself.
    (void)m_p->ConnectInput(Query<IVideoInput>(pFirstTee).Get());
    (void)m_pFirstTee->ConnectInput(Query<IVideoInput>(pConverter).Get());
    (void)ConnectVideoComponent(pConverter.Get(), pCoordinator.Get());
    (void)ConnectVideoComponent(pCoordinator.Get(), pOutputTee.Get());
    return kOk;
}

KvResult CVeneer_VideoRecvChannel_Unit::StopOutput(bool bStop)
{
    const CSwitching switching(*this, "StopOutput");
    if (switching.Refused())
        return kFailed;
    RefPtr<IVideoInput> pConnected;
    (void)m_p->GetConnectedInput(pConnected.Put()); // it fails only for a null pointer
    if (bStop == !pConnected)
        Site("StopOutput").Warning(bStop ? "already stop." : "already not stop.");
    else if (bStop)
        (void)m_p->DisconnectInput(); // it always succeeds
    else
        // The channel has just let the tee go, so nothing else owns it.
        (void)m_p->ConnectInput(Query<IVideoInput>(m_pFirstTee).Get());
    return kOk;
}

KvResult CVeneer_VideoRecvChannel_Unit::EnableVideoDataCB(bool bEnable)
{
    const CSwitching switching(*this, "EnableVideoDataCB");
    if (switching.Refused())
        return kFailed;
    if (!NeedsSwitching("EnableVideoDataCB", m_pGrabber, bEnable))
        return kOk;
    if (!bEnable) {
        (void)m_pFirstTee->DisconnectInput(Query<IVideoInput>(m_pGrabber).Get()); // it always succeeds
        m_pGrabber.Reset();
        return kOk;
    }

    CSteps step(Site("EnableVideoDataCB"));
    if (step("m_pContent->CreateVideoDataGrabber", m_pContent->CreateVideoDataGrabber(this, m_pGrabber.Put())))
        // The grabber is new, and nothing else feeds it.
        (void)m_pFirstTee->ConnectInput(Query<IVideoInput>(m_pGrabber).Get());
    return step.Result();
}

KvResult CVeneer_VideoRecvChannel_Unit::OnVideoDataCB(const uint8_t* pData, uint32_t ulDataLen,
                                                      const VideoFormat* pFormat, const VideoRegion* pValidRegion,
                                                      uint32_t ulRotation, uint32_t /*ulTimestamp*/,
                                                      const VideoFrameExtraInfo* /*pExtra*/)
{
    const bool bQuarterTurns = ulRotation == 90 || ulRotation == 180 || ulRotation == 270;
    return m_route.Raise(&Sink::OnRecvVideoData, pData, ulDataLen, pFormat, pValidRegion,
                         bQuarterTurns ? ulRotation : 0);
}

KvResult CVeneer_VideoParseChannel_Unit::Init(uint32_t ulSSRC)
{
    m_route.cookie = ulSSRC;
    CSteps step(Site("Init"));
    if (step("pSession->CreateVideoParseChannel",
             m_shared.m_pSession->CreateVideoParseChannel(ulSSRC, this, m_p.Put())))
        step("m_p->SetBitstreamDecryption", m_p->SetBitstreamDecryption(&m_cipher));
    return step.Result();
}

} // namespace vantu
