/*
 * Ties together the public session interface, the shared base and the interface through which the
 * channels call back. Channels register, send packets and prompt reports through the overrides
 * here, which mostly pass straight to the base. Since the base stores plain ISendObj and IRecvObj
 * pointers, private helpers cast them back to the standards-based types whenever a report or a key
 * frame needs them.
 */
#pragma once

#include "core/component.h"
#include "transport/session/channel_factories.h"
#include "transport/session/session_base.h"

#include <vector>

namespace vantu {

// The session of standards-based video. It alone reports on what it receives and answers RTCP feedback.
class CVideoSession2 final : public CComponent<IVideoSession2>, public CSessionBase, public IVideoSession2Obj
{
public:
    [[nodiscard]] static KvResult CreateInstance(IRtpTransport* pTransport, IVideoSession2** ppSession,
                                                 const Video2ChannelFactories& factories = kVideo2Channels)
    {
        return CreateComponent<CVideoSession2>(ppSession, pTransport, factories);
    }

    CVideoSession2();
    // The base destructor is defaulted and does not call Uninit, so it has to happen here.
    ~CVideoSession2() override { Uninit(); }
    [[nodiscard]] bool Init(IRtpTransport* pTransport, const Video2ChannelFactories& factories);

    KvResult CreateVideoRecvChannel2(uint32_t ulSSRC, uint8_t uPayloadType, bool bNoTimestamp, uint32_t ulType,
                                     uint32_t ulMode, IVideoRecvChannel2Observer_RealTime* pObserver,
                                     IVideoFrameAllocator* pAllocator, IVideoRecvChannel2** ppChannel) override;
    KvResult CreateVideoSendChannel2(uint32_t ulSSRC, uint8_t uPayloadType, uint32_t ulType, uint32_t ulProfile,
                                     IVideoSendChannel2** ppChannel) override;
    KvResult ReceiveRTCPPacket(const uint8_t* pData, uint32_t ulLen) override { return ProcessRtcp(pData, ulLen); }

    void RegisterSend(IVideoSendChannel2Obj* pSendObj2) override { AddSender(pSendObj2); }
    // The role is fixed because this session has no parse channels; UnregisterRecv passes the same
    // one.
    void RegisterRecv(uint32_t ulSSRC, IVideoRecvChannel2Obj* pRecvObj2) override
    {
        AddReceiver(ulSSRC, pRecvObj2, RecvRole::kReceive);
    }
    void UnregisterSend() override { RemoveSender(); }
    void UnregisterRecv(uint32_t ulSSRC) override { RemoveReceiver(ulSSRC, RecvRole::kReceive); }
    KvResult SendRtpPacket(uint32_t ulSSRC, std::span<const uint8_t> packet) override
    {
        return TransmitRtp(ulSSRC, packet);
    }
    void OnRtpReceived() override;

private:
    // A snapshot of the send channel that stays usable after the send lock is released. Empty info
    // means that the channel could not supply it, and the report goes out as a receiver report.
    struct Reporter
    {
        uint32_t ulSSRC;
        std::optional<RtcpSenderInfo> info;
    };

    void RtcpProcess_FIR(uint32_t ulSSRC) override;
    void RtcpProcess_PSFB_PLI(uint32_t ulSender, uint32_t ulMediaSource) override;
    void RtcpProcess_PSFB_SLI(uint32_t ulSender, uint32_t ulMediaSource, std::span<const uint32_t> entries) override;
    void ForceIDRFrameFor(uint32_t ulMediaSource, const char* szOperation);

    std::optional<Reporter> FindReporter();
    std::vector<RtcpReportBlock> CollectReportBlocks();
    void SendReport(const Reporter& reporter, std::span<const RtcpReportBlock> blocks);

    // Only the two Register operations above put channels into the base, so their kind is known.
    IVideoSendChannel2Obj* SendChannel() const VANTU_REQUIRES(m_csSend)
    {
        // Unchecked at run time, and a null pointer stays null, so callers test the result unless
        // they have just created the channel.
        return static_cast<IVideoSendChannel2Obj*>(m_pSendObj);
    }
    static IVideoRecvChannel2Obj& ChannelOf(const Receiver& receiver)
    {
        // Dereferences pObj, so an entry in the map must hold a real channel.
        return static_cast<IVideoRecvChannel2Obj&>(*receiver.pObj);
    }

    Video2ChannelFactories m_factories{};

    CCriticalSection m_csReport; // guards the member below; taken before the send lock or the map lock
    // Empty until the first report has been attempted.
    std::optional<uint32_t> m_ulLastReportMs VANTU_GUARDED_BY(m_csReport);
};

} // namespace vantu
