#include "receive/support/scripted_stream.h"

#include "core/byte_stream.h"
#include "receive/unpack/bs_record.h"
#include "transport/packets.h"
#include "transport/payload/fu_a.h"

#include <cstring>

namespace vantu::test {

namespace {

constexpr uint8_t kNalHeader = 0x65;
constexpr tovSize kCodedSize{32, 32};

std::optional<int32_t> g_lastKind;

class CScriptedDecoder final : public tovIDecoder
{
public:
    tovResult Init(const tovCallBacks* pCallBacks, uint32_t) override
    {
        m_callbacks = *pCallBacks;
        return Code_Ok;
    }

    tovResult Uninit() override { return Code_Ok; }
    tovResult Set(uint32_t, const void*) override { return Code_Ok; }

    tovResult Get(uint32_t ulOption, void* pValue) override
    {
        if (ulOption == OPTION_QP_INFO)
            *static_cast<const uint8_t**>(pValue) = m_quantisers;
        else
            *static_cast<tovDecodeInfo*>(pValue) = {.ulInfo = 77};
        return Code_Ok;
    }

    tovResult Parse(const LayerBsArray* pInput, tovPic* pPicture) override
    {
        const tovBs& bits = pInput->Layers->Bs;
        if (bits.UsedLen < 3 || bits.Data[0] != kNalHeader)
            return Code_BitstreamErr;
        pPicture->Size = kCodedSize;
        pPicture->Rect = {0, 0, CScriptedCodec::kSize.ulWidth, CScriptedCodec::kSize.ulHeight};
        return static_cast<int16_t>(LoadBigEndian<uint16_t>(bits.Data + 1));
    }

    tovResult Decode(const LayerBsArray* pInput, tovPic* pPicture) override
    {
        if (const tovResult result = Parse(pInput, pPicture); result != Code_Ok) {
            tovErrorEvent event{"broken", sizeof("broken")};
            m_callbacks.pEvent->Notify(kTovEventError, &event);
            return result;
        }
        constexpr uint32_t kLuma = kCodedSize.Width * kCodedSize.Height;
        pPicture->Length[0] = kLuma;
        pPicture->Length[1] = pPicture->Length[2] = kLuma / 4;
        m_callbacks.pBuffer->QueryBuffer(&pPicture->Data[0], kLuma * 3 / 2);
        std::memset(pPicture->Data[0], static_cast<uint8_t>(pInput->Layers->Bs.Ext->PicId), kLuma * 3 / 2);
        return Code_Ok;
    }

private:
    tovCallBacks m_callbacks;
    uint8_t m_quantisers[4] = {};
};

ByteVector Encrypted(const ByteVector& clear, IBitstreamEncryptionFilter& cipher, uint8_t& uMethod)
{
    const auto ulLen = static_cast<uint32_t>(clear.size() - 1);
    uint32_t ulOutLen = 0;
    cipher.EncryptEstimate(&uMethod, &clear[1], ulLen, &ulOutLen);
    ByteVector bytes(1 + ulOutLen, clear[0]);
    cipher.Encrypt(&uMethod, &clear[1], ulLen, &bytes[1], &ulOutLen);
    bytes.resize(1 + ulOutLen);
    return bytes;
}

std::vector<ByteVector> Fragments(const ByteVector& bytes)
{
    if (bytes.size() <= CScriptedStream::kMaxPayload)
        return {bytes};
    std::vector<ByteVector> payloads;
    for (size_t offset = 1; offset < bytes.size(); offset += CScriptedStream::kMaxPayload) {
        const size_t end = std::min<size_t>(offset + CScriptedStream::kMaxPayload, bytes.size());
        ByteVector& payload = payloads.emplace_back(
            ByteVector{BuildFuAIndicator(bytes[0]), BuildFuAHeader(bytes[0], offset == 1, end == bytes.size())});
        payload.insert(payload.end(), bytes.data() + offset, bytes.data() + end);
    }
    return payloads;
}

} // namespace

CScriptedCodec::CScriptedCodec()
{
    (void)m_tov.Rob(); // the programs that use it have tov beside them
    m_original = *m_tov.Get();
    m_tov->CreateDecoderInterface = [](tovIDecoder** ppDecoder, int32_t nKind) -> tovResult {
        g_lastKind = nKind;
        *ppDecoder = new CScriptedDecoder;
        return Code_Ok;
    };
    m_tov->DestroyDecoderInterface = [](tovIDecoder* pDecoder) -> tovResult {
        delete static_cast<CScriptedDecoder*>(pDecoder);
        return Code_Ok;
    };
}

CScriptedCodec::~CScriptedCodec()
{
    static_cast<TovEntryPoints&>(*m_tov.Get()) = m_original;
}

std::optional<int32_t> CScriptedCodec::LastKind()
{
    return g_lastKind;
}

ByteVector ScriptedPicture::ClearBytes() const
{
    ByteVector bytes(ulSize);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256 + usId);
    bytes[0] = kNalHeader;
    StoreBigEndian<uint16_t>(&bytes[1], static_cast<uint16_t>(nResult));
    return bytes;
}

