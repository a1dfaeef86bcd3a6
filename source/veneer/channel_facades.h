// The operations that the channel facades of the video engine and the sharing engine have in common, in layers.
#pragma once

#include "vantu/channel.h"
#include "vantu/encode_param.h"
#include "veneer/facade.h"

namespace vantu {

// The bottom layer, with one branch above it for senders and one for receive and parse channels.
// An operation passes its name and the unit pointer to Hold, then hands the result to Forward with
// the member to call and the arguments. Unit supplies the types: Component is the channel
// interface and SharedData parameterises CFacade. Hold needs this-> because it comes from a base
// that depends on the template arguments.
template <class Interface, class Unit>
class CChannelFacade : public CFacade<Interface, typename Unit::SharedData>
{
    using Channel = typename Unit::Component;

public:
    using CChannelFacade::CFacade::CFacade;

    // The member is named through IDumpInfo and not Channel, so Forward has to accept members of
    // other types as well.
    KvResult DumpToLog(Unit* pUnit, const char* szTag) override
    {
        return Forward(this->Hold(__func__, pUnit), &IDumpInfo::DumpToLog, szTag);
    }
    KvResult SetBitstreamObserver(Unit* pUnit, uint8_t bEnable) override
    {
        // Named because it is used twice. The observer argument is evaluated before Forward runs,
        // so an empty hold must be tested here or GetBitstreamObserver would be called on nothing.
        // Any nonzero bEnable passes the unit's observer, and zero passes null.
        const auto unit = this->Hold(__func__, pUnit);
        return Forward(unit, &Channel::SetBitstreamObserver, unit && bEnable ? unit->GetBitstreamObserver() : nullptr);
    }
    KvResult SetFecConfig(Unit* pUnit, uint32_t ulEnable, int8_t iPayloadType) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::SetFecConfig, ulEnable, iPayloadType);
    }
    // The payload type comes back unsigned although SetFecConfig takes it signed; values from 0 to
    // 127 read the same in both types.
    KvResult GetFecConfig(Unit* pUnit, uint32_t* pulEnable, uint8_t* puPayloadType) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::GetFecConfig, pulEnable, puPayloadType);
    }
};

// What the senders share. Creation and destruction go to CreateUnit and DestroyUnit, while the
// other operations are calls on the unit's channel.
template <class Interface, class Unit>
class CSendFacade : public CChannelFacade<Interface, Unit>
{
    using Channel = typename Unit::Component;

public:
    using CSendFacade::CChannelFacade::CChannelFacade;

    // The unit's own arguments follow the output pointer in order; the mode is passed here but has
    // no counterpart in CreateParseChannel.
    KvResult CreateSendChannel(uint32_t ulSSRC, uint32_t ulMode, Unit** phChannel) override
    {
        return this->CreateUnit("CreateSendChannel", phChannel, ulSSRC, ulMode);
    }
    // Passes the pointer itself, with no Hold taken here first.
    KvResult DestroySendChannel(Unit* pUnit) override { return this->DestroyUnit(__func__, pUnit); }
    KvResult SetBitstreamEncryption(Unit* pUnit, uint32_t ulStrategy) override
    {
        // The caller chooses only the strategy; the cipher comes from the unit. Strategy 0 is
        // forwarded with a null cipher, any other with the unit's own. As with the bitstream
        // observer, an empty hold must be tested before the unit is used.
        const auto unit = this->Hold(__func__, pUnit);
        return Forward(unit, &Channel::SetBitstreamEncryption, ulStrategy,
                       unit && ulStrategy != 0 ? unit->GetCipher() : nullptr);
    }
    // The result of Hold is a temporary that ends with the return statement, so it covers this one
    // call and not the time until Unlock. Pairing the two calls is up to the caller.
    KvResult Lock(Unit* pUnit) override { return Forward(this->Hold(__func__, pUnit), &Channel::Lock); }
    KvResult Unlock(Unit* pUnit) override { return Forward(this->Hold(__func__, pUnit), &Channel::Unlock); }
    KvResult UpdateNTPTimestamp(Unit* pUnit, uint64_t ullNtpTime) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::UpdateNTPTimestamp, ullNtpTime);
    }
    KvResult ForceIDRFrame(Unit* pUnit) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::ForceIDRFrame);
    }
    // The length has eight bits, so pInfo can describe at most 255 bytes; a caller's 256 would
    // arrive as 0.
    KvResult RecoverSequence(Unit* pUnit, const uint8_t* pInfo, uint8_t uInfoLen) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::RecoverSequence, pInfo, uInfoLen);
    }
    KvResult UpdateWorstReceiverPerfInfo(Unit* pUnit, uint32_t ulProfile, uint32_t ulPerfType) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::UpdateWorstReceiverPerfInfo, ulProfile, ulPerfType);
    }
    // This layer neither checks nor fills the output pointers. A caller should read them only
    // after a successful result.
    KvResult GetCurEncodeStatus(Unit* pUnit, uint32_t* pulLevel, uint32_t* pulWidth, uint32_t* pulHeight, float* pfFps,
                                uint32_t* pulBitrate) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::GetCurEncodeStatus, pulLevel, pulWidth, pulHeight, pfFps,
                       pulBitrate);
    }
    KvResult GetSendByteCounters(Unit* pUnit, uint64_t* pullSent, uint64_t* pullHeldBack) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::GetSendByteCounters, pullSent, pullHeldBack);
    }
    // All eight outputs are uint32_t pointers, so the compiler will not notice two in the wrong
    // order. Keep the order the same in the interface, here and in the channel.
    KvResult GetSendStatistics(Unit* pUnit, uint32_t* pulInputWidth, uint32_t* pulInputHeight, uint32_t* pulTopWidth,
                               uint32_t* pulTopHeight, uint32_t* pulFramesReceived, uint32_t* pulFramesProcessed,
                               uint32_t* pulTopLayersEncoded, uint32_t* pulTopLayersSent) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::GetSendStatistics, pulInputWidth, pulInputHeight,
                       pulTopWidth, pulTopHeight, pulFramesReceived, pulFramesProcessed, pulTopLayersEncoded,
                       pulTopLayersSent);
    }
    KvResult EnablePeriodKeyFrameRequest(Unit* pUnit, bool bEnable) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::EnablePeriodKeyFrameRequest, bEnable);
    }
};

