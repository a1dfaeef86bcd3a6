/*
 * Runs the receiving end of a room video channel. Init creates the channel and connects a tee to
 * it, and EnableVideoDataCB splices a grabber in or out on demand. The grabber is given this unit
 * as its callback, and OnVideoDataCB passes its frames on through m_route.
 */
#include "veneer/room/recv_unit.h"

#include "veneer/splice.h"

namespace vantu {

KvResult CVeneer_VideoRecvChannel2_Unit::Init(uint32_t ulSSRC, uint8_t uPayloadType, bool bNoTimestamp, uint32_t ulType,
                                              uint32_t ulMode)
{
    // Set before the channel is given this unit as a callback, so nothing raised through the route
    // finds the cookie unset.
    m_route.cookie = ulSSRC;
    CSteps step(Site("Init"));
    RefPtr<IKvUnknown> pTee;
    // The tee is tried only after the channel succeeds; if the tee fails, m_p still holds the
    // channel.
    const bool bCreated = step("pSession2->CreateVideoRecvChannel2",
                               m_shared.m_pSession->CreateVideoRecvChannel2(ulSSRC, uPayloadType, bNoTimestamp, ulType,
                                                                            ulMode, this, nullptr, m_p.Put())) &&
                          step("m_pContent->CreateVideoTee", m_pContent->CreateVideoTee(pTee.Put()));
    if (bCreated) {
        m_pTee = Query<IVideoTeeOutput>(pTee);
        (void)m_p->ConnectInput(Query<IVideoInput>(pTee).Get()); // the tee is new, and nothing else feeds it
    }
    return step.Result();
}

KvResult CVeneer_VideoRecvChannel2_Unit::EnableVideoDataCB(bool bEnable)
{
    const CSwitching switching(*this, "EnableVideoDataCB");
    if (switching.Refused())
        return kFailed;
    if (!NeedsSwitching("EnableVideoDataCB", m_pGrabber, bEnable))
        return kOk;
    if (!bEnable) {
        SpliceOut<IVideoInput, IVideoOutput>(*m_p, m_pGrabber);
        return kOk;
    }

    CSteps step(Site("EnableVideoDataCB"));
    // A failed creation skips the splice and leaves the channel's connections as they were.
    if (step("m_pContent->CreateVideoDataGrabber", m_pContent->CreateVideoDataGrabber(this, m_pGrabber.Put())))
        SpliceIn<IVideoInput, IVideoOutput>(*m_p, m_pGrabber);
    return step.Result();
}

KvResult CVeneer_VideoRecvChannel2_Unit::OnVideoDataCB(const uint8_t* pData, uint32_t ulDataLen,
                                                       const VideoFormat* pFormat, const VideoRegion* pValidRegion,
                                                       uint32_t ulRotation, uint32_t /*ulTimestamp*/,
                                                       const VideoFrameExtraInfo* /*pExtra*/)
{
    // The sink call has no rotation argument, so a rotated frame is still delivered, with only
    // this trace to tell.
    if (ulRotation != 0 && m_shared.HasHostSink())
        Site("OnVideoDataCB").Warning("unexpected rotate flag! flat = %d", ulRotation);
    return m_route.Raise(&Sink::OnRecv2VideoData, pData, ulDataLen, pFormat, pValidRegion);
}

} // namespace vantu
