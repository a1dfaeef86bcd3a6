#include "transport/rtp/rtp_header_extension.h"

#include "transport/rtp/bit_fields.h"
#include "transport/rtp/rtp_wire.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr uint16_t kOneByteProfile = 0xBEDE;

enum ElementId : uint8_t
{
    kPrioritiesId = 1,
    kFecClassId = 2,
    kVideoLayerId = 3,
    kSharingLayerId = 4,
    kRotationId = 5,
    kLogicalSizeId = 6,
};

// Sizes without the ID byte.
constexpr size_t kVideoLayerSize = 6;
constexpr size_t kSharingLayerSize = 8;
constexpr size_t kLogicalSizeSize = 4;

constexpr uint32_t kNibbleBits = 4;
constexpr uint32_t kNibbleMask = 0x0F;
constexpr uint32_t kRotationBits = 2;

// Each layout lists its fields, first bit first, to a CBitWriter or a CBitReader.

void LayOutProtection(auto& bits, auto& protection)
{
    bits.Field(protection.b_protect, 1);
    bits.Field(protection.protect_level, 3);
    bits.Field(protection.b_fec_start, 1);
    bits.Field(protection.b_fec_end, 1);
    bits.Field(protection.bs_enc_method, 2);
}

constexpr auto kPrioritiesLayout = [](auto& bits, auto& priorities) {
    bits.Field(priorities.count, kNibbleBits);
    for (uint32_t i = 0; i < std::min(priorities.count, PriorityElement::kMaxCount); ++i)
        bits.Field(priorities.values[i], kNibbleBits);
};

constexpr auto kFecClassLayout = [](auto& bits, auto& uClass) { bits.Field(uClass, kNibbleBits); };

constexpr auto kVideoLayerLayout = [](auto& bits, auto& layer) {
    LayOutProtection(bits, layer.protection);
    bits.Field(layer.b_start, 1);
    bits.Field(layer.b_end, 1);
    bits.Field(layer.b_idr, 1);
    bits.Field(layer.b_base, 1);
    bits.Field(layer.synpoint_flag, 1);
    bits.Field(layer.spatial_id, 3);
    bits.Field(layer.layer_id, 16);
    bits.Field(layer.ref_layer_id, 16);
};

constexpr auto kSharingLayerLayout = [](auto& bits, auto& layer) {
    LayOutProtection(bits, layer.protection);
    bits.Field(layer.b_start, 1);
    bits.Field(layer.b_end, 1);
    bits.Field(layer.b_base, 1);
    bits.Field(layer.synpoint_flag, 1);
    bits.Field(layer.i_flag, 2);
    bits.Field(layer.temporal_id, 2);
    bits.Field(layer.layer_id, 16);
    bits.Field(layer.last_valid_id, 16);
    bits.Field(layer.ref_i_id, 16);
};

constexpr auto kRotationLayout = [](auto& bits, auto& uRotation) { bits.Field(uRotation, kRotationBits); };

constexpr auto kLogicalSizeLayout = [](auto& bits, auto& size) {
    bits.Field(size.width, 16);
    bits.Field(size.height, 16);
};

// Collects elements behind the room for the block's first word.
class CBlockBuilder
{
public:
    explicit CBlockBuilder(const RtpElements& elements)
    {
        Add(kPrioritiesId, elements.priorities, kPrioritiesLayout);
        Add(kFecClassId, elements.fecClass, kFecClassLayout);
        Add(kVideoLayerId, elements.video, kVideoLayerLayout);
        Add(kSharingLayerId, elements.sharing, kSharingLayerLayout);
        Add(kRotationId, elements.rotation, kRotationLayout);
        Add(kLogicalSizeId, elements.logicalSize, kLogicalSizeLayout);
    }

    uint32_t GetSize() const { return static_cast<uint32_t>(RoundUpToWords(m_size)); }