std::vector<ByteVector> CScriptedStream::Pack(const ScriptedPicture& picture)
{
    const bool bIdr = picture.usId == picture.usRefId && picture.uTemporalId == 0;
    if (bIdr)
        m_usKeyId = picture.usId;

    LayerProtection protection;
    const ByteVector clear = picture.ClearBytes();
    const std::vector<ByteVector> payloads =
        Fragments(picture.pCipher ? Encrypted(clear, *picture.pCipher, protection.bs_enc_method) : clear);

    std::vector<ByteVector> packets;
    for (const ByteVector& payload : payloads) {
        const bool bStart = &payload == &payloads.front();
        const bool bEnd = &payload == &payloads.back();
        RtpElements elements{.rotation = picture.uRotation,
                             .logicalSize = {{static_cast<uint16_t>(picture.logicalSize.ulWidth),
                                              static_cast<uint16_t>(picture.logicalSize.ulHeight)}}};
        if (m_stream == Stream::kSharingData) {
            elements.sharing = {protection,
                                bStart,
                                bEnd,
                                picture.bBase,
                                false,
                                bIdr ? kIdrPicture : kPredictedPicture,
                                picture.uTemporalId,
                                picture.usId,
                                picture.usRefId,
                                m_usKeyId};
        } else {
            elements.video = {protection,         bStart,       bEnd,           bIdr, picture.bBase, false,
                              picture.uSpatialId, picture.usId, picture.usRefId};
        }
        const uint8_t pt = m_stream == Stream::kCamera ? kVideoPayloadType : kSharingPayloadType;
        packets.push_back(BuildPacket(
            {.timestamp = ulNextTimestamp, .ssrc = kSSRC, .marker = bEnd, .pt = pt, .seq = usNextSequence++}, elements,
            payload));
    }
    ulNextTimestamp += kFrameMs * kRtpVideoTicksPerMs;
    return packets;
}

TestCursor::TestCursor(int32_t nSize, uint32_t ulId)
    : mask((nSize + 31) / 32 * 4 * nSize, 0xF0), colours(4 * nSize * nSize)
{
    std::mt19937 random(ulId);
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = i % 4 == 3 ? 0xFF : static_cast<uint8_t>(random());
    const ASCursorInfo info{3,
                            4,
                            nSize,
                            nSize,
                            4 * nSize,
                            1,
                            32,
                            mask.data(),
                            static_cast<uint32_t>(mask.size()),
                            colours.data(),
                            static_cast<uint32_t>(colours.size())};
    cursor = {ulId, info, {static_cast<uint32_t>(nSize / 2), static_cast<uint32_t>(nSize / 2)}, {100, 50}};
}

} // namespace vantu::test
