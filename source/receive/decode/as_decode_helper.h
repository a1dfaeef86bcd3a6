#pragma once

#include "core/trace.h"
#include "receive/decode/picture_history.h"
#include "receive/unpack/bs_record.h"
#include "vantu/channel.h"

#include <optional>

namespace vantu {

// The decodability rules of sharing data. A picture needs the key picture of its group, the picture that it names in
// its own temporal layer, and the latest picture of every layer below. It takes no lock.
class CASDecodeHelper
{
public:
    enum class Verdict
    {
        kRefuse,
        kDecode,
        kDecodeWithoutUpdate, // a key picture that may be shown, though nothing may be predicted from it
    };

    // False for a picture that has been seen before.
    [[nodiscard]] bool PerPerDecoding(const BsRecord& record) const;
    // Asks for recovery when something is missing.
    Verdict PerDecoding(const BsRecord& record, IRequestRecovering& recovery) const;
    void UpdateResult(const BsRecord& record, bool bDecoded);

    // Asks for this picture's loss to be repaired from the last good ones.
    void RequestRecovering(const BsRecord& record, IRequestRecovering& recovery) const;

    void DumpToLog(const char* szTag) const;

private:
    static constexpr uint8_t kMaxTemporalNum = 3;

    struct TemporalLayer
    {
        CPictureHistory history;
        bool bLastDecoded = false;
        bool bLastBaseDecoded = false;
    };

    [[nodiscard]] bool CheckTemporalId(const char* szOperation, const BsRecord& record) const;
    [[nodiscard]] bool CheckIntegrated(const BsRecord& record) const;
    [[nodiscard]] bool CheckKeyPicture(const BsRecord& record) const;
    [[nodiscard]] bool CheckLowerLayers(const BsRecord& record, bool bReferenceIsBase) const;
    Verdict CheckReference(const BsRecord& record, IRequestRecovering& recovery) const;

    const TraceSite m_trace{this, "CASDecodeHelper"};
    std::array<TemporalLayer, kMaxTemporalNum> m_layers;
    std::optional<uint16_t> m_lastSuccessLayerId;
    bool m_bHasLastSuccessI = false;
    uint16_t m_uLastSuccessI = 0;
};

} // namespace vantu