    uint32_t CopyTo(std::span<uint8_t> out)
    {
        if (!m_bInRange || GetSize() > out.size())
            return 0;
        const std::span block = std::span(m_bytes).first(GetSize());
        StoreBigEndian<uint16_t>(block.data(), kOneByteProfile);
        DeclareSize(block);
        std::ranges::copy(block, out.begin());
        return GetSize();
    }

private:
    void Add(ElementId id, const auto& element, const auto& layOut)
    {
        if (!element)
            return;
        CBitWriter bits{std::span(m_bytes).subspan(m_size + 1)};
        layOut(bits, *element);
        m_bytes[m_size] = static_cast<uint8_t>(id << kNibbleBits | (bits.GetSize() - 1));
        m_size += 1 + bits.GetSize();
        m_bInRange &= bits.IsInRange();
    }

    std::array<uint8_t, kRtpMaxExtensionSize> m_bytes{};
    size_t m_size = kRtpWordSize;
    bool m_bInRange = true;
};

// Each check takes an element's data, which is at least one byte, and makes sure that its layout can be read.
using ElementCheck = bool (*)(std::span<const uint8_t> data);

bool RtpHdrExt_CheckElement1(std::span<const uint8_t> data)
{
    const size_t count = data[0] >> kNibbleBits;
    return data.size() == count / 2 + 1;
}

bool RtpHdrExt_CheckElement3(std::span<const uint8_t> data)
{
    return data.size() == kVideoLayerSize;
}

bool RtpHdrExt_CheckElement4(std::span<const uint8_t> data)
{
    return data.size() == kSharingLayerSize;
}

bool RtpHdrExt_CheckElement6(std::span<const uint8_t> data)
{
    return data.size() >= kLogicalSizeSize;
}

// Elements of one byte need no check.
template <class TElement>
std::optional<TElement> ParseElement(std::span<const uint8_t> block, ElementId id, const auto& layOut,
                                     ElementCheck pfnCheck = nullptr)
{
    const std::span<const uint8_t> element = RtpHdrExt_FindElement(block, id);
    if (element.empty() || (pfnCheck && !pfnCheck(element.subspan(1))))
        return std::nullopt;

    CBitReader bits(element.subspan(1));
    TElement fields{};
    layOut(bits, fields);
    return fields;
}

} // namespace

uint32_t RtpHdrExt_GetSize(const RtpElements& elements)
{
    return CBlockBuilder(elements).GetSize();
}

uint32_t RtpHdrExt_Build(const RtpElements& elements, std::span<uint8_t> out)
{
    return CBlockBuilder(elements).CopyTo(out);
}

bool RtpHdrExt_Check(std::span<const uint8_t> block)
{
    return block.size() >= kRtpWordSize && block.size() == GetDeclaredSize(block) &&
           LoadBigEndian<uint16_t>(block.data()) == kOneByteProfile;
}

std::span<const uint8_t> RtpHdrExt_FindElement(std::span<const uint8_t> block, uint8_t uId)
{
    if (!RtpHdrExt_Check(block))
        return {};

    for (auto rest = block.subspan(kRtpWordSize); !rest.empty();) {
        const bool bPadding = rest[0] == 0;
        const size_t size = bPadding ? 1 : (rest[0] & kNibbleMask) + 2;
        if (size > rest.size())
            break;
        if (!bPadding && rest[0] >> kNibbleBits == uId)
            return rest.first(size);
        rest = rest.subspan(size);
    }
    return {};
}

RtpElements RtpHdrExt_Parse(std::span<const uint8_t> block)
{
    return {
        ParseElement<PriorityElement>(block, kPrioritiesId, kPrioritiesLayout, RtpHdrExt_CheckElement1),
        ParseElement<uint8_t>(block, kFecClassId, kFecClassLayout),
        ParseElement<VideoLayerElement>(block, kVideoLayerId, kVideoLayerLayout, RtpHdrExt_CheckElement3),
        ParseElement<SharingLayerElement>(block, kSharingLayerId, kSharingLayerLayout, RtpHdrExt_CheckElement4),
        ParseElement<uint8_t>(block, kRotationId, kRotationLayout),
        ParseElement<LogicalSizeElement>(block, kLogicalSizeId, kLogicalSizeLayout, RtpHdrExt_CheckElement6),
    };
}

} // namespace vantu
