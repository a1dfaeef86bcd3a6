#pragma once

#include "core/time/rate_limit.h"
#include "receive/channel/channel_body.h"

namespace vantu {

// The body of the parse channels. The host's thread only copies packets; the session's task worker does all the rest,
// under the state lock.
class CParseBody : public CChannelBody
{
protected:
    using CChannelBody::CChannelBody;
    ~CParseBody() = default;

    // The last step of Init, before the channel is registered, and so without the lock.
    [[nodiscard]] bool Start(uint32_t ulSSRC, ISessionObj& session) VANTU_NO_THREAD_SAFETY_ANALYSIS;

    // On the host's thread. Nothing here depends on arrival times.
    [[nodiscard]] KvResult TakeRtpPacket(const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs);
    [[nodiscard]] KvResult QueueCopy(const char* szOperation, QueuedPacket::Kind kind, std::span<const uint8_t> bytes);
    // Traces the state of the queues every half minute.
    void OnHostPoll();

    // Under the state lock. ParseFrame gives the picture's size, or traces why not.
    virtual void ProcessBsData(const BsRecord& record) VANTU_REQUIRES(m_csState);
    virtual std::optional<VideoSize> ParseFrame(const BsRecord& record, std::span<const uint8_t> bits)
        VANTU_REQUIRES(m_csState) = 0;
    virtual void ProcessExtensionData(const BufferPtr&) VANTU_REQUIRES(m_csState) {}
    virtual void Inquire() VANTU_REQUIRES(m_csState);

private:
    void ProcessPacket(const QueuedPacket& packet) final;
    void ProcessRTPPacket(const BufferPtr& pBuffer) VANTU_REQUIRES(m_csState);
    PlayTime SchedulePlay(const BsRecord& record);

    CRateLimit m_inquiries VANTU_GUARDED_BY(m_csState);
};

} // namespace vantu
