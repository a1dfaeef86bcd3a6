/*
 * Turns the host's handle-based calls on sharing send, receive and parse channels into calls on
 * the units behind the handles. A method first holds its unit under its own name, then forwards
 * either to a method of the channel interface or, where a pipeline has to change, to a method of
 * the unit itself. Calls that tie two units together hold both of them. The link from a receive
 * channel to a video sender is also recorded in CLinks, with the steps that undo it.
 */
#pragma once

#include "veneer/channel_facades.h"
#include "veneer/room/send_unit.h"
#include "veneer/sharing/parse_units.h"
#include "veneer/sharing/recv_units.h"
#include "veneer/sharing/send_units.h"
#include "veneer/sharing/view_unit.h"

namespace vantu {

// Adds the sharing-specific calls to the common send facade. They go straight to the channel
// interface, with no state kept here.
class CVeneer_ASSendChannel : public CSendFacade<ASSendChannel, CVeneer_ASSendChannel_Unit>
{
public:
    explicit CVeneer_ASSendChannel(CVeneer_ASSharedData& shared) : CSendFacade(shared, "CVeneer_ASSendChannel") {}

    KvResult NewAttendeeKeyPictureRequest(ASSendHandle hChannel, uint8_t uSpatialId, uint16_t usUsedIPicId) override
    {
        return Forward(Hold(__func__, hChannel), &IASSendChannel::NewAttendeeKeyPictureRequest, uSpatialId,
                       usUsedIPicId);
    }
    KvResult UpdateNetworkBandwidth(ASSendHandle hChannel, uint32_t ulBandwidth, uint16_t usLoss) override
    {
        return Forward(Hold(__func__, hChannel), &IASSendChannel::UpdateNetworkBandwidth, ulBandwidth, usLoss);
    }
    // Only the pointer goes down, with no element count, so the caller and the channel have to
    // agree on the array's length.
    KvResult UpdateSubscriptionInfo(ASSendHandle hChannel, const uint32_t* pulSubNum) override
    {
        return Forward(Hold(__func__, hChannel), &IASSendChannel::UpdateSubscriptionInfo, pulSubNum);
    }
    KvResult EnableOneAttendeeRecordFlag(ASSendHandle hChannel, bool bEnable) override
    {
        return Forward(Hold(__func__, hChannel), &IASSendChannel::EnableOneAttendeeRecordFlag, bEnable);
    }
    KvResult EnableCMRFlag(ASSendHandle hChannel, bool bEnable) override
    {
        return Forward(Hold(__func__, hChannel), &IASSendChannel::EnableCMRFlag, bEnable);
    }
};

// The video counterpart of the facade above, built on the layered base; its recovery request names
// a spatial layer and two layer ids instead of an opaque block.
class CVeneer_ASVideoSendChannel : public CLayeredSendFacade<ASVideoSendChannel, CVeneer_ASVideoSendChannel_Unit>
{
public:
    explicit CVeneer_ASVideoSendChannel(CVeneer_ASSharedData& shared)
        : CLayeredSendFacade(shared, "CVeneer_ASVideoSendChannel")
    {}

    KvResult RecoverSequenceEx(ASVideoSendHandle hChannel, uint8_t uSpatialId, uint16_t usFailLayerId,
                               uint16_t usLastSuccessLayerId, bool bLastSuccessValid) override
    {
        return Forward(Hold(__func__, hChannel), &IASVideoSendChannel::RecoverSequenceEx, uSpatialId, usFailLayerId,
                       usLastSuccessLayerId, bLastSuccessValid);
    }
    KvResult UpdateSubscriptionInfo(ASVideoSendHandle hChannel, const uint32_t* pulSubNum) override
    {
        return Forward(Hold(__func__, hChannel), &IASVideoSendChannel::UpdateSubscriptionInfo, pulSubNum);
    }
    KvResult EnableOneAttendeeRecordFlag(ASVideoSendHandle hChannel, bool bEnable) override
    {
        return Forward(Hold(__func__, hChannel), &IASVideoSendChannel::EnableOneAttendeeRecordFlag, bEnable);
    }
    KvResult UpdateMaxSpatialNetworkBandwidth(ASVideoSendHandle hChannel, uint32_t ulBandwidth) override
    {
        return Forward(Hold(__func__, hChannel), &IASVideoSendChannel::UpdateMaxSpatialNetworkBandwidth, ulBandwidth);
    }
};

// Shared by both receive facades. The base depends on the template parameters, so inherited
// members such as Hold have to be reached through `this->`.
template <class Interface, class Unit>
class CASRecvFacade : public CRecvFacade<Interface, Unit>
{
    using Channel = typename Unit::Component;

public:
    using CASRecvFacade::CRecvFacade::CRecvFacade;

