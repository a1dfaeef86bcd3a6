#pragma once

#include "core/time/rate_limit.h"
#include "send/common/command_queue.h"
#include "send/common/input_format.h"
#include "send/common/layer_encryptor.h"
#include "send/common/send_window.h"
#include "send/common/sender_clock.h"
#include "send/control/video_send_switch.h"
#include "send/encoder/stream_encoder.h"
#include "send/packet/rs_fec_packer.h"
#include "transport/rtp/rtp_info_log.h"
#include "transport/session_objects.h"

#include <atomic>

namespace vantu {

// What tells the channels apart on the wire and in the traces.
struct SenderKind
{
    const char* szClass;
    const char* szSession; // as the trace of its absence calls it
    PayloadDialect dialect;
    CRtpInfoLog::Family family;
    uint32_t ulReportPeriodMs;
};

// What the layers of one frame have in common.
struct SendFrameContext
{
    uint32_t ulNow;
    uint32_t ulCaptureMs;
    tovRotation rotation = kTovRotate0; // of a camera picture; other angles than right ones count as none
    Resolution logicalSize{};
    CSenderClock::Stamp stamp{};
};

// The body of the camera channel and of the three sharing channels: the road from an encoded layer to the session,
// in steps that each channel strings together in its ProcessOneFrame and SendLayer.
//
// m_csChannel guards everything but the command queue. It is held for the whole of a frame, and so while the host's
// cipher, observers and transport are called.
class CLayerSender : private ISendObj, protected IEncoderSink
{
protected:
    struct LayerPackets
    {
        PacketList packets; // the layer's own, then their FEC packets
        uint32_t ulBytes = 0;
    };

    struct Statistics
    {
        uint64_t ullBytesSent = 0;
        uint64_t ullBytesHeldBack = 0;
        Resolution inputSize;
        Resolution topSize;
        std::atomic<uint32_t> ulFramesReceived = 0; // the camera counts these outside the lock
        uint32_t ulFramesProcessed = 0;             // of a screen: those with changes
        uint32_t ulTopLayersEncoded = 0;
        uint32_t ulTopLayersSent = 0;
    };

    virtual ~CLayerSender();

    // The parts that each channel has its own kind of.
    virtual CStreamEncoder& Encoder() = 0;
    virtual CRsFECPacker& FecPacker() = 0;

    [[nodiscard]] bool InitSender(const SenderKind& kind, uint32_t ulSSRC, uint32_t ulMode, ISessionObj* pSession);
    TraceSite Site(const char* szOperation) const { return {this, m_kind.szClass, szOperation}; }
    TraceSite FrameSite() const { return Site("ProcessOneFrame"); }
    void DumpSender(const char* szTag);

    [[nodiscard]] KvResult Post(CCommandQueue::Command command);
    // A failure is the operation's result.
    [[nodiscard]] KvResult CheckRecoveryBlock(const uint8_t* pInfo, uint8_t uInfoLen, uint32_t ulExpectedLen) const;
    // For the command that carries an uplink report.
    void ApplyUplinkReport(uint32_t ulTime, uint32_t ulBandwidth, uint16_t usLoss);

    // The steps of a frame, in their order. StartFrame is false when the bandwidth is 0.
    [[nodiscard]] bool StartFrame(Resolution inputSize);
    [[nodiscard]] KvResult SkipUnconfiguredFrame() const;
    // Stamps the frame, sends a report when one is due, and runs the next two. A layer that fails ends the frame.
    [[nodiscard]] KvResult SendFrame(SendFrameContext frame, EncodedLayers layers, const EncodeConfig& config);
    [[nodiscard]] virtual KvResult SendLayer(const SendFrameContext& frame, const EncodedLayer& layer,
                                             const EncodeConfig& config) = 0;
    virtual void FinishFrame(uint32_t ulNow, std::span<const EncodedLayer>) { CloseWindow(ulNow); }

    // The steps of SendLayer.
    void CountIfTopLayer(const EncodedLayer& layer, const EncodeConfig& config);
    void ShowToObserver(const SendFrameContext& frame, const EncodedLayer& layer, const EncodeConfig& config);
    static bool IsHighRate(const EncodedLayer& layer, const EncodeConfig& config);
    static int8_t TemporalFecLevel(const EncodedLayer& layer, const EncodeConfig& config);
    bool IsFecActive(uint32_t ulNow) const;
    [[nodiscard]] KvResult BuildPackets(const SendFrameContext& frame, PackLayerInfo info, LayerPackets& built);
    void SendPackets(const LayerPackets& built, bool bTopLayer);

    // For FinishFrame: gives the counts of a second that has ended, once they are traced.
    std::optional<SendCounts> CloseWindow(uint32_t ulNow);

    virtual void TraceLayer(const SendFrameContext& frame, const EncodedLayer& layer) const;
    virtual void TraceSendStat(const SendCounts& counts) const;
    uint32_t TracedBandwidth() const { return m_sendswitch.GetBandWidth() / 1024; }

    SenderKind m_kind{};
    CCriticalSection m_csChannel;
    CSimpleBufferPool m_pool;
    uint32_t m_ulFecEnable = 0;
    CLayerEncryptor m_encryptor;
    IBitstreamObserver_RealTime* m_pBitstreamObserver = nullptr;
    CVideoSendSwitch m_sendswitch;
    CSenderClock m_clock;
    CFrameRateCounter m_frameRate;
    CInputFormat m_inputFormat;
    CSendWindow m_window;
    Statistics m_statistics;

private:
    void SendSR(const RtcpSenderInfo& info);

    uint32_t m_ulSSRC = 0;
    ISessionObj* m_pSession = nullptr;
    CCommandQueue m_commands;
    CLayerPacker m_packer;
    CRtpInfoLog m_rtpLog;
    CRateLimit m_reports;
    std::optional<uint32_t> m_zeroLossSince;
};

inline bool IsTopLayer(const EncodedLayer& layer, const EncodeConfig& config)
{
    return layer.uSpatialId + 1 == config.nSpatialLayerNum;
}

} // namespace vantu
