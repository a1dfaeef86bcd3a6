#pragma once

#include "veneer/channel_facades.h"
#include "veneer/room/send_unit.h"
#include "veneer/video/channel_units.h"
#include "veneer/video/mixer_unit.h"

namespace vantu {

class CVeneer_VideoSendChannel : public CLayeredSendFacade<VideoSendChannel, CVeneer_VideoSendChannel_Unit>
{
public:
    explicit CVeneer_VideoSendChannel(CVeneer_VideoSharedData& shared)
        : CLayeredSendFacade(shared, "CVeneer_VideoSendChannel")
    {}

    KvResult SetHardWareHighProfile(VideoSendHandle hChannel, bool bFlag) override
    {
        return Forward(hChannel, &IVideoSendChannel::SetHardWareHighProfile, bFlag);
    }
    KvResult EnableHardwareAcceleration(VideoSendHandle hChannel, bool bEnable) override
    {
        return Forward(hChannel, &IVideoSendChannel::EnableHardwareAcceleration, bEnable);
    }
};

class CVeneer_VideoRecvChannel : public CRecvFacade<VideoRecvChannel, CVeneer_VideoRecvChannel_Unit>
{
    using Unit = CVeneer_VideoRecvChannel_Unit;

public:
    explicit CVeneer_VideoRecvChannel(CVeneer_VideoSharedData& shared) : CRecvFacade(shared, "CVeneer_VideoRecvChannel")
    {}

    KvResult CreateRecvChannel(uint32_t ulSSRC, uint32_t ulMode, Unit** phChannel) override
    {
        return CreateUnit("CreateRecvChannel", phChannel, ulSSRC, ulMode);
    }
    KvResult EnablePostprocess(Unit* pUnit, bool bEnable) override
    {
        return Forward(pUnit, &IVideoRecvChannel::EnablePostprocess, bEnable);
    }
    KvResult EnablePeriodIdrRequest(Unit* pUnit, bool bEnable) override
    {
        return Forward(pUnit, &IVideoRecvChannel::EnablePeriodIdrRequest, bEnable);
    }
    KvResult SetOldFrameSkip(Unit* pUnit, uint32_t ulThreshold, uint32_t ulWindowMs) override
    {
        return Forward(pUnit, &IVideoRecvChannel::SetOldFrameSkip, ulThreshold, ulWindowMs);
    }
    KvResult StopOutput(Unit* pUnit, uint8_t bStop) override { return Forward(pUnit, &Unit::StopOutput, IsOn(bStop)); }
    KvResult EnableVideoDataCB(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(pUnit, &Unit::EnableVideoDataCB, IsOn(bEnable));
    }

    KvResult Connect(Unit* pUnit, VideoMixerHandle hMixer, uint32_t ulInputPortId) override
    {
        return LinkMixerPort("Connect", pUnit, &Unit::ConnectInput, hMixer, ulInputPortId);
    }
    KvResult ConnectToSendChannel2(Unit* pUnit, VideoSend2Handle hSender) override
    {
        return ConnectCameraSource(pUnit, &Unit::ConnectInput, hSender);
    }
    KvResult ConnectToRenderer(Unit* pUnit, IVideoInput* hRenderer) override
    {
        return Link(pUnit, &Unit::ConnectInput, hRenderer);
    }
    KvResult ConnectToSubRenderer(Unit* pUnit, IVideoInput* hSubRenderer) override
    {
        return Link(pUnit, &Unit::ConnectInput, hSubRenderer);
    }
    KvResult ConnectToSendChannel(Unit* pUnit, VideoSendHandle hSender) override
    {
        return Link(pUnit, &Unit::ConnectInput, InputOf(hSender));
    }

    KvResult Disconnect(Unit* pUnit, VideoMixerHandle hMixer, uint32_t ulInputPortId) override
    {
        return LinkMixerPort("Disconnect", pUnit, &Unit::DisconnectInput, hMixer, ulInputPortId);
    }
    KvResult DisconnectFromSendChannel2(Unit* pUnit, VideoSend2Handle hSender) override
    {
        return Link(pUnit, &Unit::DisconnectInput, InputOf(hSender));
    }
    KvResult DisconnectFromRenderer(Unit* pUnit, IVideoInput* hRenderer) override
    {
        return Link(pUnit, &Unit::DisconnectInput, hRenderer);
    }
    KvResult DisconnectFromSubRenderer(Unit* pUnit, IVideoInput* hSubRenderer) override
    {
        return Link(pUnit, &Unit::DisconnectInput, hSubRenderer);
    }
    KvResult DisconnectFromSendChannel(Unit* pUnit, VideoSendHandle hSender) override
    {
        return Link(pUnit, &Unit::DisconnectInput, InputOf(hSender));
    }

private:
    [[nodiscard]] KvResult LinkMixerPort(const char* szOperation, Unit* pUnit, KvResult (Unit::*link)(IVideoInput*),
                                         VideoMixerHandle hMixer, uint32_t ulInputPortId)
    {
        if (!pUnit || !hMixer)
            return kInvalidArgument;
        if (IVideoInput* pPort = hMixer->GetInputById(ulInputPortId))
            return (pUnit->*link)(pPort);
        Site(szOperation).Error("GetInputById failed!");
        return kFailed;
    }
};

class CVeneer_VideoParseChannel : public CParseFacade<VideoParseChannel, CVeneer_VideoParseChannel_Unit>
{
public:
    explicit CVeneer_VideoParseChannel(CVeneer_VideoSharedData& shared)
        : CParseFacade(shared, "CVeneer_VideoParseChannel")
    {}

    KvResult EnablePeriodIdrRequest(VideoParseHandle hChannel, bool bEnable) override
    {
        return Forward(hChannel, &IVideoParseChannel::EnablePeriodIdrRequest, bEnable);
    }
};

} // namespace vantu