    // Goes to the channel component, while the switches below go to the unit, because those add or
    // remove branches of the unit's pipeline.
    KvResult ReceiveExtensionData(Unit* pUnit, uint32_t ulType, const uint8_t* pData, uint32_t ulLen,
                                  uint32_t ulReserved) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::ReceiveExtensionData, ulType, pData, ulLen, ulReserved);
    }
    // The host passes a byte; IsOn turns it into the bool that the unit's method takes.
    KvResult EnableASDataCB(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(this->Hold(__func__, pUnit), &Unit::EnableASDataCB, IsOn(bEnable));
    }
    KvResult EnableASData2PaneClientLiteCB(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(this->Hold(__func__, pUnit), &Unit::EnableASData2PaneClientLiteCB, IsOn(bEnable));
    }
    // Takes the renderer off the stream without destroying it, unlike disabling the callback, so
    // that resuming needs no new one.
    KvResult PauseASData2PaneClientLiteCB(Unit* pUnit) override
    {
        return Forward(this->Hold(__func__, pUnit), &Unit::PauseASData2PaneClientLiteCB);
    }
    KvResult ResumeASData2PaneClientLiteCB(Unit* pUnit) override
    {
        return Forward(this->Hold(__func__, pUnit), &Unit::ResumeASData2PaneClientLiteCB);
    }

    // The view is connected through the unit's ConnectInput, that is at the second tee, so several
    // consumers can be attached to one channel.
    KvResult ConnectASView(Unit* pUnit, ASViewHandle hView) override
    {
        return Join(this->Hold(__func__, pUnit), &Unit::ConnectInput, this->HoldPeer(__func__, hView));
    }
    KvResult ConnectASSendChannel(Unit* pUnit, ASSendHandle hSender) override
    {
        return Feed(this->Hold(__func__, pUnit), this->HoldPeer(__func__, hSender));
    }
    KvResult DisconnectASView(Unit* pUnit, ASViewHandle hView) override
    {
        return Part(this->Hold(__func__, pUnit), &Unit::DisconnectInput, this->HoldPeer(__func__, hView));
    }
    KvResult DisconnectASSendChannel(Unit* pUnit, ASSendHandle hSender) override
    {
        return Unfeed(this->Hold(__func__, pUnit), this->HoldPeer(__func__, hSender), false);
    }

    // Feeds shared content into a video sender. The sender first has to install its sharing input,
    // since that input is what the receive unit is then connected to. A failing installation ends
    // the call before the receive unit is touched.
    KvResult ConnectVideoSendChannel2(Unit* pUnit, VideoSend2Handle pSchl) override
    {
        const auto unit = this->Hold(__func__, pUnit);
        const auto sender = this->HoldPeer(__func__, pSchl);
        // Both handles are checked before anything is changed, so one bad handle leaves the other
        // unit as it was.
        if (!unit || !sender)
            return kInvalidArgument;
        if (CSteps step(this->Site("Connect")); !step("pSchl->InstallASInput", sender->InstallASInput()))
            return step.Result();
        sender->ApplySharingSizeLimit();
        IASInput* const pConverter = sender->GetASInput();
        const KvResult result = unit->ConnectInput(pConverter);
        // Only a working connection is recorded. The cut and the converter's output are worked out
        // now and captured, so undoing the link later does not have to ask the sender for its
        // input again. When it runs, the receive side is cut first, then the converter's output.
        if (Succeeded(result))
            CLinks::Instance().Add(
                unit.Get(), sender.Get(), pConverter,
                [cut = CutOf(OutputOf(unit.Get()), pConverter), pOut = Query<IVideoOutput>(pConverter)] {
                    cut();
                    // Frees the sender's repeater for its next source, which installs another.
                    if (pOut)
                        (void)pOut->DisconnectInput(); // it always succeeds
                });
        return result;
    }

    // Succeeds for two valid handles even if they were not connected. The sender's sharing input
    // is then left alone, as it may be serving another receive channel.
    KvResult DisconnectVideoSendChannel2(Unit* pUnit, VideoSend2Handle pSchl) override
    {
        const auto unit = this->Hold(__func__, pUnit);
        const auto sender = this->HoldPeer(__func__, pSchl);
        if (!unit || !sender)
            return kInvalidArgument;
        // Asks the tee itself whether this unit feeds the sender. The disconnection needs the
        // sender's input, so it has to come before UninstallASInput.
        if (unit->Feeds(sender->GetASInput())) {
            (void)unit->DisconnectInput(sender->GetASInput()); // a tee's disconnection always succeeds
            sender->UninstallASInput();
        }
        // Outside the test above, so the record for this pair is dropped even when the tee no
        // longer lists the sender's input.
        CLinks::Instance().Remove(unit.Get(), sender.Get());
        return kOk;
    }
};

