/*
 * Joins the shared send path to a camera encoder and to a thread that drives it. The base classes
 * hold the common steps and reach this channel's encoder, controller and record generator through
 * the private overrides, which need m_csChannel held. Frames come in through the mailbox and
 * settings through the command queue; the worker brings the two together, one frame at a time.
 */
#pragma once

#include "core/component.h"
#include "core/frames/input_guard.h"
#include "core/os/simple_thread.h"
#include "send/common/frame_mailbox.h"
#include "send/common/send_operations.h"
#include "send/encoder/layered_encoder.h"
#include "vantu/video_send_channel.h"

namespace vantu {

// Sends camera video. The capture thread only fills the mailbox; a worker of the channel's own encodes and sends.
class CVideoSendChannel final : public CComponent<CLevelSendOperations<IVideoSendChannel>, CVideoInputGuard, IDumpInfo>
{
public:
    [[nodiscard]] static KvResult CreateInstance(uint32_t ulSSRC, uint32_t ulProfile,
                                                 IVideoSendChannelObserver_RealTime* pObserver,
                                                 ISessionObj* pVideoSession, IVideoSendChannel** ppOut);

    // Stops and joins the worker, so it must not run on that worker.
    ~CVideoSendChannel() override;
    // Before the channel is handed out, and so without the lock.
    [[nodiscard]] bool Init(uint32_t ulSSRC, uint32_t ulProfile, IVideoSendChannelObserver_RealTime* pObserver,
                            ISessionObj* pVideoSession) VANTU_NO_THREAD_SAFETY_ANALYSIS;

    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) override;
    KvResult RecoverSequence(const uint8_t* pInfo, uint8_t uInfoLen) override;
    KvResult UpdatePerfCtrlInfo(const PerfCtrlInfo* pInfo) override;
    KvResult UpdateUplinkBandwidth(uint32_t ulBandwidth, uint16_t usLoss) override;
    KvResult SetEncodeParamList(const EncodeParam* pParams, uint32_t ulNum, const EncodeControllerInfo* pInfo) override;
    KvResult SetHardWareHighProfile(bool bFlag) override;
    KvResult EnableHardwareAcceleration(bool bEnable) override;
    KvResult DumpToLog(const char* szTag) override;

private:
    void Thread_Working();
    [[nodiscard]] KvResult ProcessOneFrame(const PendingFrame& frame);

    void OnEncoderError(const char* szText, uint32_t ulLen) override;
    bool IsForced(const EncodedLayer&) const VANTU_REQUIRES(m_csChannel) override { return false; }
    // Everything sent counts as passed, FEC packets included, since SendPackets adds both to
    // ulSent.
    uint32_t PassedBytes(const SendCounts& counts) const VANTU_REQUIRES(m_csChannel) override { return counts.ulSent; }
    void TraceSendStat(const SendCounts& counts) const VANTU_REQUIRES(m_csChannel) override;

    CStreamEncoder& Encoder() VANTU_REQUIRES(m_csChannel) override { return m_encoder; }
    CEncodeController& Controller() VANTU_REQUIRES(m_csChannel) override { return m_encodecontroller; }
    CRecordParamGen& RecordParamGen() VANTU_REQUIRES(m_csChannel) override { return m_recordparamgen; }

    // A plain pointer that takes no reference, so the observer has to outlive its use here. Init
    // sets it before the worker starts and nothing changes it later.
    IVideoSendChannelObserver_RealTime* m_pObserver = nullptr;
    CVideoEncoder m_encoder VANTU_GUARDED_BY(m_csChannel);
    CEncodeController m_encodecontroller VANTU_GUARDED_BY(m_csChannel);
    CRecordParamGen m_recordparamgen VANTU_GUARDED_BY(m_csChannel);
    // Not guarded by m_csChannel, as it has a lock of its own. That lets the capture thread post
    // while the worker holds the channel's lock to encode.
    CFrameMailbox m_mailbox;
    CSimpleThread m_threadWorking;
};

} // namespace vantu
