// The public interfaces of the send channels share operations but no base. These templates implement them once, on top
// of a sender's body. They also keep the channels' Lock and Unlock apart from those of the input guard.
#pragma once

#include "core/arithmetic.h"
#include "core/os/clock.h"
#include "send/common/level_sender.h"

namespace vantu {

// Callers may pass null for a value they don't need. The two types are deduced separately, so the
// value converts to the caller's type on assignment.
template <class T, class Value>
void WriteIfAsked(T* pOut, const Value& value)
{
    if (pOut)
        *pOut = value;
}

// What all four channels have.
template <class Interface, class Sender>
class CSendOperations : public Interface, public Sender
{
public:
    KvResult SetBitstreamEncryption(uint32_t ulStrategy, IBitstreamEncryptionFilter* pEncryption) final
    {
        // A null filter is accepted only together with kEncryptNothing. The check comes before the
        // lock, so a refused call changes nothing.
        if (ulStrategy != kEncryptNothing && !pEncryption) {
            this->Site("SetBitstreamEncryption")
                .Error("invalid argument. strategy %d but pEncryption is empty.", ulStrategy);
            return kInvalidArgument;
        }
        // A frame being sent on another thread holds this lock to its end, so the new setting
        // takes effect between frames, never in the middle of one.
        const CAutoLock lock(this->m_csChannel);
        this->m_encryptor.Configure(ulStrategy, pEncryption);
        return kOk;
    }

    KvResult SetFecConfig(uint32_t ulEnable, int8_t iPayloadType) final
    {
        // Refused before anything is stored: a call with payload type -1 leaves the enable value
        // untouched as well. What passes is 0 to 127, so the cast below keeps the number.
        if (iPayloadType < 0)
            return kInvalidArgument;
        const CAutoLock lock(this->m_csChannel);
        this->m_ulFecEnable = ulEnable;
        this->FecPacker().SetPayloadType(static_cast<uint8_t>(iPayloadType));
        return kOk;
    }

    KvResult GetFecConfig(uint32_t* pulEnable, uint8_t* puPayloadType) final
    {
        // One lock for both reads, so the pair belongs to the same SetFecConfig call.
        const CAutoLock lock(this->m_csChannel);
        WriteIfAsked(pulEnable, this->m_ulFecEnable);
        WriteIfAsked(puPayloadType, this->FecPacker().PayloadType());
        return kOk;
    }

    KvResult UpdateNTPTimestamp(uint64_t ullNtpTime) final
    {
        // Taken here and not inside the command, which runs only at the start of the next frame.
        // If the call comes at 1000 and the frame at 1040, the clock must still pair the NTP time
        // with 1000, or it would be 40 ms off.
        const uint32_t ulNow = NowMs();
        TraceObj(kTraceInfo, this, "%s::UpdateNTPTimestamp, ntp_ts = %llu, ntp_high = %u, ntp_low = %u, ulNow = %u.",
                 this->m_kind.szClass, static_cast<unsigned long long>(ullNtpTime), HighWord(ullNtpTime),
                 LowWord(ullNtpTime), ulNow);
        return this->Post([=, this]()
                              VANTU_REQUIRES(this->m_csChannel) { this->m_clock.SetNtpTime(ullNtpTime, ulNow); });
    }

protected:
    void TraceSetting(const char* szOperation, const char* szArgument, uint32_t ulValue) const
    {
        TraceObj(kTraceInfo, this, "%s::%s(), %s = %d", this->m_kind.szClass, szOperation, szArgument, ulValue);
    }
};

// What all but desktop sharing have.
template <class Interface, class Sender>
class CObservableSendOperations : public CSendOperations<Interface, Sender>
{
public:
    // Hands the channel's own lock to the caller. Until Unlock, frames and the operations that
    // lock directly wait on other threads, so keep the span short. Operations that only post a
    // command don't take this lock themselves.
    KvResult Lock() VANTU_ACQUIRE(this->m_csChannel) final
    {
        // Traced before entering, so the line marks the attempt and may come well before the lock
        // is held.
        TraceObj(kTraceInfo, this, "%s::Lock().", this->m_kind.szClass);
        this->m_csChannel.Enter();
        return kOk;
    }

    // Must come from the thread that called Lock, once for each Lock.
    KvResult Unlock() VANTU_RELEASE(this->m_csChannel) final
    {
        TraceObj(kTraceInfo, this, "%s::Unlock().", this->m_kind.szClass);
        this->m_csChannel.Leave();
        return kOk;
    }

