/*
 * Replaces a layer's bytes with an encrypted copy made by the host's filter, if the strategy
 * covers that layer. The filter is called twice, first to name its method and the room it needs,
 * then to write into a buffer kept here. The record is changed only after both calls have
 * succeeded and agree on the method, so a failure leaves it as it was.
 */
#include "send/common/layer_encryptor.h"

namespace vantu {
namespace {

constexpr uint32_t kClearBytes = 1;

// A call passes when it returns kOk and names a method above kEncryptionMethodNone and up to
// kEncryptionMethodLast.
bool CheckCall(const TraceSite& site, const char* szCall, KvResult result, const char* szMethod, uint8_t uMethod)
{
    if (result != kOk)
        site.Error("m_pEncryption->%s failed!  sr = 0x%x.", szCall, result);
    else if (uMethod == kEncryptionMethodNone || uMethod > kEncryptionMethodLast)
        site.Error("bs enc %s invalid, %s = %d.", szMethod, szMethod, uMethod);
    else
        return true;
    return false;
}

} // namespace

void CLayerEncryptor::Configure(uint32_t ulStrategy, IBitstreamEncryptionFilter* pEncryption)
{
    m_ulStrategy = ulStrategy;
    m_pEncryption = ulStrategy == kEncryptNothing ? nullptr : pEncryption;
    if (!m_pEncryption)
        m_memEncryption.Free();
}

KvResult CLayerEncryptor::Encrypt(const TraceSite& site, PackLayerInfo& info)
{
    if (!Covers(info.layer))
        return kOk;
    const uint8_t* pSecret = info.layer.data.data() + kClearBytes;
    // A covered layer must hold at least its first byte, or this subtraction wraps.
    const uint32_t ulSecretLen = static_cast<uint32_t>(info.layer.data.size()) - kClearBytes;

    uint8_t uMethod1 = kEncryptionMethodNone;
    uint32_t ulRoom = 0;
    KvResult result = m_pEncryption->EncryptEstimate(&uMethod1, pSecret, ulSecretLen, &ulRoom);
    if (!CheckCall(site, "EncryptEstimate", result, "method1", uMethod1))
        return kFailed;
    // UINT32_MAX is turned away first, because adding the clear byte would wrap the size to 0.
    if (ulRoom == UINT32_MAX || !m_memEncryption.Reallocate(ulRoom + kClearBytes)) {
        site.Error("m_memEncryption.Reallocate failed!  wantsize = %u.", ulRoom + kClearBytes);
        return kOutOfMemory;
    }

    uint8_t uMethod2 = kEncryptionMethodNone;
    uint32_t ulWritten = ulRoom;
    m_memEncryption.Data()[0] = info.layer.data[0];
    result = m_pEncryption->Encrypt(&uMethod2, pSecret, ulSecretLen, m_memEncryption.Data() + kClearBytes, &ulWritten);
    if (result == kOk && (ulWritten == 0 || ulWritten > ulRoom))
        result = kFailed; // that would send an empty picture, or what lies behind the buffer
    if (!CheckCall(site, "Encrypt", result, "method2", uMethod2))
        return kFailed;
    if (uMethod1 != uMethod2) {
        site.Error("bs enc method1 != method2, method1 = %d, method2 = %d.", uMethod1, uMethod2);
        return kFailed;
    }

    // With a room of 100 the buffer has 101 bytes; if the filter writes 96 of them, the record
    // covers 97.
    info.layer.data = {m_memEncryption.Data(), ulWritten + kClearBytes};
    info.uEncryptionMethod = uMethod1;
    return kOk;
}

bool CLayerEncryptor::Covers(const EncodedLayer& layer) const
{
    return m_ulStrategy == kEncryptEveryLayer || (m_ulStrategy == kEncryptBaseLayers && layer.bBase);
}

} // namespace vantu