// The senders that climb a ladder of levels: camera video, and sharing as video.
template <class Interface, class Unit>
class CLayeredSendFacade : public CSendFacade<Interface, Unit>
{
    using Channel = typename Unit::Component;

public:
    using CLayeredSendFacade::CSendFacade::CSendFacade;

    // Differs from ForceIDRFrame in passing a size along, so that the channel can tell which
    // picture is meant.
    KvResult ForceIDRFrameBySize(Unit* pUnit, uint32_t ulWidth, uint32_t ulHeight) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::ForceIDRFrameBySize, ulWidth, ulHeight);
    }
    KvResult UpdatePerfCtrlInfo(Unit* pUnit, const PerfCtrlInfo* pInfo) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::UpdatePerfCtrlInfo, pInfo);
    }
    // Has the same parameter types as UpdateDownlinkBandwidth, so naming the wrong member here
    // would still compile.
    KvResult UpdateUplinkBandwidth(Unit* pUnit, uint32_t ulBandwidth, uint16_t usLoss) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::UpdateUplinkBandwidth, ulBandwidth, usLoss);
    }
    KvResult UpdateRtt(Unit* pUnit, uint32_t ulRttMs) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::UpdateRtt, ulRttMs);
    }
    KvResult UpdateDownlinkBandwidth(Unit* pUnit, uint32_t ulBandwidth, uint16_t usLoss) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::UpdateDownlinkBandwidth, ulBandwidth, usLoss);
    }
    // The four values after uKind share one type and are told apart by position alone.
    KvResult UpdateSwitchFeedback(Unit* pUnit, uint8_t uKind, uint32_t ulTotalBytes, uint32_t ulPassedBytes,
                                  uint32_t ulFecBytes, uint32_t ulStatisticMs) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::UpdateSwitchFeedback, uKind, ulTotalBytes, ulPassedBytes,
                       ulFecBytes, ulStatisticMs);
    }
    // The list and its length travel as a pair, with pInfo apart from them. Nothing is copied at
    // this layer, so the array and the info must stay valid at least until the call returns.
    KvResult SetEncodeParamList(Unit* pUnit, const EncodeParam* pParams, uint32_t ulNum,
                                const EncodeControllerInfo* pInfo) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::SetEncodeParamList, pParams, ulNum, pInfo);
    }
    // Interface and Channel use this same spelling. Renaming it here alone would break the
    // override, and renaming the forwarded member would break the member pointer.
    KvResult UpdateLevelThresold(Unit* pUnit, uint32_t ulLevelThreshold) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::UpdateLevelThresold, ulLevelThreshold);
    }
    // As with the parameter list, the points are passed by pointer and must outlive the call.
    KvResult SetOperationPoints(Unit* pUnit, const OperationPoint* pPoints, uint32_t ulNum) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::SetOperationPoints, pPoints, ulNum);
    }
    // The sender's flag and the receiver's flag go to separate members with the same signature, so
    // check the name when changing either.
    KvResult SetSenderMobile3GNetwork(Unit* pUnit, bool bFlag) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::SetSenderMobile3GNetwork, bFlag);
    }
    KvResult SetReceiverMobile3GNetwork(Unit* pUnit, bool bFlag) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::SetReceiverMobile3GNetwork, bFlag);
    }
    KvResult SetVideoSourceProfile(Unit* pUnit, uint32_t ulProfile) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::SetVideoSourceProfile, ulProfile);
    }
    KvResult SetInitialPerfLevel(Unit* pUnit, uint32_t ulLevel) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::SetInitialPerfLevel, ulLevel);
    }
    KvResult SetRecordSelfFlag(Unit* pUnit, bool bFlag) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::SetRecordSelfFlag, bFlag);
    }
};

