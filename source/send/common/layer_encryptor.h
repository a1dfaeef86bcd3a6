#pragma once

#include "core/memory/aligned_mem.h"
#include "core/trace.h"
#include "send/packet/layer_packer.h"
#include "vantu/channel.h"

namespace vantu {

// Has the host encrypt the layers that its strategy names. The first byte, a NAL header, stays in the clear.
class CLayerEncryptor
{
public:
    // A strategy other than kEncryptNothing needs a filter.
    void Configure(uint32_t ulStrategy, IBitstreamEncryptionFilter* pEncryption);

    // Points the record at the encrypted bytes, which last until the next call. Failures are traced at the site.
    [[nodiscard]] KvResult Encrypt(const TraceSite& site, PackLayerInfo& info);

private:
    bool Covers(const EncodedLayer& layer) const;

    uint32_t m_ulStrategy = kEncryptNothing;
    IBitstreamEncryptionFilter* m_pEncryption = nullptr;
    CHeapMem m_memEncryption;
};

} // namespace vantu
