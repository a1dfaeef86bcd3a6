#pragma once

#include "send/room/room_sender.h"

namespace vantu {

// Stands in for a sender in a call that has negotiated H.263. It takes and measures frames and lets the session report
// on what it receives, but encodes and sends nothing.
class CVideoSendChannel2_H263 final : public CImplements<CRoomSender, IVideoSendChannel2_H263Profile>
{
public:
    [[nodiscard]] static KvResult CreateInstance(uint32_t ulSSRC, uint8_t uPayloadType, uint32_t ulProfile,
                                                 IVideoSession2Obj* pSessionObj2, IVideoSendChannel2** ppOut)
    {
        return CreateComponent<CVideoSendChannel2_H263>(ppOut, ulSSRC, uPayloadType, ulProfile, pSessionObj2);
    }

    CVideoSendChannel2_H263() : CImplements("CVideoSendChannel2_H263") {}
    ~CVideoSendChannel2_H263() override { Stop(); }

    KvResult SetMaxBitrate(uint32_t ulMaxBitrate) override
    {
        Site("SetMaxBitrate").Info("max_bitrate = %u", ulMaxBitrate);
        return kOk;
    }
    KvResult UpdatePerfCtrlInfo(const PerfCtrlInfo*) override { return kOk; }

private:
    void ProcessFrame(const PendingFrame& frame) override
    {
        m_meter.MeasureCamera(Site("ProcessOneFrame"), frame, NowMs());
    }
    void OnIdrWanted() override { m_encoder.ForceIDRFrame(); }
};

} // namespace vantu
