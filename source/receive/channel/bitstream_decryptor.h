#pragma once

#include "core/trace.h"
#include "receive/unpack/bs_record.h"
#include "vantu/channel.h"

#include <memory>
#include <optional>

namespace vantu {

// A picture's bit stream in the clear; empty for a lost picture. It lasts as long as its record, or until the next
// picture is decrypted, even if the host takes its filter away meanwhile.
struct ClearBitstream
{
    std::span<const uint8_t> bytes;
    std::shared_ptr<const CHeapMem> pMemory;
};

// Has the host decrypt a channel's pictures. It traces on the channel's behalf, which serialises all calls.
class CBitstreamDecryptor
{
public:
    explicit CBitstreamDecryptor(const TraceSite& channel) : m_site{channel.pObject, channel.szClass, "ProcessBsData"}
    {}

    void SetFilter(IBitstreamEncryptionFilter* pDecryption);

    std::optional<ClearBitstream> Decrypt(const BsRecord& record);

private:
    [[nodiscard]] bool Reserve(uint32_t ulClearLen);

    const TraceSite m_site;
    IBitstreamEncryptionFilter* m_pDecryption = nullptr;
    std::shared_ptr<CHeapMem> m_memDecryption;
};

} // namespace vantu
