/*
 * Creates channels and sets each one's clock to the current NTP time, turns incoming FIR, PLI and
 * SLI into key frame requests, and sends RTCP reports at intervals. OnRtpReceived drives the
 * reports: it checks the time, takes the identity from the send channel, collects blocks from the
 * receivers, then builds and transmits the packet. The report lock is held throughout, with the
 * send lock and the map lock taken and released inside it one after the other.
 */
#include "transport/session/video_session2.h"

#include "core/os/clock.h"
#include "core/time/ntp.h"

#include <array>

namespace vantu {
namespace {

// The base keeps a reference to this table, so it must outlive the sessions. The parse texts stay
// empty because this session creates no parse channels.
constexpr SessionTexts kTexts{
    .szClass = "CVideoSession2",
    .send = {"RegisterSend", "pSendObj2", "UnregisterSend"},
    .recv = {{"RegisterRecv", "pRecvObj2", "UnregisterRecv"}, "RecvChannel", "recv obj", "SOME RECV"},
};

// A gap of exactly 10000 ms still waits; 10001 ms lets a report out.
constexpr uint32_t kReportIntervalMs = 10000;

// LSR and DLSR are NTP times cut down to 16 bits of seconds and 16 of fraction.
uint32_t ToShortNtp(uint64_t ullNtp)
{
    // For example 1.5 seconds, 0x0000000180000000, becomes 0x00018000; the cast drops the upper 16
    // bits of the seconds.
    return static_cast<uint32_t>(ullNtp >> 16);
}

} // namespace

CVideoSession2::CVideoSession2() : CSessionBase(kTexts) {}

bool CVideoSession2::Init(IRtpTransport* pTransport, const Video2ChannelFactories& factories)
{
    SetRtpTransport(pTransport);
    m_factories = factories;
    return true;
}

KvResult CVideoSession2::CreateVideoRecvChannel2(uint32_t ulSSRC, uint8_t uPayloadType, bool bNoTimestamp,
                                                 uint32_t ulType, uint32_t ulMode,
                                                 IVideoRecvChannel2Observer_RealTime* pObserver,
                                                 IVideoFrameAllocator* pAllocator, IVideoRecvChannel2** ppChannel)
{
    const auto create = [&](ITimeSchedule* pSchedule, IVideoFrameAllocator* pShared) {
        return m_factories.pfnRecv(ulSSRC, uPayloadType, bNoTimestamp, ulType, ulMode, pObserver, pSchedule,
                                   pAllocator ? pAllocator : pShared, this, ppChannel);
    };
    const ChannelRequest request{"CreateVideoRecvChannel2", ulSSRC, uPayloadType};
    // Held from creation through the clock update, so that no other thread can remove the new
    // entry in between. The at() below throws on a missing key, so it relies on the channel having
    // registered under ulSSRC while it was created.
    const CAutoLock lock(m_csMap);
    if (const KvResult result = CreateRecvChannel(request, !pAllocator, create); Failed(result))
        return result;

    Site(request.szOperation).Info("UpdateRefNTPTimestamp use current ntp time");
    // The result is 0 whatever the channel answers.
    (void)ChannelOf(m_mapReceivers.at(ulSSRC)).UpdateRefNTPTimestamp(GetNtpTime());
    return kOk;
}

KvResult CVideoSession2::CreateVideoSendChannel2(uint32_t ulSSRC, uint8_t uPayloadType, uint32_t ulType,
                                                 uint32_t ulProfile, IVideoSendChannel2** ppChannel)
{
    const ChannelRequest request{"CreateVideoSendChannel2", ulSSRC, uPayloadType};
    // Held until the timestamp is set, because SendChannel() is dereferenced there without a null
    // test and relies on the new channel still being registered.
    const CAutoLock lock(m_csSend);
    // Asked before the type is checked, so a second send channel is refused for that reason even
    // if its type is unknown too.
    if (!HasRoomToSend(request.szOperation))
        return kFailed;
    if (ulType != kVideoChannelTypeH264 && ulType != kVideoChannelTypeH263) {
        Site(request.szOperation).Error("unknown video channel type! type = %d", ulType);
        return kFailed;
    }

    const SendFactory2 pfnCreate = ulType == kVideoChannelTypeH264 ? m_factories.pfnSendH264 : m_factories.pfnSendH263;
    const auto create = [&] { return pfnCreate(ulSSRC, uPayloadType, ulProfile, this, ppChannel); };
    if (const KvResult result = CreateSendChannel(request, create); Failed(result))
        return result;

    Site(request.szOperation).Info("UpdateNTPTimestamp use current ntp time");
    (void)SendChannel()->UpdateNTPTimestamp(GetNtpTime()); // the result is 0 whatever the channel answers
    return kOk;
}

void CVideoSession2::RtcpProcess_FIR(uint32_t ulSSRC)
{
    // The base only traces. Unlike PLI and SLI, the request then goes to whatever send channel
    // exists, with no SSRC compared.
    CSessionBase::RtcpProcess_FIR(ulSSRC);
    const CAutoLock lock(m_csSend);
    if (IVideoSendChannel2Obj* pChannel = SendChannel())
        pChannel->ForceIDRFrame();
}

void CVideoSession2::RtcpProcess_PSFB_PLI(uint32_t ulSender, uint32_t ulMediaSource)
{
    CSessionBase::RtcpProcess_PSFB_PLI(ulSender, ulMediaSource);
    ForceIDRFrameFor(ulMediaSource, "RtcpProcess_PSFB_PLI");
}

void CVideoSession2::RtcpProcess_PSFB_SLI(uint32_t ulSender, uint32_t ulMediaSource, std::span<const uint32_t> entries)
{
    CSessionBase::RtcpProcess_PSFB_SLI(ulSender, ulMediaSource, entries);
    ForceIDRFrameFor(ulMediaSource, "RtcpProcess_PSFB_SLI");
}

// Drops a request meant for another SSRC with a warning in the caller's name. One lock covers the
// check and the call, so the channel cannot unregister between them.
void CVideoSession2::ForceIDRFrameFor(uint32_t ulMediaSource, const char* szOperation)
{
    const CAutoLock lock(m_csSend);
    IVideoSendChannel2Obj* pChannel = SendChannel();
    if (!pChannel)
        return;
    if (const uint32_t ulSSRC = pChannel->GetSSRC(); ulSSRC != ulMediaSource)
        return Site(szOperation).Warning("ssrc mismatch,ssrcMediaSource = %u,ssrc = %u.", ulMediaSource, ulSSRC);
    pChannel->ForceIDRFrame();
}

void CVideoSession2::OnRtpReceived()
{
    // Held to the end, so that two threads cannot both find the same report due.
    const CAutoLock lock(m_csReport);
    const uint32_t ulNow = NowMs();
    // Unsigned subtraction survives the wrap of the clock: from 0xFFFFFF00 to 0x00002800 it gives
    // 10496, so a report is due. An empty optional lets the first report through at once.
    if (m_ulLastReportMs && ulNow - *m_ulLastReportMs <= kReportIntervalMs)
        return;

    const std::optional<Reporter> reporter = FindReporter();
    if (!reporter)
        return;
    const std::vector<RtcpReportBlock> blocks = CollectReportBlocks();
    // There is nothing to tell yet. The time is not stamped, so the next call tries again.
    if (!reporter->info && blocks.empty())
        return;

    SendReport(*reporter, blocks);
    // Stamped even if building or sending failed, so a failed report also waits for the next
    // interval.
    m_ulLastReportMs = ulNow;
}

// A report goes out in the send channel's name, so without one there is none.
std::optional<CVideoSession2::Reporter> CVideoSession2::FindReporter()
{
    const CAutoLock lock(m_csSend);
    IVideoSendChannel2Obj* pChannel = SendChannel();
    if (!pChannel)
        return std::nullopt;

    // The values are copied out, so the send lock is free again before the map lock is taken.
    Reporter reporter{pChannel->GetSSRC()};
    if (RtcpSenderInfo info; pChannel->GetSenderInfo(&info))
        reporter.info = info;
    return reporter;
}

std::vector<RtcpReportBlock> CVideoSession2::CollectReportBlocks()
{
    const CAutoLock lock(m_csMap);
    const uint32_t ulNow = NowMs(); // read under the lock, so that no sender report is younger
    std::vector<RtcpReportBlock> blocks;
    for (const auto& [ulSSRC, receiver] : m_mapReceivers) {
        RtcpReportBlock block;
        if (!ChannelOf(receiver).GetRecvStats(&block))
            continue;
        const auto& last = receiver.lastReport;
        block.ulLSR = last ? ToShortNtp(last->ullNtpTimestamp) : 0;
        // Both fields stay 0 until a sender report has arrived. One that came 2000 ms ago gives a
        // delay of about 0x00020000, two seconds in 16.16 form.
        block.ulDLSR = last ? ToShortNtp(NtpReference::MsToNtp(ulNow - last->ulArrivalMs)) : 0;
        blocks.push_back(block);
        // The map is ordered by SSRC, so when there are more receivers than blocks, the lowest
        // SSRCs with statistics get in.
        if (blocks.size() == kRtcpMaxReportBlocks)
            break;
    }
    return blocks;
}

void CVideoSession2::SendReport(const Reporter& reporter, std::span<const RtcpReportBlock> blocks)
{
    std::array<uint8_t, kRtcpMaxReportSize> packet;
    // Sender info selects a sender report, its absence a receiver report. A size of 0 means that
    // the build failed and nothing is sent.
    const uint32_t ulSize = reporter.info ? CRtcpPacketHelper_SR::Build(*reporter.info, reporter.ulSSRC, blocks, packet)
                                          : CRtcpPacketHelper_RR::Build(reporter.ulSSRC, blocks, packet);
    if (ulSize == 0)
        return Site("SendReport")
            .Error("%s::Build failed!", reporter.info ? "CRtcpPacketHelper_SR" : "CRtcpPacketHelper_RR");
    (void)TransmitRtcp(reporter.ulSSRC, {packet.data(), ulSize}); // the host decides what a refused report means
}

} // namespace vantu