    KvResult SetBitstreamObserver(IBitstreamObserver_RealTime* pObserver) final
    {
        const CAutoLock lock(this->m_csChannel);
        // Only the pointer is stored and no reference is taken here, so the observer has to
        // outlive its use by the channel. Frames call it under the same lock, so once this
        // returns, later frames see the new one.
        this->m_pBitstreamObserver = pObserver;
        return kOk;
    }

    KvResult GetCurEncodeStatus(uint32_t* pulLevel, uint32_t* pulWidth, uint32_t* pulHeight, float* pfFps,
                                uint32_t* pulBitrate) final
    {
        const CAutoLock lock(this->m_csChannel);
        uint32_t ulLevel = 0;
        const EncodeConfig* pConfig = GetCurrentEncodeConfigAndLevel(ulLevel);
        // On failure none of the outputs is written, so the caller's variables keep their old
        // values.
        if (!pConfig) {
            this->Site("GetCurEncodeStatus").Error("m_encodecontroller.GetCurrentEncodeConfigAndLevel failed!");
            return kFailed;
        }
        // Size, frame rate and bitrate describe the last layer of the configuration, while the
        // level belongs to the configuration as a whole.
        const LayerEncodeConfig& top = Layers(*pConfig).back();
        WriteIfAsked(pulLevel, ulLevel);
        WriteIfAsked(pulWidth, top.width);
        WriteIfAsked(pulHeight, top.height);
        WriteIfAsked(pfFps, top.fps);
        WriteIfAsked(pulBitrate, top.bitrate);
        return kOk;
    }

    KvResult GetSendByteCounters(uint64_t* pullSent, uint64_t* pullHeldBack) final
    {
        // Both totals are raised under this lock, so they are read here as one consistent pair.
        const CAutoLock lock(this->m_csChannel);
        WriteIfAsked(pullSent, this->m_statistics.ullBytesSent);
        WriteIfAsked(pullHeldBack, this->m_statistics.ullBytesHeldBack);
        return kOk;
    }

    KvResult GetSendStatistics(uint32_t* pulInputWidth, uint32_t* pulInputHeight, uint32_t* pulTopWidth,
                               uint32_t* pulTopHeight, uint32_t* pulFramesReceived, uint32_t* pulFramesProcessed,
                               uint32_t* pulTopLayersEncoded, uint32_t* pulTopLayersSent) final
    {
        const CAutoLock lock(this->m_csChannel);
        const auto& statistics = this->m_statistics;
        WriteIfAsked(pulInputWidth, statistics.inputSize.ulWidth);
        WriteIfAsked(pulInputHeight, statistics.inputSize.ulHeight);
        WriteIfAsked(pulTopWidth, statistics.topSize.ulWidth);
        WriteIfAsked(pulTopHeight, statistics.topSize.ulHeight);
        // The one count that can move during this call, because the camera raises it outside the
        // lock. It may therefore run ahead of the processed frames.
        WriteIfAsked(pulFramesReceived, statistics.ulFramesReceived.load());
        WriteIfAsked(pulFramesProcessed, statistics.ulFramesProcessed);
        WriteIfAsked(pulTopLayersEncoded, statistics.ulTopLayersEncoded);
        WriteIfAsked(pulTopLayersSent, statistics.ulTopLayersSent);
        return kOk;
    }

protected:
    // Null while the controller has no configuration.
    virtual const EncodeConfig* GetCurrentEncodeConfigAndLevel(uint32_t& ulLevel) VANTU_REQUIRES(this->m_csChannel) = 0;
};

// What camera video and sharing as video have.
template <class Interface>
class CLevelSendOperations : public CObservableSendOperations<Interface, CLevelSender>
{
public:
    KvResult ForceIDRFrame() final
    {
        // Several calls before the next frame set the same flag and yield a single request.
        return this->Post([this]() VANTU_REQUIRES(this->m_csChannel) { this->RequestIdrOnEveryLayer(); });
    }

    KvResult ForceIDRFrameBySize(uint32_t ulWidth, uint32_t ulHeight) final
    {
        // The result tells only whether the command was queued. Whether the size finds a place in
        // the list, or matches a layer, is decided later on the frame's thread.
        return this->Post([=, this]() VANTU_REQUIRES(this->m_csChannel) {
            this->RequestIdrBySize({ulWidth, ulHeight});
        });
    }

    KvResult UpdateDownlinkBandwidth(uint32_t ulBandwidth, uint16_t usLoss) final
    {
        // Goes to the controller alone, whereas an uplink report also passes through
        // ApplyUplinkReport.
        return Tell(&CEncodeController::UpdateNetworkBandwidth, ulBandwidth, usLoss, Link::kDown);
    }

