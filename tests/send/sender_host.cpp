/*
 * Rebuilds each sent layer from its RTP packets, records what the observers are told and plays a
 * simple cipher that tests can make misbehave. A packet with the start flag opens an entry in
 * layers and later ones add to the newest entry, so the packets of a layer must arrive in order
 * and unmixed with another's. Decrypted reverses what Encrypt did to a rebuilt layer.
 */
#include "send/sender_host.h"

#include "core/arithmetic.h"
#include "tov/support/codecs.h"
#include "tov/support/scenes.h"
#include "transport/payload/fu_a.h"
#include "transport/rtp/rtp_packet.h"

namespace vantu::test {
namespace {

constexpr uint32_t kCipherGrowth = 3;

uint8_t Invert(uint8_t uByte)
{
    return static_cast<uint8_t>(~uByte);
}

} // namespace

Bytes CSenderHost::Decrypted(const SentLayer& layer)
{
    Bytes data = layer.data;
    if (layer.Protection().bs_enc_method != 0) {
        data.resize(data.size() - kCipherGrowth);
        // Byte 0 is the NAL header and was not inverted. A 10-byte picture travels as 1 + 9 + 3 =
        // 13 bytes; the three go first, then bytes 1 to 9 are inverted back.
        std::transform(data.begin() + 1, data.end(), data.begin() + 1, Invert);
    }
    return data;
}

KvResult CSenderHost::SendRtpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen)
{
    ++ulPackets;
    ullBytes += ulLen;
    const RtpPacket packet = *RtpParsePacket({pData, ulLen});
    const RtpElements elements = RtpHdrExt_Parse(packet.extension);
    if (elements.fecClass) {
        // A FEC packet counts towards the newest layer, so it must come after a packet that opened
        // one.
        ++layers.back().ulFecPackets;
        uLastFecPayloadType = packet.pt;
        return kOk;
    }

    std::span payload = packet.payload;
    const bool bStart = elements.video ? elements.video->b_start : elements.sharing->b_start;
    if (bStart)
        layers.push_back({elements, packet.timestamp});
    Bytes& data = layers.back().data;
    // A packet with both the start flag and the marker holds a whole NAL unit; others are FU-A
    // fragments. The first fragment restores the NAL header from the upper bits of one byte and
    // the type in the next: 0x7C and 0x85 give 0x65.
    if (!bStart || !packet.marker) {
        if (bStart)
            data.push_back(static_cast<uint8_t>((payload[0] & ~kNalTypeMask) | (payload[1] & kNalTypeMask)));
        payload = payload.subspan(kFuAHeaderSize);
    }
    data.insert(data.end(), payload.begin(), payload.end());
    return kOk;
}

KvResult CSenderHost::SendRtcpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t)
{
    reports.emplace_back(pData, pData + ulLen);
    return kOk;
}

void CSenderHost::OnExtensionData(uint32_t ulType, const uint8_t* pData, uint32_t ulLen)
{
    if (ulType == 0)
        cursorPackets.emplace_back(pData, pData + ulLen);
}

KvResult CSenderHost::OnBitstream(const uint8_t* pData, uint32_t ulLen, uint32_t ulRotation, uint32_t, uint32_t,
                                  uint32_t bNtpValid, uint32_t ulNtpMsLow, uint32_t ulNtpMsHigh,
                                  const BitstreamPictureInfo* pInfo)
{
    observed.push_back({Bytes(pData, pData + ulLen), *pInfo, ulRotation,
                        bNtpValid ? std::optional(JoinWords(ulNtpMsLow, ulNtpMsHigh)) : std::nullopt});
    return kOk;
}

// The estimate is one byte above what Encrypt reports by default, 104 against 103 for 100 bytes,
// so the two lengths cannot be mistaken for each other.
KvResult CSenderHost::EncryptEstimate(uint8_t* puMethod, const uint8_t*, uint32_t ulLen, uint32_t* pulEstimatedLen)
{
    *puMethod = cipher.uEstimatedMethod;
    *pulEstimatedLen = ulLen + kCipherGrowth + 1;
    return cipher.estimateResult;
}

KvResult CSenderHost::Encrypt(uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                              uint32_t* pulOutLen)
{
    // The bytes written are the same whatever the Cipher settings are; those change only the
    // reported length, method and result.
    std::fill_n(std::transform(pData, pData + ulLen, pOut, Invert), kCipherGrowth, 0);
    *puMethod = cipher.uMethod;
    *pulOutLen = cipher.bWritesNothing ? 0 : ulLen + kCipherGrowth + cipher.ulOverstatedBy;
    return cipher.encryptResult;
}

Bytes Scene(Resolution size, uint32_t nFrame)
{
    return MovingScene(static_cast<int>(size.ulWidth), static_cast<int>(size.ulHeight), static_cast<int>(nFrame))
        .Bytes();
}

Resolution Decode(tovCodecKind kind, const std::vector<Bytes>& pictures)
{
    CTestDecoder decoder(kind);
    // One decoder takes the pictures in order and stops at the first that it refuses.
    const bool bDecoded =
        std::ranges::all_of(pictures, [&](const Bytes& data) { return decoder.Decode(data) == Code_Ok; });
    return bDecoded ? Resolution{decoder.pic.Size.Width, decoder.pic.Size.Height} : Resolution{};
}

} // namespace vantu::test