class CVeneer_ASRecvChannel : public CASRecvFacade<ASRecvChannel, CVeneer_ASRecvChannel_Unit>
{
public:
    explicit CVeneer_ASRecvChannel(CVeneer_ASSharedData& shared) : CASRecvFacade(shared, "CVeneer_ASRecvChannel") {}

    // The values after the out pointer are in the order of the unit's Init: SSRC, codec, chroma
    // flag. A change to one signature needs the same change in the other.
    KvResult CreateRecvChannel(uint32_t ulSSRC, uint32_t ulCodec, bool bChromaUpsample,
                               ASRecvHandle* phChannel) override
    {
        return CreateUnit("CreateRecvChannel", phChannel, ulSSRC, ulCodec, bChromaUpsample);
    }
};

class CVeneer_ASVideoRecvChannel : public CASRecvFacade<ASVideoRecvChannel, CVeneer_ASVideoRecvChannel_Unit>
{
public:
    explicit CVeneer_ASVideoRecvChannel(CVeneer_ASSharedData& shared)
        : CASRecvFacade(shared, "CVeneer_ASVideoRecvChannel")
    {}

    // Takes no chroma flag, in line with the two-argument Init of the video unit.
    KvResult CreateRecvChannel(uint32_t ulSSRC, uint32_t ulCodec, ASVideoRecvHandle* phChannel) override
    {
        return CreateUnit("CreateRecvChannel", phChannel, ulSSRC, ulCodec);
    }
    KvResult EnablePeriodIdrRequest(ASVideoRecvHandle hChannel, bool bEnable) override
    {
        return Forward(Hold(__func__, hChannel), &IASVideoRecvChannel::EnablePeriodIdrRequest, bEnable);
    }
    KvResult SetOldFrameSkip(ASVideoRecvHandle hChannel, uint32_t ulThreshold, uint32_t ulWindowMs) override
    {
        return Forward(Hold(__func__, hChannel), &IASVideoRecvChannel::SetOldFrameSkip, ulThreshold, ulWindowMs);
    }
    // The second argument is unnamed and dropped; the handle is still held, as in the other calls.
    KvResult RecvChannelReserved2(ASVideoRecvHandle hChannel, uintptr_t) override
    {
        return Reserved(Hold(__func__, hChannel));
    }
};

// Shared by both parse facades. A parse channel has a cursor switch but none for frame data or a
// pane renderer, so there are no pause and resume calls here either.
template <class Interface, class Unit>
class CASParseFacade : public CParseFacade<Interface, Unit>
{
    using Channel = typename Unit::Component;

public:
    using CASParseFacade::CParseFacade::CParseFacade;

    // Same path as on a receive channel, but the parse interface takes no trailing reserved value.
    KvResult ReceiveExtensionData(Unit* pUnit, uint32_t ulType, const uint8_t* pData, uint32_t ulLen) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::ReceiveExtensionData, ulType, pData, ulLen);
    }
    KvResult EnableASCursorDataCB(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(this->Hold(__func__, pUnit), &Unit::EnableASCursorDataCB, IsOn(bEnable));
    }
};

class CVeneer_ASParseChannel : public CASParseFacade<ASParseChannel, CVeneer_ASParseChannel_Unit>
{
public:
    explicit CVeneer_ASParseChannel(CVeneer_ASSharedData& shared) : CASParseFacade(shared, "CVeneer_ASParseChannel") {}
};

// Differs from the plain parse facade by the periodic IDR request, which goes directly to the
// channel.
class CVeneer_ASVideoParseChannel : public CASParseFacade<ASVideoParseChannel, CVeneer_ASVideoParseChannel_Unit>
{
public:
    explicit CVeneer_ASVideoParseChannel(CVeneer_ASSharedData& shared)
        : CASParseFacade(shared, "CVeneer_ASVideoParseChannel")
    {}

    KvResult EnablePeriodIdrRequest(ASVideoParseHandle hChannel, bool bEnable) override
    {
        return Forward(Hold(__func__, hChannel), &IASVideoParseChannel::EnablePeriodIdrRequest, bEnable);
    }
};

} // namespace vantu
