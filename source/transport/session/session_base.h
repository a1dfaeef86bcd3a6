#pragma once

#include "core/global_share.h"
#include "core/os/lock.h"
#include "transport/rtp/rtcp_parse.h"
#include "transport/session_objects.h"
#include "vantu/session.h"

#include <functional>
#include <map>
#include <optional>

namespace vantu {

// The words in which the sessions' traces differ.
struct SessionTexts
{
    struct Registration
    {
        const char* szRegister;
        const char* szArgument;
        const char* szUnregister;
    };

    struct Role
    {
        Registration registration;
        const char* szExisting; // "... already exist."
        const char* szMissing;  // "can not find the ... on map"
        const char* szLeftOver; // "SOME ... CHANNEL NOT BE DESTROYED!"
    };

    const char* szClass;
    Registration send;
    Role recv;
    std::optional<Role> parse; // for a session that speaks of its parse channels apart
};

// The body of all four sessions: which channels exist, the way out to the host, and the way in for RTCP.
//
// The send lock guards the send channel and the map lock the receivers. They are never held together. Either is held
// while a channel is created, so that it registers under the same lock, and while the session calls a channel.
class CSessionBase : public IRtcpProcessCallback
{
protected:
    // The channel that an operation is asked to create.
    struct ChannelRequest
    {
        const char* szOperation;
        uint32_t ulSSRC;
        std::optional<uint8_t> uPayloadType; // traced where the host chooses it
    };

    struct Receiver
    {
        struct SenderReport
        {
            uint64_t ullNtpTimestamp;
            uint32_t ulArrivalMs;
        };

        IRecvObj* pObj;
        RecvRole role;
        std::optional<SenderReport> lastReport;
    };

    using Create = std::function<KvResult()>;
    using CreateWithServices = std::function<KvResult(ITimeSchedule* pSchedule, IVideoFrameAllocator* pAllocator)>;

    explicit CSessionBase(const SessionTexts& texts) : m_texts(texts) {}
    ~CSessionBase() = default;

    void SetRtpTransport(IRtpTransport* pTransport) { m_pTransport = pTransport; }

    // Traces the channels that outlive the session, and lets go of the transport.
    void Uninit();

    // Each refuses a channel whose place is taken, calls the creator, and traces how that went.
    [[nodiscard]] KvResult CreateSendChannel(const ChannelRequest& request, const Create& create);
    [[nodiscard]] KvResult CreateParseChannel(const ChannelRequest& request, const Create& create);

    // Lends the shared time schedule for the call and, when asked to, the shared frame allocator.
    [[nodiscard]] KvResult CreateRecvChannel(const ChannelRequest& request, bool bLendAllocator,
                                             const CreateWithServices& create);

    // Runs under the map lock before a receive or parse channel is made.
    [[nodiscard]] virtual KvResult PrepareForReceiver(const TraceSite&) VANTU_REQUIRES(m_csMap) { return kOk; }

    // Traces a refusal when there already is a send channel.
    bool HasRoomToSend(const char* szOperation) const;

    void AddSender(ISendObj* pSendObj);
    void RemoveSender();
    void AddReceiver(uint32_t ulSSRC, IRecvObj* pRecvObj, RecvRole role);
    void RemoveReceiver(uint32_t ulSSRC, RecvRole role);

    [[nodiscard]] KvResult TransmitRtp(uint32_t ulSSRC, std::span<const uint8_t> packet);
    [[nodiscard]] KvResult TransmitRtcp(uint32_t ulSSRC, std::span<const uint8_t> packet);
    [[nodiscard]] KvResult ProcessRtcp(const uint8_t* pData, uint32_t ulLen);

    void RtcpProcess_SR(uint32_t ulSSRC, const RtcpSenderInfo& info, std::span<const RtcpReportBlock>) override;
    void RtcpProcess_BYE(std::span<const uint32_t> ssrcs, const char* szReason) override;

    // These are only traced.
    void RtcpProcess_RR(uint32_t, std::span<const RtcpReportBlock>) override;
    void RtcpProcess_SDES(uint32_t, std::span<const uint8_t>) override;
    void RtcpProcess_APP(uint32_t, uint8_t, std::span<const uint8_t, 4>, std::span<const uint8_t>) override;
    void RtcpProcess_FIR(uint32_t) override;
    void RtcpProcess_RTPFB_GNACK(uint32_t, uint32_t, std::span<const uint32_t>) override;
    void RtcpProcess_PSFB_PLI(uint32_t, uint32_t) override;
    void RtcpProcess_PSFB_SLI(uint32_t, uint32_t, std::span<const uint32_t>) override;

    const char* ClassName() const { return m_texts.szClass; }
    TraceSite Site(const char* szOperation) const { return {this, m_texts.szClass, szOperation}; }

    CCriticalSection m_csSend;
    ISendObj* m_pSendObj VANTU_GUARDED_BY(m_csSend) = nullptr;

    CCriticalSection m_csMap;
    std::map<uint32_t, Receiver> m_mapReceivers VANTU_GUARDED_BY(m_csMap); // by SSRC

private:
    [[nodiscard]] KvResult MakeRoomToReceive(const ChannelRequest& request) VANTU_REQUIRES(m_csMap);
    [[nodiscard]] KvResult TraceCreation(const ChannelRequest& request, const char* szKind, KvResult result) const;
    void TraceCall(const char* szOperation) const;
    const SessionTexts::Role& TextsOf(RecvRole role) const;

    const SessionTexts& m_texts;
    IRtpTransport* m_pTransport = nullptr; // set before any channel exists, so read without a lock
};

} // namespace vantu
