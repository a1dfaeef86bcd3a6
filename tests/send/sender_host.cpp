#include "send/sender_host.h"

#include "core/arithmetic.h"
#include "core/libraries/codec_wrappers.h"
#include "transport/payload/fu_a.h"
#include "transport/rtp/rtp_packet.h"

#include <cstring>
#include <deque>

namespace vantu::test {
namespace {

constexpr uint32_t kCipherGrowth = 3;

uint8_t Invert(uint8_t uByte)
{
    return static_cast<uint8_t>(~uByte);
}

class CPictureBuffers final : public tovIBufferCallBack
{
public:
    tovResult QueryBuffer(uint8_t** ppBuffer, uint32_t ulSize) override
    {
        *ppBuffer = m_buffers.emplace_back(ulSize).data();
        return Code_Ok;
    }
    tovResult AddRef(uint8_t*) override { return Code_Ok; }
    tovResult Release(uint8_t*) override { return Code_Ok; }

private:
    std::deque<Bytes> m_buffers;
};

} // namespace

Bytes CSenderHost::Decrypted(const SentLayer& layer)
{
    Bytes data = layer.data;
    if (layer.Protection().bs_enc_method != 0) {
        data.resize(data.size() - kCipherGrowth);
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
        ++layers.back().ulFecPackets;
        uLastFecPayloadType = packet.pt;
        return kOk;
    }

    std::span payload = packet.payload;
    const bool bStart = elements.video ? elements.video->b_start : elements.sharing->b_start;
    if (bStart)
        layers.push_back({elements, packet.timestamp});
    Bytes& data = layers.back().data;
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

KvResult CSenderHost::EncryptEstimate(uint8_t* puMethod, const uint8_t*, uint32_t ulLen, uint32_t* pulEstimatedLen)
{
    *puMethod = cipher.uEstimatedMethod;
    *pulEstimatedLen = ulLen + kCipherGrowth + 1;
    return cipher.estimateResult;
}

KvResult CSenderHost::Encrypt(uint8_t* puMethod, const uint8_t* pData, uint32_t ulLen, uint8_t* pOut,
                              uint32_t* pulOutLen)
{
    std::fill_n(std::transform(pData, pData + ulLen, pOut, Invert), kCipherGrowth, 0);
    *puMethod = cipher.uMethod;
    *pulOutLen = ulLen + kCipherGrowth + cipher.ulOverstatedBy;
    return cipher.encryptResult;
}

void PaintI420(uint8_t* pData, Resolution size, uint32_t nFrame)
{
    const auto hash = [](uint32_t a, uint32_t b) {
        const uint32_t ulMixed = (a * 0x9E3779B1u ^ b * 0x85EBCA77u) * 0xC2B2AE3Du;
        return (ulMixed ^ ulMixed >> 15) * 0x27D4EB2Fu;
    };
    for (uint32_t y = 0; y < size.ulHeight; ++y) {
        uint8_t* pRow = pData + size_t{y} * size.ulWidth;
        if (y % 4 != 0) {
            std::memcpy(pRow, pRow - size.ulWidth, size.ulWidth);
            continue;
        }
        for (uint32_t x = 0; x < size.ulWidth; ++x)
            pRow[x] = static_cast<uint8_t>(48 + (hash((x + 4 * nFrame) / 16, y / 16) >> 25) +
                                           (hash(x / 4 + 1000 * nFrame, y) >> 28));
    }
    std::memset(pData + size.Area(), 128, static_cast<size_t>(size.Area() / 2));
}

Resolution Decode(tovCodecKind kind, const std::vector<Bytes>& pictures)
{
    CSharedService<CTovWrapper> tov;
    tovIDecoder* pDecoder = nullptr;
    if (!tov.Rob() || tov->CreateDecoderInterface(&pDecoder, kind) != Code_Ok)
        return {};

    CPictureBuffers buffers;
    const tovCallBacks callBacks{.pBuffer = &buffers};
    tovPic picture;
    bool bDecoded = pDecoder->Init(&callBacks, kTovModeDecode) == Code_Ok;
    for (const Bytes& data : pictures) {
        const auto ulSize = static_cast<uint32_t>(data.size());
        LayerBs layer{.Type = kTovLayerBsStream, .Bs = {data.data(), ulSize, ulSize}, .NalBs = {}};
        const LayerBsArray input{&layer, 1, 1};
        picture = {};
        bDecoded = bDecoded && pDecoder->Decode(&input, &picture) == Code_Ok;
    }
    pDecoder->Uninit();
    tov->DestroyDecoderInterface(pDecoder);
    return bDecoded ? Resolution{picture.Size.Width, picture.Size.Height} : Resolution{};
}

} // namespace vantu::test
