/*
 * Carries encoded layers to the session as RTP packets, with the sender reports, FEC and
 * statistics that go with them. For a frame, StartFrame applies the queued settings and checks the
 * bandwidth, and SendFrame stamps the frame, may send a report and then sends its layers in turn.
 * BuildPackets encrypts, packs and adds FEC, and SendPackets hands the result over and counts it.
 * Derived channels supply the encoder and the FEC packer, and the SenderKind sets the dialect,
 * names and report period.
 */
#include "send/common/layer_sender.h"

#include "core/arithmetic.h"

#include <iterator>

namespace vantu {
namespace {

constexpr uint32_t kHighRateBitrate = 143360; // above it a layer can afford the stronger FEC levels
constexpr uint32_t kFecAfterLastLossMs = 60000;
// A rotation is kept as a number of quarter turns, so 3 is shown to the observer as 270 degrees.
constexpr uint32_t kDegreesPerQuarterTurn = 90;

uint32_t CountBytes(const PacketList& packets)
{
    uint32_t ulBytes = 0;
    for (const BufferPtr& pPacket : packets)
        ulBytes += pPacket->DataLength();
    return ulBytes;
}

} // namespace

CLayerSender::~CLayerSender()
{
    // The pointer is set only when InitSender succeeds, so a sender that was not registered is not
    // unregistered.
    if (m_pSession)
        m_pSession->UnregisterSend();
}

bool CLayerSender::InitSender(const SenderKind& kind, uint32_t ulSSRC, uint32_t ulMode, ISessionObj* pSession)
{
    m_kind = kind;
    if (!pSession) {
        Site("Init").Error("NULL == %s!", m_kind.szSession);
        return false;
    }
    // Encoder() is virtual and belongs to the derived channel, which is why this runs from its
    // Init and not from a constructor here.
    if (!Encoder().Init(ulMode, this)) {
        Site("Init").Error("m_encoder.Init failed!");
        return false;
    }
    m_packer.Init(m_kind.dialect, ulSSRC);
    m_rtpLog.SetName(m_kind.family, CRtpInfoLog::Flow::kSource, ulSSRC);
    m_rtpLog.SetMediaPayloadType(m_kind.dialect.uPayloadType);

    m_ulSSRC = ulSSRC;
    m_pSession = pSession;
    // Comes last, so that the session gets to know a sender whose encoder and packer are ready.
    m_pSession->RegisterSend(this);
    return true;
}

void CLayerSender::DumpSender(const char* szTag)
{
    Site("DumpToLog").Info("[%s],ssrc = %u", szTag, m_ulSSRC);
    Encoder().DumpToLog(szTag);
    m_packer.DumpToLog(szTag);
}

KvResult CLayerSender::Post(CCommandQueue::Command command)
{
    // Just queues the command. It runs in the next StartFrame, so while no frames arrive the
    // settings wait.
    m_commands.PostCommand(std::move(command));
    return kOk;
}

KvResult CLayerSender::CheckRecoveryBlock(const uint8_t* pInfo, uint8_t uInfoLen, uint32_t ulExpectedLen) const
{
    if (!pInfo) {
        Site("RecoverSequence").Error("pInfo is empty!");
        return kInvalidArgument;
    }
    if (uInfoLen != ulExpectedLen) {
        Site("RecoverSequence").Error("uInfoLen != INFOLEN(%u), uInfoLen = %u!", ulExpectedLen, uInfoLen);
        return kFailed;
    }
    return kOk;
}

void CLayerSender::ApplyUplinkReport(uint32_t ulTime, uint32_t ulBandwidth, uint16_t usLoss)
{
    m_sendswitch.SetBandwidth(ulBandwidth);
    FecPacker().UpdateLossRatio(ulTime, usLoss);
    // Keeps the time of the first report in an unbroken run without loss. Zero loss at 1000 and
    // again at 5000 leaves 1000 in place; a report with loss at 6000 clears it, and the next zero
    // starts a new run.
    if (usLoss != 0)
        m_zeroLossSince.reset();
    else if (!m_zeroLossSince)
        m_zeroLossSince = ulTime;
}

bool CLayerSender::StartFrame(Resolution inputSize)
{
    // Must come before the bandwidth is read, since a queued report may be what raises it from 0.
    // Otherwise that frame would be dropped for want of a bandwidth already known.
    m_commands.ProcessCommands();
    m_statistics.inputSize = inputSize;
    if (m_sendswitch.GetBandWidth() == 0)
        FrameSite().Warning("m_sendswitch.GetBandWidth() == 0.");
    return m_sendswitch.GetBandWidth() != 0;
}

KvResult CLayerSender::SkipUnconfiguredFrame() const
{
    FrameSite().Warning("pCurrentEncodeCfg is NULL");
    return kOk;
}

KvResult CLayerSender::SendFrame(SendFrameContext frame, EncodedLayers layers, const EncodeConfig& config)
{
    // No value means that the encoder failed. An empty list means that it had nothing to send for
    // this frame, which is a success.
    if (!layers) {
        FrameSite().Error("m_encoder.EncodeFrame failed!");
        return kFailed;
    }
    if (layers->empty())
        return kOk;

    // The frame context is a copy, so the stamp can be filled in here. All layers of the frame
    // then share one RTP timestamp.
    frame.stamp = m_clock.StampFrame(frame.ulCaptureMs, frame.ulNow);
    const std::optional<RtcpSenderInfo> report = m_clock.SenderInfo(frame.ulNow);
    // Allows is asked only when there is something to report. The report was taken before this
    // frame's packets are counted, so it describes what was sent up to now.
    if (report && m_reports.Allows(frame.ulNow, m_kind.ulReportPeriodMs))
        SendSR(*report);

    for (const EncodedLayer& layer : *layers) {
        // The first failure gives up the remaining layers and skips FinishFrame; layers already
        // sent stay sent.
        if (const KvResult result = SendLayer(frame, layer, config); Failed(result))
            return result;
    }
    FinishFrame(frame.ulNow, *layers);
    return kOk;
}

void CLayerSender::SendSR(const RtcpSenderInfo& info)
{
    std::array<uint8_t, kRtcpSenderReportSize> report;
    const uint32_t ulSize = CRtcpPacketHelper_SR::Build(info, m_ulSSRC, {}, report);
    if (ulSize == 0) {
        Site("SendSR").Error("CRtcpPacketHelper_SR::Build failed! actualsize = %d", kRtcpSenderReportSize);
        return;
    }
    Site("SendSR").Info("ssrc = %u,ntp_high = %u,ntp_low = %u,rtp_ts = %u,packets = %u,octets = %u.", m_ulSSRC,
                        HighWord(info.ullNtpTimestamp), LowWord(info.ullNtpTimestamp), info.ulRtpTimestamp,
                        info.ulPacketCount, info.ulOctetCount);
    (void)m_pSession->SendRtcpPacket(m_ulSSRC, report); // the host decides what a refused packet means
}

void CLayerSender::CountIfTopLayer(const EncodedLayer& layer, const EncodeConfig& config)
{
    if (!IsTopLayer(layer, config))
        return;
    ++m_statistics.ulTopLayersEncoded;
    m_statistics.topSize = SizeOf(Layers(config).back());
}

void CLayerSender::ShowToObserver(const SendFrameContext& frame, const EncodedLayer& layer, const EncodeConfig& config)
{
    if (!m_pBitstreamObserver)
        return;

    // Only the payload that has both layer elements carries a picture whose size is not the screen's own.
    const Resolution size = SizeOf(Layers(config).back());
    const bool bScaledScreen = m_kind.dialect.bVideoElement && m_kind.dialect.bSharingElement;
    const Resolution logicalSize = bScaledScreen ? frame.logicalSize : size;
    const BitstreamPictureInfo picture{size.ulWidth,  size.ulHeight, layer.usLayerId,     layer.uSpatialId,
                                       layer.IsIdr(), layer.bBase,   logicalSize.ulWidth, logicalSize.ulHeight};

    const std::optional<RtcpSenderInfo> time = m_clock.SenderInfo(frame.ulNow);
    // Without a sender time the observer gets 0 here and false from has_value, which tells it that
    // the time is missing.
    const uint64_t ullNtpMs = time ? NtpToMs(time->ullNtpTimestamp) : 0;
    // The observer's answer is not looked at.
    (void)m_pBitstreamObserver->OnBitstream(layer.data.data(), static_cast<uint32_t>(layer.data.size()),
                                            frame.rotation * kDegreesPerQuarterTurn, 0, 0, time.has_value(),
                                            LowWord(ullNtpMs), HighWord(ullNtpMs), &picture);
}

bool CLayerSender::IsHighRate(const EncodedLayer& layer, const EncodeConfig& config)
{
    // The spatial id is the index into pLayers, so it must lie within the configuration's layers.
    // A bitrate of exactly 143360 is not yet high.
    return config.pLayers[layer.uSpatialId].bitrate > kHighRateBitrate;
}

int8_t CLayerSender::TemporalFecLevel(const EncodedLayer& layer, const EncodeConfig& config)
{
    return GetTemporalLayerFecLevel(layer.uTemporalLayerNum, layer.uTemporalId, IsHighRate(layer, config));
}

bool CLayerSender::IsFecActive(uint32_t ulNow) const
{
    // FEC goes on for 60000 ms into a run without loss. For a run that began at 1000 it is active
    // at 61000 and off at 61001. Before any loss-free report there is no run, and the enable
    // setting alone decides.
    return m_ulFecEnable != 0 && !(m_zeroLossSince && ulNow - *m_zeroLossSince > kFecAfterLastLossMs);
}

// The caller fills in the layer, its priorities and its FEC level.
KvResult CLayerSender::BuildPackets(const SendFrameContext& frame, PackLayerInfo info, LayerPackets& built)
{
    info.ulTimestamp = frame.stamp.ulRtp;
    info.uRotation = static_cast<uint8_t>(frame.rotation);
    info.logicalSize = frame.logicalSize;
    if (const KvResult result = m_encryptor.Encrypt(FrameSite(), info); Failed(result))
        return result;

    // Packs what Encrypt left in the record, so encryption has to come first. The encryptor reuses
    // its buffer for the next layer, so the packets must not depend on those bytes after this
    // method.
    built.packets = m_packer.Pack(info, m_pool);
    if (built.packets.empty()) {
        FrameSite().Error("m_packer.Pack failed!");
        return kOutOfMemory;
    }
    TraceLayer(frame, info.layer);

    SendCounts& counts = m_window.Counts();
    if (info.iFecLevel != kNoFecLevel && IsFecActive(frame.ulNow)) {
        PacketList fecPackets = FecPacker().GenerateFecPackets(built.packets, m_pool);
        // Counted before the move below, which leaves nothing usable in fecPackets.
        counts.ulFec += CountBytes(fecPackets);
        std::ranges::move(fecPackets, std::back_inserter(built.packets));
    }
    // Taken after the FEC packets have joined the list. Ten media packets and two FEC packets of
    // 1000 bytes each add 12 to ulPackets, 12000 to ulTotal and 2000 to ulFec.
    built.ulBytes = CountBytes(built.packets);
    counts.ulPackets += static_cast<uint32_t>(built.packets.size());
    counts.ulTotal += built.ulBytes;
    counts.ulBase += info.layer.bBase ? built.ulBytes : 0;
    return kOk;
}

void CLayerSender::SendPackets(const LayerPackets& built, bool bTopLayer)
{
    for (const BufferPtr& pPacket : built.packets) {
        (void)m_pSession->SendRtpPacket(m_ulSSRC, pPacket->Bytes()); // the host decides what a refused packet means
        if (m_kind.dialect.bSharingElement)
            m_rtpLog.DumpSharePacket(pPacket->Bytes());
        else
            m_rtpLog.DumpVideoPacket(pPacket->Bytes());
    }
    // Counts the whole layer, whatever the session answered for its packets.
    m_clock.CountSent(static_cast<uint32_t>(built.packets.size()), built.ulBytes);
    m_window.Counts().ulSent += built.ulBytes;
    m_statistics.ullBytesSent += built.ulBytes;
    m_statistics.ulTopLayersSent += bTopLayer;
}

std::optional<SendCounts> CLayerSender::CloseWindow(uint32_t ulNow)
{
    const std::optional<SendCounts> counts = m_window.Close(ulNow);
    // A virtual call, so a channel can trace a line of its own. It happens only when Close returns
    // counts.
    if (counts)
        TraceSendStat(*counts);
    return counts;
}

void CLayerSender::TraceLayer(const SendFrameContext& frame, const EncodedLayer& layer) const
{
    const auto ulLength = static_cast<uint32_t>(layer.data.size());
    FrameSite().Info("timestamp_90K =%u,datalen =%u,bIDRLayer =%d,bBaseLayer =%d,spatial_id =%d,layer_id =%d,"
                     "ref_layer_id =%d.",
                     frame.stamp.ulRtp, ulLength, layer.IsIdr(), layer.bBase, layer.uSpatialId, layer.usLayerId,
                     layer.usRefLayerId);
    // The size_in_ms value is the time that the layer takes at the current bandwidth: 50000 bytes
    // at 1000000 bit/s give 400 ms. The product is 64 bits wide because 32 would overflow above
    // 536870 bytes. StartFrame has turned away a bandwidth of 0, which would break the division.
    if (layer.IsIdr())
        TraceObj(kTraceInfo, this,
                 "%s::ProcessOneFrame(), encode an IDR layer layer_id =%6d, spatial_id =%2d, time_statmp=%12u, "
                 "rtp_time_statmp =%12u, size =%9d, size_in_ms =%4dms, bw = %9dkbps",
                 m_kind.szClass, layer.usLayerId, layer.uSpatialId, frame.stamp.ulMs, frame.stamp.ulRtp, ulLength,
                 static_cast<int>(uint64_t{ulLength} * 8000 / m_sendswitch.GetBandWidth()), TracedBandwidth());
}

void CLayerSender::TraceSendStat(const SendCounts& counts) const
{
    TraceObj(kTraceInfo, this,
             "%s, Send Stat: packet_num =%4d, band_width =%5dkbps, toal_rate =%5dkbps, base_rate =%5dkbps, "
             "send_rate =%5dkbps,fec =%3d, stat_interval = %d",
             m_kind.szClass, counts.ulPackets, TracedBandwidth(), counts.Kbps(counts.ulTotal),
             counts.Kbps(counts.ulBase), counts.Kbps(counts.ulSent), counts.FecPercent(), counts.ulElapsedMs);
}

} // namespace vantu
