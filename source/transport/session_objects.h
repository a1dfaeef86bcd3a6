// How channels and their session see each other. Neither holds a reference on the other: a channel registers in its
// Init and unregisters in its Uninit. The session calls a registered channel with a session lock held, so a channel
// must not hold its own lock while it unregisters; once that call has returned, the session no longer calls it.
#pragma once

#include "transport/rtp/rtcp_reports.h"
#include "vantu/base.h"

#include <span>

namespace vantu {

class CSimpleBufferPool;
class ITaskWorker;

// A send channel. The session only needs to know that it has one.
class ISendObj
{
protected:
    ~ISendObj() = default;
};

// A receive or parse channel.
class IRecvObj
{
public:
    // A sender report for the channel's SSRC has arrived. Called on the host's RTCP thread.
    virtual void SyncNTPTimestamp(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulRtpTimestamp) = 0;

protected:
    ~IRecvObj() = default;
};

enum class RecvRole
{
    kReceive,
    kParse,
};

// The way out of any session. Without a transport nothing is sent and the result is kNothingDone.
class IRtpSender
{
public:
    [[nodiscard]] virtual KvResult SendRtpPacket(uint32_t ulSSRC, std::span<const uint8_t> packet) = 0;

protected:
    ~IRtpSender() = default;
};

// The camera, sharing or desktop-sharing session.
class ISessionObj : public IRtpSender
{
public:
    virtual void RegisterSend(ISendObj* pSendObj) = 0;
    virtual void RegisterRecv(uint32_t ulSSRC, IRecvObj* pRecvObj, RecvRole role) = 0;
    virtual void UnregisterSend() = 0;
    virtual void UnregisterRecv(uint32_t ulSSRC, RecvRole role) = 0;

    // Beside the inherited SendRtpPacket, not in its place.
    // NOLINTNEXTLINE(bugprone-virtual-near-miss)
    [[nodiscard]] virtual KvResult SendRtcpPacket(uint32_t ulSSRC, std::span<const uint8_t> packet) = 0;

    virtual CSimpleBufferPool& GetBufferPool() = 0;

    // The thread on which all receive and parse channels process packets. Null until the first of them is created.
    virtual ITaskWorker* GetTaskWorker() = 0;

protected:
    ~ISessionObj() = default;
};

using IASSessionObj = ISessionObj;
using IDSSessionObj = ISessionObj;

// A standards-based send channel.
class IVideoSendChannel2Obj : public ISendObj
{
public:
    virtual uint32_t GetSSRC() = 0;

    // False while the channel's clock is not valid.
    [[nodiscard]] virtual bool GetSenderInfo(RtcpSenderInfo* pInfo) = 0;

    virtual void ForceIDRFrame() = 0;

    // The operation of the public interface; the session calls it once, after creating the channel.
    [[nodiscard]] virtual KvResult UpdateNTPTimestamp(uint64_t ullNTPTimestamp) = 0;

protected:
    ~IVideoSendChannel2Obj() = default;
};

// A standards-based receive channel.
class IVideoRecvChannel2Obj : public IRecvObj
{
public:
    // Fills all but LSR and DLSR. False leaves this receiver out of the report.
    [[nodiscard]] virtual bool GetRecvStats(RtcpReportBlock* pBlock) = 0;

    // The operation of the public interface; the session calls it once, after creating the channel.
    [[nodiscard]] virtual KvResult UpdateRefNTPTimestamp(uint64_t ullNTPTimestamp) = 0;

protected:
    ~IVideoRecvChannel2Obj() = default;
};

// The standards-based session.
class IVideoSession2Obj : public IRtpSender
{
public:
    virtual void RegisterSend(IVideoSendChannel2Obj* pSendObj2) = 0;
    virtual void RegisterRecv(uint32_t ulSSRC, IVideoRecvChannel2Obj* pRecvObj2) = 0;
    virtual void UnregisterSend() = 0;
    virtual void UnregisterRecv(uint32_t ulSSRC) = 0;

    // Sends the session's report when one is due. Called for each packet accepted and each frame sent. It calls back
    // into the channels, so the caller must hold no lock that their operations above take.
    virtual void OnRtpReceived() = 0;

protected:
    ~IVideoSession2Obj() = default;
};

} // namespace vantu
