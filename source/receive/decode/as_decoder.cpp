/*
 * Runs a record through the sharing codec and describes the result as an I420 picture, which it
 * may then turn into I444. Init has to succeed first, as it hands the codec the screen buffer that
 * later checks and describes its output. The upsampled pixels live in one block that is reused
 * from picture to picture, so a returned I444 picture holds only until a later one is upsampled.
 */
#include "receive/decode/as_decoder.h"

#include <algorithm>

namespace vantu {

namespace {

// The upsampler writes the valid region alone, but the whole planes are handed on.
void ZeroOutside(const PictureView& picture, const VideoRegion& region)
{
    // Each plane is cleared by the picture's full width and height, which suits I444, where the
    // three planes are equally large. The region must lie within the picture, or the fills would
    // run past the row.
    for (size_t plane = 0; plane < picture.planes.size(); ++plane) {
        for (uint32_t y = 0; y < picture.ulHeight; ++y) {
            uint8_t* const pRow = picture.Row(plane, y);
            // The first test keeps the unsigned subtraction from wrapping. With ulY = 2 and
            // ulHeight = 4, rows 2 to 5 are kept and row 6 is cleared, since 6 - 2 >= 4.
            if (y < region.ulY || y - region.ulY >= region.ulHeight) {
                std::fill_n(pRow, picture.ulWidth, uint8_t{0});
                continue;
            }
            std::fill_n(pRow, region.ulX, uint8_t{0});
            std::fill(pRow + region.ulX + region.ulWidth, pRow + picture.ulWidth, uint8_t{0});
        }
    }
}

} // namespace

bool CASDecoder::Init(uint32_t ulVariant, bool bChromaUpsample, DecoderErrorSink sink)
{
    m_bChromaUpsample = bChromaUpsample;
    const tovCodecKind kind = WantsHardware(ulVariant) ? kTovCodecScreenHardware : kTovCodecScreen;
    return m_codec.Decoder().InitDecoder(kind, m_buffer, std::move(sink)) &&
           m_codec.Decoder().Configure({.uStreamType = kTovStreamLayered});
}

std::optional<DecodedPicture> CASDecoder::DecodeFrame(const BsRecord& record, std::span<const uint8_t> bits,
                                                      IRequestRecovering& recovery)
{
    const std::optional<CSharingCodec::Output> output = m_codec.Run(record, bits, recovery);
    if (!output)
        return std::nullopt;

    const auto& [pic, description] = *output;
    m_trace.Info("DecodeFrame, layer_id_dec, finish decoding, width = %d, height = %d, UsedLen = %zu, pic_id = %d, "
                 "tid = %d, IdrFlag = %d, Format = %d",
                 pic.Rect.Width, pic.Rect.Height, bits.size(), description.PicId, description.t_id, description.IFlag,
                 pic.Format);
    if (!m_buffer.CheckFormat(pic))
        return std::nullopt;

    std::optional<DecodedPicture> picture = m_buffer.Describe(pic, m_codec.Decoder());
    // The owner's permission is tested first, so without it the decoder is never asked for its
    // hint.
    if (picture && m_bChromaUpsample && WantsChromaUpsample())
        UpsampleChroma(*picture);
    return picture;
}

bool CASDecoder::WantsChromaUpsample()
{
    const uint32_t ulOption = m_process.GetChromaUpsampleOption();
    // The hint is fetched whatever the option, so that the trace below can show both. It decides
    // only under kTovChromaUpsampleOnHint.
    const bool bDecoderHint = GetApplyPostChromaUpsample();
    if (ulOption == kTovChromaUpsampleAlways || (ulOption == kTovChromaUpsampleOnHint && bDecoderHint))
        return true;
    m_trace.Info("DecodeFrame() Chroma upsample: bDecoderHint %d, vppOption: %d", bDecoderHint, ulOption);
    return false;
}

bool CASDecoder::GetApplyPostChromaUpsample()
{
    const std::optional<tovDecodeInfo> info = m_codec.Decoder().GetDecodeInfo("GetApplyPostChromaUpsample");
    // A decoder that gives no information counts as giving no hint.
    return info && info->bApplyChromaUpsample;
}

// A failure leaves the I420 picture as it is.
void CASDecoder::UpsampleChroma(DecodedPicture& picture)
{
    const uint32_t ulWidth = picture.format.ulWidth;
    const uint32_t ulHeight = picture.format.ulHeight;
    // I444 takes three bytes a pixel where I420 takes one and a half: 6220800 bytes against
    // 3110400 at 1920x1080.
    const auto ulSize = static_cast<uint32_t>(PictureView::ContiguousSize(ColorSpace::kI444, ulWidth, ulHeight));
    if (!m_memI444.Reallocate(ulSize)) {
        m_trace.Error("DecodeFrame() m_memI444.Reallocate failed!  wantsize = %u.", ulSize);
        return;
    }

    // Source and target are cropped by the same region, so each pixel keeps its place in the full
    // picture.
    const auto validPart = [&](ColorSpace space, const uint8_t* pPixels) {
        const VideoRegion& rgn = picture.rgnValid;
        return PictureView::Contiguous(space, pPixels, ulWidth, ulHeight)
            .Crop(rgn.ulX, rgn.ulY, rgn.ulWidth, rgn.ulHeight);
    };
    if (!m_process.ChromaUpsample_I420_2_I444(validPart(ColorSpace::kI420, picture.pixels.data()),
                                              validPart(ColorSpace::kI444, m_memI444.Data()))) {
        m_trace.Error("DecodeFrame() CVideoProcess::ChromaUpsample_I420_2_I444 failed!");
        return;
    }

    // The block may still hold an earlier picture, which would show around the valid region if it
    // were not cleared.
    ZeroOutside(PictureView::Contiguous(ColorSpace::kI444, m_memI444.Data(), ulWidth, ulHeight), picture.rgnValid);
    m_trace.Info("DecodeFrame() I420 -> I444 successed");
    // Format and pixels change together, and only after success, so the early returns above leave
    // a consistent I420 picture.
    picture.format.astype = atI444;
    picture.pixels = {m_memI444.Data(), ulSize};
}

} // namespace vantu
