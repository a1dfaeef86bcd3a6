#pragma once

#include "core/component.h"
#include "core/frames/input_guard.h"
#include "core/os/simple_thread.h"
#include "core/time/rate_limit.h"
#include "send/common/sender_clock.h"
#include "send/encoder/nal_encoder.h"
#include "send/room/input_meter.h"
#include "send/room/video_packer2.h"
#include "transport/session_objects.h"
#include "vantu/room_channels.h"

namespace vantu {

// The body of both room-system send channels: the mailbox and its worker, the way out, and what the session asks for.
// The session calls with a lock of its own held, so none of its calls waits for a frame to be encoded.
class CRoomSender : public CComponent<IVideoSendChannel2, CVideoInputGuard, IDumpInfo>, private IVideoSendChannel2Obj
{
public:
    ~CRoomSender() override;
    // Before the channel is handed out or registered, and so without the locks.
    [[nodiscard]] bool Init(uint32_t ulSSRC, uint8_t uPayloadType, uint32_t ulProfile,
                            IVideoSession2Obj* pSessionObj2) VANTU_NO_THREAD_SAFETY_ANALYSIS;

    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) final;
    KvResult UpdateNTPTimestamp(uint64_t ullNtpTime) final;
    KvResult SendIDRFrame() final;
    KvResult DumpToLog(const char* szTag) final;

protected:
    explicit CRoomSender(const char* szClass) : m_szClass(szClass) {}

    // Whatever the subclass needs beside m_encoder. It traces its own failure.
    [[nodiscard]] virtual bool InitCoding(uint32_t /*ulProfile*/) { return true; }
    // On the worker.
    virtual void ProcessFrame(const PendingFrame& frame) = 0;
    // For each request that passes the filter: on any thread, one at a time. It must not wait for the worker.
    virtual void OnIdrWanted() = 0;

    // A subclass calls this first in its destructor.
    void Stop();

    TraceSite Site(const char* szOperation) const { return {this, m_szClass, szOperation}; }
    [[nodiscard]] bool InitEncoder(CNalEncoder& encoder, const char* szName, uint32_t ulProfile) const;
    // Gives the bytes sent; 0, traced at the site, when the picture could not be packed.
    uint32_t SendPicture(const TraceSite& site, const NalLayerInfo& picture, uint32_t ulCaptureMs, uint32_t ulNow);

    CVideoEncoder2 m_encoder;
    CInputMeter m_meter; // the worker's

private:
    uint32_t GetSSRC() final { return m_ulSSRC; }
    [[nodiscard]] bool GetSenderInfo(RtcpSenderInfo* pInfo) final;
    void ForceIDRFrame() final;

    void Thread_Working();
    uint32_t StampPicture(uint32_t ulCaptureMs, uint32_t ulNow);

    const char* const m_szClass;
    uint32_t m_ulSSRC = 0;
    uint8_t m_uPayloadType = 0;
    IVideoSession2Obj* m_pSessionObj2 = nullptr;

    CSimpleBufferPool m_pool;
    CVideoPacker2 m_packer;
    CFrameMailbox m_mailbox;
    CSimpleThread m_threadWorking;

    CCriticalSection m_csSenderInfo; // Guards the two below.
    CSenderClock m_clock VANTU_GUARDED_BY(m_csSenderInfo);
    CRateLimit m_idrFilter VANTU_GUARDED_BY(m_csSenderInfo);
};

} // namespace vantu
