// The host of a send channel, which keeps all that the channel gives it, and pictures to feed the channel with.
#pragma once

#include "send/control/encode_config.h"
#include "transport/rtp/rtp_header_extension.h"
#include "vantu/session.h"
#include "vantu/sharing_send_channel.h"
#include "vantu/video_send_channel.h"

#include <vector>

namespace vantu::test {

using Bytes = std::vector<uint8_t>;

// One layer, put together again from its packets.
struct SentLayer
{
    RtpElements elements; // of its first packet
    uint32_t ulTimestamp = 0;
    Bytes data{};
    uint32_t ulFecPackets = 0;

    const LayerProtection& Protection() const
    {
        return elements.video ? elements.video->protection : elements.sharing->protection;
    }
    uint8_t SpatialId() const { return elements.video ? elements.video->spatial_id : 0; }
    bool IsIdr() const { return elements.video ? elements.video->b_idr : elements.sharing->i_flag == 2; }
    bool IsBase() const { return elements.video ? elements.video->b_base : elements.sharing->b_base; }
};

struct ObservedLayer
{
    Bytes data;
    BitstreamPictureInfo info;
    uint32_t ulRotation;
    std::optional<uint64_t> ntpMs;
};

// It has no lock: look at it while the channel is between frames.
class CSenderHost final : public IRtpTransport,
                          public IVideoSendChannelObserver_RealTime,
                          public IASSendChannelObserver_RealTime,
                          public IBitstreamObserver_RealTime,
                          public IBitstreamEncryptionFilter
{
public:
    // The cipher inverts each byte and appends three; these make it misbehave.
    struct Cipher
    {
        KvResult estimateResult = kOk;
        KvResult encryptResult = kOk;
        uint8_t uEstimatedMethod = 2;
        uint8_t uMethod = 2;
        uint32_t ulOverstatedBy = 0;
        bool bWritesNothing = false;
    };

    static Bytes Decrypted(const SentLayer& layer);

    KvResult SendRtpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen) override;
    KvResult SendRtcpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t) override;
    void OnExtensionData(uint32_t ulType, const uint8_t* pData, uint32_t ulLen) override;
    void OnEncodeError(const char*, uint32_t) override { ++ulEncodeErrors; }
    KvResult OnBitstream(const uint8_t* pData, uint32_t ulLen, uint32_t ulRotation, uint32_t, uint32_t,
                         uint32_t bNtpValid, uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh,
                         const BitstreamPictureInfo* pInfo) override;
    KvResult EncryptEstimate(uint8_t* puMethod, const uint8_t*, uint32_t ulLen, uint32_t* pulEstimatedLen) override;
    KvResult Encrypt(uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                     uint32_t* pulOutLen) override;
    KvResult DecryptEstimate(uint8_t, const uint8_t*, uint32_t, uint32_t*) override { return kNotImplemented; }
    KvResult Decrypt(uint8_t, const uint8_t*, uint32_t, uint8_t*, uint32_t*) override { return kNotImplemented; }

    Cipher cipher;
    std::vector<SentLayer> layers;
    std::vector<ObservedLayer> observed;
    std::vector<Bytes> reports;
    std::vector<Bytes> cursorPackets;
    uint32_t ulPackets = 0;
    uint64_t ullBytes = 0;
    uint32_t ulEncodeErrors = 0;
    uint8_t uLastFecPayloadType = 0;
};

// Packed I420 of a scene that pans.
Bytes Scene(Resolution size, uint32_t nFrame);

// The size of the last picture; empty unless a fresh decoder takes every one.
Resolution Decode(tovCodecKind kind, const std::vector<Bytes>& pictures);

} // namespace vantu::test
