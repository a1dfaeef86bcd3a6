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
    virtual CStreamEncoder& Encoder() VANTU_REQUIRES(m_csChannel) = 0;
    virtual CRsFECPacker& FecPacker() VANTU_REQUIRES(m_csChannel) = 0;

    // No other thread knows the channel until it registers with its session, last, so Init needs no lock.
    [[nodiscard]] bool InitSender(const SenderKind& kind, uint32_t ulSSRC, uint32_t ulMode,
                                  ISessionObj* pSession) VANTU_NO_THREAD_SAFETY_ANALYSIS;
    TraceSite Site(const char* szOperation) const { return {this, m_kind.szClass, szOperation}; }
    TraceSite FrameSite() const { return Site("ProcessOneFrame"); }
    // Reads only what Init has fixed, so it needs no lock.
    void DumpSender(const char* szTag) VANTU_NO_THREAD_SAFETY_ANALYSIS;

    // The command runs at the start of the next frame, under the lock: its body says VANTU_REQUIRES(m_csChannel).
    [[nodiscard]] KvResult Post(CCommandQueue::Command command);
    // The counter is atomic: the camera counts its frames on the host's thread, outside the lock.
    void CountFrameReceived() VANTU_NO_THREAD_SAFETY_ANALYSIS { ++m_statistics.ulFramesReceived; }
    // A failure is the operation's result.
    [[nodiscard]] KvResult CheckRecoveryBlock(const uint8_t* pInfo, uint8_t uInfoLen, uint32_t ulExpectedLen) const;
    // For the command that carries an uplink report.
    void ApplyUplinkReport(uint32_t ulTime, uint32_t ulBandwidth, uint16_t usLoss) VANTU_REQUIRES(m_csChannel);

    // The steps of a frame, in their order. StartFrame is false when the bandwidth is 0.
    [[nodiscard]] bool StartFrame(Resolution inputSize) VANTU_REQUIRES(m_csChannel);
    [[nodiscard]] KvResult SkipUnconfiguredFrame() const;
    // Stamps the frame, sends a report when one is due, and runs the next two. A layer that fails ends the frame.
    [[nodiscard]] KvResult SendFrame(SendFrameContext frame, EncodedLayers layers, const EncodeConfig& config)
        VANTU_REQUIRES(m_csChannel);
    [[nodiscard]] virtual KvResult SendLayer(const SendFrameContext& frame, const EncodedLayer& layer,
                                             const EncodeConfig& config) VANTU_REQUIRES(m_csChannel) = 0;
    virtual void FinishFrame(uint32_t ulNow, std::span<const EncodedLayer>) VANTU_REQUIRES(m_csChannel)
    {
        CloseWindow(ulNow);
    }

    // The steps of SendLayer.
    void CountIfTopLayer(const EncodedLayer& layer, const EncodeConfig& config) VANTU_REQUIRES(m_csChannel);
    void ShowToObserver(const SendFrameContext& frame, const EncodedLayer& layer, const EncodeConfig& config)
        VANTU_REQUIRES(m_csChannel);
    static bool IsHighRate(const EncodedLayer& layer, const EncodeConfig& config);
    static int8_t TemporalFecLevel(const EncodedLayer& layer, const EncodeConfig& config);
    bool IsFecActive(uint32_t ulNow) const VANTU_REQUIRES(m_csChannel);
    [[nodiscard]] KvResult BuildPackets(const SendFrameContext& frame, PackLayerInfo info, LayerPackets& built)
        VANTU_REQUIRES(m_csChannel);
    void SendPackets(const LayerPackets& built, bool bTopLayer) VANTU_REQUIRES(m_csChannel);

    // For FinishFrame: gives the counts of a second that has ended, once they are traced.
    std::optional<SendCounts> CloseWindow(uint32_t ulNow) VANTU_REQUIRES(m_csChannel);

    virtual void TraceLayer(const SendFrameContext& frame, const EncodedLayer& layer) const VANTU_REQUIRES(m_csChannel);
    virtual void TraceSendStat(const SendCounts& counts) const VANTU_REQUIRES(m_csChannel);
    uint32_t TracedBandwidth() const VANTU_REQUIRES(m_csChannel) { return m_sendswitch.GetBandWidth() / 1024; }

    SenderKind m_kind{};
    CCriticalSection m_csChannel;
    CSimpleBufferPool m_pool;
    uint32_t m_ulFecEnable VANTU_GUARDED_BY(m_csChannel) = 0;
    CLayerEncryptor m_encryptor VANTU_GUARDED_BY(m_csChannel);
    IBitstreamObserver_RealTime* m_pBitstreamObserver VANTU_GUARDED_BY(m_csChannel) = nullptr;
    CVideoSendSwitch m_sendswitch VANTU_GUARDED_BY(m_csChannel);
    CSenderClock m_clock VANTU_GUARDED_BY(m_csChannel);
    CFrameRateCounter m_frameRate VANTU_GUARDED_BY(m_csChannel);
    CInputFormat m_inputFormat VANTU_GUARDED_BY(m_csChannel);
    CSendWindow m_window VANTU_GUARDED_BY(m_csChannel);
    Statistics m_statistics VANTU_GUARDED_BY(m_csChannel);

private:
    void SendSR(const RtcpSenderInfo& info) VANTU_REQUIRES(m_csChannel);

    uint32_t m_ulSSRC = 0;
    ISessionObj* m_pSession = nullptr;
    CCommandQueue m_commands;
    CLayerPacker m_packer VANTU_GUARDED_BY(m_csChannel);
    CRtpInfoLog m_rtpLog VANTU_GUARDED_BY(m_csChannel);
    CRateLimit m_reports VANTU_GUARDED_BY(m_csChannel);
    std::optional<uint32_t> m_zeroLossSince VANTU_GUARDED_BY(m_csChannel);
};

inline bool IsTopLayer(const EncodedLayer& layer, const EncodeConfig& config)
{
    return layer.uSpatialId + 1 == config.nSpatialLayerNum;
}

} // namespace vantu
