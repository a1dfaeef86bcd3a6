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
        return Forward(Hold(__func__, hChannel), &IVideoSendChannel::SetHardWareHighProfile, bFlag);
    }
    KvResult EnableHardwareAcceleration(VideoSendHandle hChannel, bool bEnable) override
    {
        return Forward(Hold(__func__, hChannel), &IVideoSendChannel::EnableHardwareAcceleration, bEnable);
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
        return Forward(Hold(__func__, pUnit), &IVideoRecvChannel::EnablePostprocess, bEnable);
    }
    KvResult EnablePeriodIdrRequest(Unit* pUnit, bool bEnable) override
    {
        return Forward(Hold(__func__, pUnit), &IVideoRecvChannel::EnablePeriodIdrRequest, bEnable);
    }
    KvResult SetOldFrameSkip(Unit* pUnit, uint32_t ulThreshold, uint32_t ulWindowMs) override
    {
        return Forward(Hold(__func__, pUnit), &IVideoRecvChannel::SetOldFrameSkip, ulThreshold, ulWindowMs);
    }
    KvResult StopOutput(Unit* pUnit, uint8_t bStop) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::StopOutput, IsOn(bStop));
    }
    KvResult EnableVideoDataCB(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::EnableVideoDataCB, IsOn(bEnable));
    }

    KvResult Connect(Unit* pUnit, VideoMixerHandle hMixer, uint32_t ulInputPortId) override
    {
        return LinkMixerPort(__func__, pUnit, true, hMixer, ulInputPortId);
    }
    KvResult ConnectToSendChannel2(Unit* pUnit, VideoSend2Handle hSender) override
    {
        return ConnectCameraSource(Hold(__func__, pUnit), &Unit::ConnectInput, HoldPeer(__func__, hSender));
    }
    KvResult ConnectToRenderer(Unit* pUnit, IVideoInput* hRenderer) override
    {
        return Join(Hold(__func__, pUnit), &Unit::ConnectInput, HoldInput(__func__, Given(__func__, hRenderer)));
    }
    KvResult ConnectToSubRenderer(Unit* pUnit, IVideoInput* hSubRenderer) override
    {
        return Join(Hold(__func__, pUnit), &Unit::ConnectInput, HoldInput(__func__, Given(__func__, hSubRenderer)));
    }
    KvResult ConnectToSendChannel(Unit* pUnit, VideoSendHandle hSender) override
    {
        return Join(Hold(__func__, pUnit), &Unit::ConnectInput, HoldPeer(__func__, hSender));
    }

    KvResult Disconnect(Unit* pUnit, VideoMixerHandle hMixer, uint32_t ulInputPortId) override
    {
        return LinkMixerPort(__func__, pUnit, false, hMixer, ulInputPortId);
    }
    KvResult DisconnectFromSendChannel2(Unit* pUnit, VideoSend2Handle hSender) override
    {
        return Part(Hold(__func__, pUnit), &Unit::DisconnectInput, HoldPeer(__func__, hSender));
    }
    KvResult DisconnectFromRenderer(Unit* pUnit, IVideoInput* hRenderer) override
    {
        return Part(Hold(__func__, pUnit), &Unit::DisconnectInput, hRenderer, Given(__func__, hRenderer));
    }
    KvResult DisconnectFromSubRenderer(Unit* pUnit, IVideoInput* hSubRenderer) override
    {
        return Part(Hold(__func__, pUnit), &Unit::DisconnectInput, hSubRenderer, Given(__func__, hSubRenderer));
    }
    KvResult DisconnectFromSendChannel(Unit* pUnit, VideoSendHandle hSender) override
    {
        return Part(Hold(__func__, pUnit), &Unit::DisconnectInput, HoldPeer(__func__, hSender));
    }

private:
    [[nodiscard]] KvResult LinkMixerPort(const char* szOperation, Unit* pUnit, bool bConnect, VideoMixerHandle hMixer,
                                         uint32_t ulInputPortId)
    {
        const auto unit = Hold(szOperation, pUnit);
        const auto mixer = HoldPeer(szOperation, hMixer);
        if (!unit || !mixer)
            return kInvalidArgument;
        if (IVideoInput* pPort = mixer->GetInputById(ulInputPortId))
            return bConnect ? Join(unit, &Unit::ConnectInput, mixer.Get(), pPort)
                            : Part(unit, &Unit::DisconnectInput, mixer.Get(), pPort);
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
        return Forward(Hold(__func__, hChannel), &IVideoParseChannel::EnablePeriodIdrRequest, bEnable);
    }
};

} // namespace vantu
