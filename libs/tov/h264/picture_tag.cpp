/*
 * Packs a picture tag into a NAL unit of fixed size and unpacks it again. Both directions share
 * one layout: picture id, reference id, chain, right padding, bottom padding and signature, from
 * the lowest bit up. A shift changed here alters the format for writer and parser alike.
 */
#include "tov/h264/picture_tag.h"

#include "tov/tov.h"

namespace vantu::codec {
namespace {

// After the header come 49 bits, lowest first, seven to a byte. Each byte has its top bit set, so none can be part of
// a start code.
constexpr int kBitsPerByte = 7;
constexpr uint8_t kMarkerBit = 0x80;

constexpr int kRefPicIdShift = 16;
constexpr int kChainShift = 32;
constexpr int kPadRightShift = 34;
constexpr int kPadBottomShift = 38;
constexpr int kSignatureShift = 42;
// The letter is below 128, so it fits the seven bits from 42 to 48 that are left.
constexpr uint64_t kSignature = 'V';
constexpr uint8_t kChainMask = 3;
constexpr uint8_t kPadMask = 0xF;

} // namespace

PictureTagNal WritePictureTag(const PictureTag& tag)
{
    // Nothing is masked here: a chain above 3 or a padding above 15 would spill into the field
    // above it.
    uint64_t bits = tag.picId | uint64_t{tag.refPicId} << kRefPicIdShift | uint64_t{tag.chain} << kChainShift |
                    uint64_t{tag.padRight} << kPadRightShift | uint64_t{tag.padBottom} << kPadBottomShift |
                    kSignature << kSignatureShift;
    PictureTagNal nal{static_cast<uint8_t>(NalType::kPictureTag)};
    for (size_t i = 1; i < nal.size(); ++i, bits >>= kBitsPerByte)
        nal[i] = kMarkerBit | static_cast<uint8_t>(bits);
    return nal;
}

std::optional<PictureTag> ParsePictureTag(Nal nal)
{
    constexpr size_t kSize = std::tuple_size_v<PictureTagNal>;
    if (TypeOf(nal) != NalType::kPictureTag || nal.size() < kSize)
        return std::nullopt;

    uint64_t bits = 0;
    // The last byte holds the highest bits, so reading starts there.
    for (size_t i = kSize - 1; i > 0; --i)
        bits = bits << kBitsPerByte | (nal[i] & ~kMarkerBit);
    const PictureTag tag{static_cast<uint16_t>(bits), static_cast<uint16_t>(bits >> kRefPicIdShift),
                         static_cast<uint8_t>(bits >> kChainShift & kChainMask),
                         static_cast<uint8_t>(bits >> kPadRightShift & kPadMask),
                         static_cast<uint8_t>(bits >> kPadBottomShift & kPadMask)};
    // Type 30 is open to any application, so the signature tells these tags from others.
    if (bits >> kSignatureShift != kSignature || tag.chain >= kTovMaxTemporalLayers)
        return std::nullopt;
    return tag;
}

} // namespace vantu::codec