// Receive and parse channels.
template <class Interface, class Unit>
class CIntakeFacade : public CChannelFacade<Interface, Unit>
{
    using Channel = typename Unit::Component;

public:
    using CIntakeFacade::CChannelFacade::CChannelFacade;

    // The receiving side's counterpart to UpdateNTPTimestamp, with a channel member of its own.
    KvResult UpdateRefNTPTimestamp(Unit* pUnit, uint64_t ullNTPTimestamp) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::UpdateRefNTPTimestamp, ullNTPTimestamp);
    }
    // Both times are asked for in one channel call, so a caller can compare them with each other
    // instead of with a clock of its own.
    KvResult GetLastFrameTime(Unit* pUnit, uint32_t* pulLastMs, uint32_t* pulNowMs) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::GetLastFrameTime, pulLastMs, pulNowMs);
    }
    KvResult AskForSendIDRFrame(Unit* pUnit) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::AskForSendIDRFrame);
    }
};

// Has no creation method, unlike CSendFacade and CParseFacade, so a facade built on it has to
// bring its own if its interface declares one.
template <class Interface, class Unit>
class CRecvFacade : public CIntakeFacade<Interface, Unit>
{
    using Channel = typename Unit::Component;

public:
    using CRecvFacade::CIntakeFacade::CIntakeFacade;

    KvResult DestroyRecvChannel(Unit* pUnit) override { return this->DestroyUnit(__func__, pUnit); }
    // Goes directly to the channel and carries an arrival time, which the parse version does not
    // take.
    KvResult ReceiveRTPPacket(Unit* pUnit, const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::ReceiveRTPPacket, pData, ulLen, ulArrivalMs);
    }
    // The facade's name says which kind of channel is meant, while the member behind it is plain
    // Reserved, as it is for parse channels.
    KvResult RecvChannelReserved(Unit* pUnit, uint32_t ulValue1, uint32_t ulValue2, uint32_t ulValue3) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::Reserved, ulValue1, ulValue2, ulValue3);
    }
    // Takes one output more than the parse version, pulBuffered, at the end.
    KvResult GetStatistics(Unit* pUnit, uint32_t* pulWidth, uint32_t* pulHeight, uint64_t* pullBytes,
                           uint32_t* pulFrames, uint32_t* pulMaxGapMs, uint32_t* pulBuffered) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::GetStatistics, pulWidth, pulHeight, pullBytes, pulFrames,
                       pulMaxGapMs, pulBuffered);
    }
    KvResult GetDecodeInfo(Unit* pUnit, uint32_t* pulInfo) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::GetDecodeInfo, pulInfo);
    }
};

// Adds creation, packet intake and statistics for parse channels to what they share with receive
// channels.
template <class Interface, class Unit>
class CParseFacade : public CIntakeFacade<Interface, Unit>
{
    using Channel = typename Unit::Component;

public:
    using CParseFacade::CIntakeFacade::CIntakeFacade;

    // The SSRC is the only argument that the new unit gets from the caller.
    KvResult CreateParseChannel(uint32_t ulSSRC, Unit** phChannel) override
    {
        return this->CreateUnit("CreateParseChannel", phChannel, ulSSRC);
    }
    KvResult DestroyParseChannel(Unit* pUnit) override { return this->DestroyUnit(__func__, pUnit); }
    // Forwards to the unit's own ReceiveRTPPacket and not to the channel's, so a packet passes
    // through the unit first. Replacing Unit with Channel here would bypass whatever the unit does
    // with it.
    KvResult ReceiveRTPPacket(Unit* pUnit, const uint8_t* pData, uint32_t ulLen) override
    {
        return Forward(this->Hold(__func__, pUnit), &Unit::ReceiveRTPPacket, pData, ulLen);
    }
    KvResult ParseChannelReserved(Unit* pUnit, uint32_t ulValue1, uint32_t ulValue2, uint32_t ulValue3) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::Reserved, ulValue1, ulValue2, ulValue3);
    }
    // The outputs match those of the receive version up to pulMaxGapMs, so a change to the shared
    // ones has to be made in both.
    KvResult GetStatistics(Unit* pUnit, uint32_t* pulWidth, uint32_t* pulHeight, uint64_t* pullBytes,
                           uint32_t* pulFrames, uint32_t* pulMaxGapMs) override
    {
        return Forward(this->Hold(__func__, pUnit), &Channel::GetStatistics, pulWidth, pulHeight, pullBytes, pulFrames,
                       pulMaxGapMs);
    }
};

} // namespace vantu
