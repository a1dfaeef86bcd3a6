// The channels that follow one remote share without decoding its pictures. They ask for recovery like the receive
// channels (vantu/sharing_recv_channel.h), keep statistics, report the clear bit streams and decode the cursor, all on
// the session's task worker and without waiting for play time. Receiving checks only the length; a packet that is not
// for the channel is dropped later. Any thread may call any operation; those without a comment mean what they do in
// the receive channel of the same kind, with parsed frames in place of shown ones. Both also answer IDumpInfo.
#pragma once

#include "vantu/channel.h"
#include "vantu/sharing_data.h"

namespace vantu {

class IASParseChannelObserver_RealTime
{
public:
    // As for IASRecvChannelObserver_RealTime.
    virtual KvResult OnAskForRecoverSequence(const uint8_t* pInfo, uint32_t ulInfoLen) = 0;

protected:
    ~IASParseChannelObserver_RealTime() = default;
};

class IASParseChannel : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASParseChannel> kIid{"AC703488-6163-43F6-965F-AC19FC652277"};

    virtual KvResult ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen) = 0;
    virtual KvResult ReceiveExtensionData(uint32_t ulType, const uint8_t* pData, uint32_t ulLen) = 0;
    virtual KvResult UpdateRefNTPTimestamp(uint64_t ullNTPTimestamp) = 0;
    virtual KvResult SetBitstreamDecryption(IBitstreamEncryptionFilter* pDecryption) = 0;
    virtual KvResult SetBitstreamObserver(IBitstreamObserver_RealTime* pObserver) = 0;
    // Connects the input that gets the cursor updates, with the results of IASOutput::ConnectInput; null disconnects.
    virtual KvResult SetCursorOutput(IASInput* pInput) = 0;
    virtual KvResult SetFecConfig(uint32_t bEnable, int8_t nPayloadType) = 0;
    virtual KvResult GetFecConfig(uint32_t* pbEnable, uint8_t* pPayloadType) = 0;
    virtual KvResult Reserved(uint32_t, uint32_t, uint32_t) = 0;
    virtual KvResult GetLastFrameTime(uint32_t* pulLastMs, uint32_t* pulNowMs) = 0;
    virtual KvResult GetStatistics(uint32_t* pulWidth, uint32_t* pulHeight, uint64_t* pullBytes, uint32_t* pulFrames,
                                   uint32_t* pulMaxGapMs) = 0;
    virtual KvResult AskForSendIDRFrame() = 0;
};

class IASVideoParseChannelObserver_RealTime
{
public:
    // As for IASVideoRecvChannelObserver_RealTime.
    virtual KvResult OnAskForRecoverSequence(uint8_t spatial_id, uint16_t layer_id, uint16_t last_success_layer_id,
                                             bool b_last_success_layer_id_valid) = 0;
    // Holds its place in the interface; never called.
    virtual KvResult OnParseEvent(uint32_t ulValue) = 0;

protected:
    ~IASVideoParseChannelObserver_RealTime() = default;
};

class IASVideoParseChannel : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASVideoParseChannel> kIid{"43CFCFC7-A608-4373-9D1D-21BF318C6F0C"};

    virtual KvResult ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs) = 0;
    virtual KvResult ReceiveExtensionData(uint32_t ulType, const uint8_t* pData, uint32_t ulLen) = 0;
    virtual KvResult UpdateRefNTPTimestamp(uint64_t ullNTPTimestamp) = 0;
    virtual KvResult SetBitstreamDecryption(IBitstreamEncryptionFilter* pDecryption) = 0;
    virtual KvResult SetBitstreamObserver(IBitstreamObserver_RealTime* pObserver) = 0;
    virtual KvResult SetCursorOutput(IASInput* pInput) = 0;
    virtual KvResult SetFecConfig(uint32_t bEnable, int8_t nPayloadType) = 0;
    virtual KvResult GetFecConfig(uint32_t* pbEnable, uint8_t* pPayloadType) = 0;
    virtual KvResult Reserved(uint32_t, uint32_t, uint32_t) = 0;
    virtual KvResult GetLastFrameTime(uint32_t* pulLastMs, uint32_t* pulNowMs) = 0;
    virtual KvResult GetStatistics(uint32_t* pulWidth, uint32_t* pulHeight, uint64_t* pullBytes, uint32_t* pulFrames,
                                   uint32_t* pulMaxGapMs) = 0;
    virtual KvResult AskForSendIDRFrame() = 0;
    virtual KvResult EnablePeriodIdrRequest(bool bEnable) = 0;
};

} // namespace vantu
