/*
 * Keeps the one sender and the receivers of a session, guards their creation and carries packets
 * between them and the transport. A Create method checks for a free place under a lock and calls
 * the given function while still holding it, and the channel takes its place through AddSender or
 * AddReceiver. The sender has its own lock, and another covers the receiver map. Incoming RTCP
 * comes back through the RtcpProcess methods, of which only the sender report changes state.
 */
#include "transport/session/session_base.h"

#include "core/arithmetic.h"
#include "core/os/clock.h"
#include "core/time/time_schedule.h"
#include "vantu/video_frame.h"

#include <algorithm>
#include <string>

namespace vantu {
namespace {

// The two values that go with every RTCP packet.
constexpr uint32_t kRtcpParam1 = 1;
constexpr uint32_t kRtcpParam2 = 0;

} // namespace

void CSessionBase::Uninit()
{
    const TraceSite site = Site("Uninit");
    // The lock lasts just for this if statement, so it is released before m_csMap is taken and the
    // two are not held together here.
    if (const CAutoLock lock(m_csSend); m_pSendObj)
        site.Error("SEND CHANNEL NOT BE DESTROYED!");

    const CAutoLock lock(m_csMap);
    const auto traceLeftOver = [&](const SessionTexts::Role& texts) VANTU_REQUIRES(m_csMap) {
        // Compares the addresses of the text records, not the roles. A session without parse texts
        // maps both roles to one record and so reports them in a single line.
        if (std::ranges::any_of(m_mapReceivers,
                                [&](const auto& entry) { return &TextsOf(entry.second.role) == &texts; }))
            site.Error("%s CHANNEL NOT BE DESTROYED!", texts.szLeftOver);
    };
    traceLeftOver(m_texts.recv);
    if (m_texts.parse)
        traceLeftOver(*m_texts.parse);
    m_pTransport = nullptr;
}

KvResult CSessionBase::CreateSendChannel(const ChannelRequest& request, const Create& create)
{
    // Held until create returns, so a second thread can't pass the check while the first is still
    // creating its channel.
    const CAutoLock lock(m_csSend);
    if (!HasRoomToSend(request.szOperation))
        return kFailed;
    return TraceCreation(request, "SendChannel", create());
}

KvResult CSessionBase::CreateParseChannel(const ChannelRequest& request, const Create& create)
{
    const CAutoLock lock(m_csMap);
    if (const KvResult result = MakeRoomToReceive(request); Failed(result))
        return result;
    return TraceCreation(request, "ParseChannel", create());
}

KvResult CSessionBase::CreateRecvChannel(const ChannelRequest& request, bool bLendAllocator,
                                         const CreateWithServices& create)
{
    const CAutoLock lock(m_csMap);
    if (const KvResult result = MakeRoomToReceive(request); Failed(result))
        return result;

    const TraceSite site = Site(request.szOperation);
    // Both are released when this method returns. A channel that goes on using a service needs a
    // reference of its own.
    CSharedService<CTimeScheduleWrapper> schedule;
    CSharedService<CVideoFrameAllocatorWrapper> allocator;
    // The allocator is fetched only if it is to be lent and the schedule was obtained. Otherwise
    // it stays empty and create gets null.
    if (!schedule.Rob(site) || (bLendAllocator && !allocator.Rob(site)))
        return kFailed;
    return TraceCreation(request, "RecvChannel", create(schedule->Object(), allocator ? allocator->Object() : nullptr));
}

bool CSessionBase::HasRoomToSend(const char* szOperation) const
{
    // CreateSendChannel already holds this lock, so the same thread takes it twice.
    const CAutoLock lock(m_csSend);
    if (m_pSendObj)
        Site(szOperation).Error("SendChannel already exist.");
    return !m_pSendObj;
}

KvResult CSessionBase::MakeRoomToReceive(const ChannelRequest& request)
{
    const TraceSite site = Site(request.szOperation);
    // One SSRC has one receiver whatever its role, so a parse channel blocks a receive channel
    // with the same SSRC.
    if (const auto it = m_mapReceivers.find(request.ulSSRC); it != m_mapReceivers.end()) {
        site.Error("%s already exist.ssrc = %d", TextsOf(it->second.role).szExisting, request.ulSSRC);
        return kFailed;
    }
    // Runs after the duplicate check, so a refused request sets nothing up. A failure here stops
    // the creation.
    return PrepareForReceiver(site);
}

KvResult CSessionBase::TraceCreation(const ChannelRequest& request, const char* szKind, KvResult result) const
{
    const TraceSite site = Site(request.szOperation);
    // Only requests that carry a payload type show one, as in ",pt = 98".
    const std::string strPayloadType = request.uPayloadType ? ",pt = " + std::to_string(*request.uPayloadType) : "";
    if (Failed(result)) {
        site.Error("create %s failed.ssrc = %d%s", szKind, request.ulSSRC, strPayloadType.c_str());
        return result;
    }
    site.Info("create %s succeeded.ssrc = %d%s", szKind, request.ulSSRC, strPayloadType.c_str());
    // Any success code becomes kOk, while a failure code is passed on unchanged.
    return kOk;
}

void CSessionBase::AddSender(ISendObj* pSendObj)
{
    const SessionTexts::Registration& texts = m_texts.send;
    TraceObj(kTraceInfo, this, "%s::%s(), %s = 0x%p", m_texts.szClass, texts.szRegister, texts.szArgument, pSendObj);
    const CAutoLock lock(m_csSend);
    // Replaces whatever was registered, since the check for an existing sender belongs to
    // CreateSendChannel.
    m_pSendObj = pSendObj;
}

void CSessionBase::RemoveSender()
{
    TraceObj(kTraceInfo, this, "%s::%s().", m_texts.szClass, m_texts.send.szUnregister);
    const CAutoLock lock(m_csSend);
    m_pSendObj = nullptr;
}

void CSessionBase::AddReceiver(uint32_t ulSSRC, IRecvObj* pRecvObj, RecvRole role)
{
    const SessionTexts::Registration& texts = TextsOf(role).registration;
    TraceObj(kTraceInfo, this, "%s::%s(), ssrc = %d, %s = 0x%p", m_texts.szClass, texts.szRegister, ulSSRC,
             texts.szArgument, pRecvObj);
    const CAutoLock lock(m_csMap);
    // Replaces the whole entry, so a report noted for an earlier receiver of this SSRC is not
    // carried over.
    m_mapReceivers[ulSSRC] = {pRecvObj, role};
}

void CSessionBase::RemoveReceiver(uint32_t ulSSRC, RecvRole role)
{
    const SessionTexts::Role& texts = TextsOf(role);
    const char* szOperation = texts.registration.szUnregister;
    TraceObj(kTraceInfo, this, "%s::%s(),ssrc = %d", m_texts.szClass, szOperation, ulSSRC);
    const CAutoLock lock(m_csMap);
    // The entry is found by SSRC alone. The role only picks the words for the trace.
    if (m_mapReceivers.erase(ulSSRC) == 0)
        TraceObj(kTraceError, this, "%s::%s(), can not find the %s on map!!!", m_texts.szClass, szOperation,
                 texts.szMissing);
}

KvResult CSessionBase::TransmitRtp(uint32_t ulSSRC, std::span<const uint8_t> packet)
{
    // Covers a session that was given no transport, and one after Uninit.
    if (!m_pTransport)
        return kNothingDone;
    return m_pTransport->SendRtpPacket(ulSSRC, packet.data(), static_cast<uint32_t>(packet.size()));
}

KvResult CSessionBase::TransmitRtcp(uint32_t ulSSRC, std::span<const uint8_t> packet)
{
    if (!m_pTransport)
        return kNothingDone;
    return m_pTransport->SendRtcpPacket(ulSSRC, packet.data(), static_cast<uint32_t>(packet.size()), kRtcpParam1,
                                        kRtcpParam2);
}

KvResult CSessionBase::ProcessRtcp(const uint8_t* pData, uint32_t ulLen)
{
    const TraceSite site = Site("ReceiveRTCPPacket");
    // Only the pointer is tested here. A length of 0 goes on to the RTCP parser as an empty span.
    if (!pData) {
        site.Error("NULL == pData.");
        return kInvalidArgument;
    }
    site.Info("begin");
    RtcpProcessCompound({pData, ulLen}, *this);
    site.Info("end");
    return kOk;
}

void CSessionBase::RtcpProcess_SR(uint32_t ulSSRC, const RtcpSenderInfo& info, std::span<const RtcpReportBlock>)
{
    TraceCall("RtcpProcess_SR");
    // Stays locked through the SyncNTPTimestamp call, so RemoveReceiver on another thread waits
    // and the entry can't vanish meanwhile.
    const CAutoLock lock(m_csMap);
    const auto it = m_mapReceivers.find(ulSSRC);
    // Reports for an SSRC without a receiver are ignored.
    if (it == m_mapReceivers.end())
        return;

    Receiver& receiver = it->second;
    // Pairs the sender's NTP time with the local arrival time in milliseconds.
    receiver.lastReport = Receiver::SenderReport{info.ullNtpTimestamp, NowMs()};
    // The low half of the NTP time goes before the high half.
    receiver.pObj->SyncNTPTimestamp(LowWord(info.ullNtpTimestamp), HighWord(info.ullNtpTimestamp), info.ulRtpTimestamp);
}

void CSessionBase::RtcpProcess_BYE(std::span<const uint32_t> ssrcs, const char* szReason)
{
    const TraceSite site = Site("RtcpProcess_BYE");
    // Needs at least one SSRC, and names only the first. The receiver stays registered until its
    // channel unregisters.
    if (szReason)
        site.Info(",ssrc = %d,reason = %s.", ssrcs.front(), szReason);
    else
        site.Info(",ssrc = %d.", ssrcs.front());
}

// This report and the kinds below are only traced, and their contents are not used.
void CSessionBase::RtcpProcess_RR(uint32_t, std::span<const RtcpReportBlock>)
{
    TraceCall("RtcpProcess_RR");
}

void CSessionBase::RtcpProcess_SDES(uint32_t, std::span<const uint8_t>)
{
    TraceCall("RtcpProcess_SDES");
}

void CSessionBase::RtcpProcess_APP(uint32_t, uint8_t, std::span<const uint8_t, 4>, std::span<const uint8_t>)
{
    TraceCall("RtcpProcess_APP");
}

void CSessionBase::RtcpProcess_FIR(uint32_t)
{
    TraceCall("RtcpProcess_FIR");
}

void CSessionBase::RtcpProcess_RTPFB_GNACK(uint32_t, uint32_t, std::span<const uint32_t>)
{
    TraceCall("RtcpProcess_RTPFB_GNACK");
}

void CSessionBase::RtcpProcess_PSFB_PLI(uint32_t, uint32_t)
{
    TraceCall("RtcpProcess_PSFB_PLI");
}

void CSessionBase::RtcpProcess_PSFB_SLI(uint32_t, uint32_t, std::span<const uint32_t>)
{
    TraceCall("RtcpProcess_PSFB_SLI");
}

void CSessionBase::TraceCall(const char* szOperation) const
{
    TraceObj(kTraceInfo, this, "%s::%s()", m_texts.szClass, szOperation);
}

const SessionTexts::Role& CSessionBase::TextsOf(RecvRole role) const
{
    // A session without parse texts describes its parse channels with the recv texts. Uninit
    // relies on getting the same object back for both roles.
    return role == RecvRole::kParse && m_texts.parse ? *m_texts.parse : m_texts.recv;
}

} // namespace vantu
