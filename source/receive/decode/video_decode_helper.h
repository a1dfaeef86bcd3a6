#pragma once

#include "core/trace.h"
#include "receive/decode/picture_history.h"
#include "receive/unpack/bs_record.h"
#include "transport/payload/recovery_request.h"

#include <optional>

namespace vantu {

// The decodability rules of layered video, where each picture names the one picture that it needs. It takes no lock.
class CVideoDecodeHelper
{
public:
    static constexpr const char* kCameraClass = "CVideoDecodeHelper";
    static constexpr const char* kSharingClass = "CASVideoDecodeHelper";

    // The class to trace as: one of the two above.
    explicit CVideoDecodeHelper(const char* szClass) : m_trace{this, szClass} {}

    // False for a picture that has been seen before.
    [[nodiscard]] bool PerCheckDecodable(const BsRecord& record) const;
    [[nodiscard]] bool CheckDecodable(const BsRecord& record) const;
    void UpdateResult(const BsRecord& record, bool bDecodable);
    // The pictures judged so far never reach the decoder: only a picture that starts afresh can be decoded next.
    void Forget();
    static bool StartsAfresh(const BsRecord& record) { return record.bIDRLayer && record.RefersToItself(); }

    // The request that would repair the stream from the last good picture.
    VideoRecoveryRequest RequestFor(const BsRecord& record) const;

    void DumpToLog(const char* szTag) const;

private:
    const TraceSite m_trace;
    CPictureHistory m_history;
    std::optional<uint16_t> m_lastSuccessLayerId;
};

} // namespace vantu
