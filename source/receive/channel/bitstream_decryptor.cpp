/*
 * Yields the clear bytes of a rebuilt picture. A lost picture gives an empty result, an
 * unencrypted one a view of the record's own bytes, and an encrypted one goes through the host's
 * filter into a buffer that is kept from picture to picture. A failure gives no value at all,
 * which callers must tell apart from the empty result.
 */
#include "receive/channel/bitstream_decryptor.h"

namespace vantu {

namespace {

// The NAL header, which packetisers have to read, is never encrypted.
constexpr uint32_t kClearPrefix = 1;

} // namespace

void CBitstreamDecryptor::SetFilter(IBitstreamEncryptionFilter* pDecryption)
{
    m_pDecryption = pDecryption;
    // This drops only the decryptor's share of the buffer: a ClearBitstream still in use holds its
    // own.
    if (!pDecryption)
        m_memDecryption.reset();
}

std::optional<ClearBitstream> CBitstreamDecryptor::Decrypt(const BsRecord& record)
{
    if (!record.IsIntegrated())
        return ClearBitstream{};
    const std::span<const uint8_t> received = record.pBitstream->Bytes();
    const uint8_t uMethod = record.bs_enc_method;
    if (uMethod == kEncryptionMethodNone)
        return ClearBitstream{received};
    if (!m_pDecryption) {
        m_site.Error("the bitstream was encrypted,but m_pDecryption is invalid! bs_enc_method = %d.", uMethod);
        return std::nullopt;
    }

    const uint8_t* pCipher = received.data() + kClearPrefix;
    const uint32_t ulCipherLen = record.Size() - kClearPrefix;
    uint32_t ulRoom = 0;
    if (const KvResult sr = m_pDecryption->DecryptEstimate(uMethod, pCipher, ulCipherLen, &ulRoom); sr != kOk) {
        m_site.Error("m_pDecryption->DecryptEstimate failed!  sr = 0x%x.", sr);
        return std::nullopt;
    }
    // For a room of 99 bytes the buffer gets 100: the clear header byte, then the decrypted rest.
    if (!Reserve(ulRoom))
        return std::nullopt;

    std::shared_ptr<const CHeapMem> pMemory = m_memDecryption;
    uint8_t* pClear = pMemory->Data();
    pClear[0] = received[0];
    uint32_t ulClearLen = ulRoom;
    const KvResult sr = m_pDecryption->Decrypt(uMethod, pCipher, ulCipherLen, pClear + kClearPrefix, &ulClearLen);
    // A length above ulRoom would make the returned span reach past the reserved buffer.
    if (sr != kOk || ulClearLen == 0 || ulClearLen > ulRoom) { // A host without a cipher leaves the length 0.
        m_site.Error("m_pDecryption->Decrypt failed!  sr = 0x%x.", sr);
        return std::nullopt;
    }
    return ClearBitstream{{pClear, kClearPrefix + ulClearLen}, std::move(pMemory)};
}

bool CBitstreamDecryptor::Reserve(uint32_t ulClearLen)
{
    if (!m_memDecryption)
        m_memDecryption = std::make_shared<CHeapMem>();
    const uint32_t ulSize = kClearPrefix + ulClearLen;
    // For a length of 4294967295 the sum wraps to 0, and the comparison refuses it before anything
    // is reallocated.
    if (ulSize > ulClearLen && m_memDecryption->Reallocate(ulSize))
        return true;
    m_site.Error("m_memDecryption.Reallocate failed!  wantsize = %u.", ulSize);
    return false;
}

} // namespace vantu
