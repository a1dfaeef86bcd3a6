/*
 * Takes sharing records past the helper's first check and its verdict, then through the codec, and
 * reports the outcome to the helper for later verdicts.
 */
#include "receive/decode/sharing_codec.h"

namespace vantu {

std::optional<CSharingCodec::Output> CSharingCodec::Run(const BsRecord& record, std::span<const uint8_t> bits,
                                                        IRequestRecovering& recovery)
{
    const TraceSite site{m_trace.pObject, m_trace.szClass, m_decoder.FrameOperation()};
    // A record that stops here leaves no result in the helper, whereas a refusal by verdict is
    // recorded as a failure.
    if (!m_helper.PerPerDecoding(record)) {
        site.Error("m_helper.PerPerDecoding failed!");
        return std::nullopt;
    }
    const CASDecodeHelper::Verdict verdict = m_helper.PerDecoding(record, recovery);
    if (verdict == CASDecodeHelper::Verdict::kRefuse) {
        m_helper.UpdateResult(record, false);
        return std::nullopt;
    }

    Output output;
    const tovResult tovrt = m_decoder.Run(record, bits, output.picture, output.description);
    // Of the codec's failures, this one alone asks for recovery; the others are just traced.
    if (tovrt == Code_BitstreamErr) {
        site.Error("m_pDec->%s failed(Code_BitstreamErr)!", m_decoder.CodecOperation());
        m_helper.RequestRecovering(record, recovery);
    } else if (tovrt != Code_Ok) {
        site.Error("m_pDec->%s failed! tovrt = %d.", m_decoder.CodecOperation(), tovrt);
    }
    // Under a verdict other than kDecode, a picture that the codec accepts is still returned but
    // is recorded as not decoded.
    m_helper.UpdateResult(record, tovrt == Code_Ok && verdict == CASDecodeHelper::Verdict::kDecode);
    return tovrt == Code_Ok ? std::optional(output) : std::nullopt;
}

void CSharingCodec::DumpToLog(const char* szTag)
{
    m_decoder.DumpToLog(szTag);
    m_helper.DumpToLog(szTag);
}

} // namespace vantu