    KvResult UpdateSwitchFeedback(uint8_t uKind, uint32_t ulTotalBytes, uint32_t ulPassedBytes, uint32_t ulFecBytes,
                                  uint32_t ulStatisticMs) final
    {
        // Any kind other than kSwitchStatistics counts as a dropped base frame, and the byte
        // counts and the period are then ignored.
        if (uKind != kSwitchStatistics)
            return Tell(&CEncodeController::BaseFrameDropped, Link::kDown);
        return Tell(&CEncodeController::UpdateSwitchFeedback,
                    SwitchFeedback{ulTotalBytes, ulPassedBytes, ulFecBytes, ulStatisticMs}, Link::kDown);
    }

    KvResult UpdateRtt(uint32_t ulRttMs) final { return Tell(&CEncodeController::UpdateRtt, ulRttMs); }

    KvResult UpdateWorstReceiverPerfInfo(uint32_t ulProfile, uint32_t ulPerfType) final
    {
        return Tell(&CEncodeController::UpdateWorstReceiverPerfInfo, ulProfile, ulPerfType);
    }

    KvResult UpdateLevelThresold(uint32_t ulLevelThreshold) final
    {
        return Tell(&CEncodeController::UpdateLevelThresold, ulLevelThreshold);
    }

    KvResult SetOperationPoints(const OperationPoint* pPoints, uint32_t ulNum) final
    {
        // The pointer is checked even for a count of 0; a valid pointer with 0 queues an empty
        // list.
        if (!pPoints) {
            this->Site("SetOperationPoints").Error("invalid argument. pPoints is empty.");
            return kInvalidArgument;
        }
        // The points are copied into the command, since it runs after this call has returned and
        // the caller may have released the array by then.
        return this->Post([this, points = std::vector(pPoints, pPoints + ulNum)]()
                              VANTU_REQUIRES(this->m_csChannel) { this->m_switchassist.SetOperationPoints(points); });
    }

    KvResult SetSenderMobile3GNetwork(bool bFlag) final
    {
        return Tell(&CEncodeController::SetSenderMobile3GNetwork, bFlag);
    }

    KvResult SetReceiverMobile3GNetwork(bool bFlag) final
    {
        return Tell(&CEncodeController::SetReceiverMobile3GNetwork, bFlag);
    }

    KvResult SetVideoSourceProfile(uint32_t ulProfile) final
    {
        return Tell(&CEncodeController::SetVideoSourceProfile, ulProfile);
    }

    KvResult SetInitialPerfLevel(uint32_t ulLevel) final
    {
        // The cast makes Tell store the signed type. Values above INT32_MAX turn negative:
        // 4294967295 arrives as -1.
        return Tell(&CEncodeController::SetInitialPerfLevel, static_cast<int32_t>(ulLevel));
    }

    KvResult EnablePeriodKeyFrameRequest(bool bEnable) final
    {
        this->TraceSetting("EnablePeriodKeyFrameRequest", "bEnable", bEnable);
        return Tell(&CEncodeController::EnablePeriodIdr, bEnable);
    }

    KvResult SetRecordSelfFlag(bool bFlag) final
    {
        this->TraceSetting("SetRecordSelfFlag", "bFlag", bFlag);
        // One command for both, so that no frame runs with the controller and the recording
        // generator disagreeing about the flag.
        return this->Post([=, this]() VANTU_REQUIRES(this->m_csChannel) {
            this->Controller().SetRecordSelfFlag(bFlag);
            this->RecordParamGen().SetRecordSelfFlag(bFlag);
        });
    }

protected:
    // Queues a call of the controller.
    template <class Operation, class... Args>
    [[nodiscard]] KvResult Tell(Operation pfnOperation, Args... args)
    {
        // The arguments are captured by value because the call happens at the next frame; a
        // pointer passed here would have to stay valid until then. Whatever the controller's
        // operation returns is dropped, so the caller learns only how the posting went. Default
        // arguments don't apply through a member pointer, so each one must be given.
        return this->Post([=, this]()
                              VANTU_REQUIRES(this->m_csChannel) { (this->Controller().*pfnOperation)(args...); });
    }

private:
    const EncodeConfig* GetCurrentEncodeConfigAndLevel(uint32_t& ulLevel) VANTU_REQUIRES(this->m_csChannel) final
    {
        // The same query that PrepareEncoder uses, here with the level asked for as well.
        return this->Controller().GetCurrentEncodeLevel(&ulLevel);
    }
};

} // namespace vantu
