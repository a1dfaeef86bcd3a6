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

    // The last step of Init.
    [[nodiscard]] bool Start(uint32_t ulSSRC, ISessionObj& session);

    // On the host's thread. Nothing here depends on arrival times.
    [[nodiscard]] KvResult TakeRtpPacket(const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs);
    [[nodiscard]] KvResult QueueCopy(const char* szOperation, QueuedPacket::Kind kind, std::span<const uint8_t> bytes);
    // Traces the state of the queues every half minute.
    void OnHostPoll();

    // Under the state lock. ParseFrame gives the picture's size, or traces why not.
    virtual void ProcessBsData(const BsRecord& record);
    virtual std::optional<VideoSize> ParseFrame(const BsRecord& record, std::span<const uint8_t> bits) = 0;
    virtual void ProcessExtensionData(const BufferPtr&) {}
    virtual void Inquire();

private:
    void ProcessPacket(const QueuedPacket& packet) final;
    void ProcessRTPPacket(const BufferPtr& pBuffer);
    PlayTime SchedulePlay(const BsRecord& record);

    CRateLimit m_inquiries; // under the state lock
};

} // namespace vantu
