// Channels that only register with their session and note what it tells them.
#pragma once

#include "support/engine_fixture.h"
#include "transport/packets.h"
#include "transport/session/channel_factories.h"

#include <functional>
#include <memory>

namespace vantu {

// Copies each packet, because tests look at the bytes after the sending call has returned and the
// caller's buffer may be reused by then.
struct CFakeTransport final : IRtpTransport
{
    KvResult SendRtpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen) override
    {
        rtp.push_back(Copy({pData, ulLen}));
        return kOk;
    }

    KvResult SendRtcpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen, uint32_t ulParam1,
                            uint32_t ulParam2) override
    {
        // The session must send each RTCP packet with the parameters 1 and 0, so any test that
        // makes it send one checks this too.
        EXPECT_EQ(std::pair(ulParam1, ulParam2), std::pair(1u, 0u));
        rtcp.push_back(Copy({pData, ulLen}));
        return kOk;
    }

    std::vector<ByteVector> rtp;
    std::vector<ByteVector> rtcp;
};

// One class stands for senders, receivers and parsers, so every factory can make it and a
// FakeChannelPtr can own any of them.
struct CFakeChannel final : IVideoSendChannel2Obj, IVideoRecvChannel2Obj
{
    // A factory fails for this SSRC.
    static constexpr uint32_t kBadSSRC = 666;

    explicit CFakeChannel(uint32_t ulOwnSSRC) : ulSSRC(ulOwnSSRC) {}
    // Leaves the session through the hook that Register set. The hook holds a raw session pointer,
    // so the session must still exist here, or the test must clear the hook first.
    ~CFakeChannel()
    {
        if (unregister)
            unregister();
    }

    void SyncNTPTimestamp(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulRtpTimestamp) override
    {
        syncs.push_back({ulNtpLow, ulNtpHigh, ulRtpTimestamp});
    }

    uint32_t GetSSRC() override { return ulSSRC; }
    void ForceIDRFrame() override { ++iForcedIdrs; }

    // Fills the info even without news; only the result tells the session whether to use it. The
    // 77 shows up as 0000004D in a sender report.
    bool GetSenderInfo(RtcpSenderInfo* pInfo) override
    {
        *pInfo = {.ulPacketCount = 77};
        return bHasNews;
    }

    // The two 0xBAD values must not reach a packet: the session has to overwrite them with its own
    // figures, or with zeros while no sender report has come.
    bool GetRecvStats(RtcpReportBlock* pBlock) override
    {
        *pBlock = {.ulSSRC = ulSSRC, .ulLSR = 0xBAD, .ulDLSR = 0xBAD};
        return bHasNews;
    }

    KvResult UpdateNTPTimestamp(uint64_t ullNtp) override { return UpdateRefNTPTimestamp(ullNtp); }
    KvResult UpdateRefNTPTimestamp(uint64_t ullNtp) override
    {
        ullInitialNtp = ullNtp;
        return kOk;
    }

    const uint32_t ulSSRC;
    std::function<void()> unregister;
    bool bHasNews = false;

    ISessionObj* pSession = nullptr;
    IVideoSession2Obj* pSession2 = nullptr;
    ITimeSchedule* pSchedule = nullptr;
    IVideoFrameAllocator* pAllocator = nullptr;
    std::vector<std::array<uint32_t, 3>> syncs;
    uint64_t ullInitialNtp = 0;
    int iForcedIdrs = 0;
};

using FakeChannelPtr = std::unique_ptr<CFakeChannel>;

enum class FakeKind
{
    kSend,
    kRecv,
    kParse,
};

// Keeps the session pointer and undoes the registration later with the same SSRC and role. The
// hook captures the SSRC by value, so it doesn't refer back to the channel.
inline void Register(CFakeChannel& channel, FakeKind kind, ISessionObj* pSession)
{
    channel.pSession = pSession;
    if (kind == FakeKind::kSend) {
        pSession->RegisterSend(&channel);
        channel.unregister = [=] { pSession->UnregisterSend(); };
    } else {
        const RecvRole role = kind == FakeKind::kRecv ? RecvRole::kReceive : RecvRole::kParse;
        pSession->RegisterRecv(channel.ulSSRC, &channel, role);
        channel.unregister = [=, ulSSRC = channel.ulSSRC] { pSession->UnregisterRecv(ulSSRC, role); };
    }
}

// This interface has no roles, so every kind but kSend registers as a plain receiver.
inline void Register(CFakeChannel& channel, FakeKind kind, IVideoSession2Obj* pSession)
{
    channel.pSession2 = pSession;
    if (kind == FakeKind::kSend) {
        pSession->RegisterSend(&channel);
        channel.unregister = [=] { pSession->UnregisterSend(); };
    } else {
        pSession->RegisterRecv(channel.ulSSRC, &channel);
        channel.unregister = [=, ulSSRC = channel.ulSSRC] { pSession->UnregisterRecv(ulSSRC); };
    }
}

// Fits every factory's shape: it tells its arguments apart by their types.
template <FakeKind kKind, class... Args>
KvResult CreateFake(uint32_t ulSSRC, Args... args)
{
    // Fails before anything is made or registered, so the out argument stays as it was.
    if (ulSSRC == CFakeChannel::kBadSSRC)
        return kOutOfMemory;

    auto* pChannel = new CFakeChannel(ulSSRC);
    // Handles one argument by its exact type. A pointer to a pointer is the out argument; types
    // that match no branch, such as plain numbers, are ignored. The out argument receives the
    // address of the CFakeChannel itself, not adjusted for any base class, so it is fit only for
    // CFakeOut to read back.
    const auto take = [&]<class T>(T arg) {
        if constexpr (std::is_same_v<T, ISessionObj*> || std::is_same_v<T, IVideoSession2Obj*>)
            Register(*pChannel, kKind, arg);
        else if constexpr (std::is_same_v<T, ITimeSchedule*>)
            pChannel->pSchedule = arg;
        else if constexpr (std::is_same_v<T, IVideoFrameAllocator*>)
            pChannel->pAllocator = arg;
        else if constexpr (std::is_pointer_v<std::remove_pointer_t<T>>)
            *arg = reinterpret_cast<std::remove_pointer_t<T>>(pChannel);
    };
    (take(args), ...);
    return kOk;
}

// The out argument of any creating operation.
class CFakeOut
{
public:
    explicit CFakeOut(FakeChannelPtr& pOwner) : m_pOwner(pOwner) {}
    // Runs at the end of the full expression with the creating call, so the owner is set before
    // the next statement. A failed creation leaves null here and so empties the owner. If the
    // owner held a channel, the new one has registered before the old one unregisters.
    ~CFakeOut() { m_pOwner.reset(m_pChannel); }

    template <class TChannel>
    operator TChannel**()
    {
        return reinterpret_cast<TChannel**>(&m_pChannel);
    }

private:
    FakeChannelPtr& m_pOwner;
    CFakeChannel* m_pChannel = nullptr;
};

inline KvResult ReceiveRtcp(const auto& pSession, std::string_view hex)
{
    const ByteVector packet = FromHex(hex);
    return pSession->ReceiveRTCPPacket(packet.data(), static_cast<uint32_t>(packet.size()));
}

// From SSRC 2, at NTP time 0x11223344.55667788 and RTP time 9.
constexpr const char* kSenderReportOf2 = "80C80006 00000002 11223344 55667788 00000009 00000000 00000000";

} // namespace vantu
