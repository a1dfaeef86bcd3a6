/*
 * Keeps layered records from a codec that has lost its state until an IDR record comes. Each run
 * that reaches the codec sets the flag anew from its result, and NeedsIdr shows it to the owner.
 */
#include "receive/decode/layered_codec.h"

namespace vantu {

std::optional<tovPic> CLayeredCodec::Run(const BsRecord& record, std::span<const uint8_t> bits)
{
    if (m_bHaveDecoderErr && !record.bIDRLayer) {
        m_trace.Error("%s() m_bHaveDecoderErr = %d.", m_decoder.FrameOperation(), m_bHaveDecoderErr);
        return std::nullopt;
    }

    tovPic picture;
    BsExt description;
    const tovResult tovrt = m_decoder.Run(record, bits, picture, description);
    // Set before the result is tested, so that success and failure both update it. A failure that
    // keeps the state lets the next ordinary record through.
    m_bHaveDecoderErr = tovIsStateLost(tovrt);
    if (tovrt != Code_Ok) {
        m_trace.Error("%s() m_pDec->%s failed! tovrt = %d.", m_decoder.FrameOperation(), m_decoder.CodecOperation(),
                      tovrt);
        return std::nullopt;
    }
    return picture;
}

std::optional<tovPic> CLayeredCodec::Decode(const BsRecord& record, std::span<const uint8_t> bits)
{
    const std::optional<tovPic> picture = Run(record, bits);
    if (picture) {
        m_trace.Info("DecodeFrame, layer_id_dec, finish decoding, width = %d, height = %d, UsedLen = %zu",
                     picture->Rect.Width, picture->Rect.Height, bits.size());
    }
    return picture;
}

} // namespace vantu
