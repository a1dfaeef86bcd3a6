// The engine's header-extension elements, in the one-byte form of RFC 8285. docs/wire-formats.md has the bit layouts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vantu {

// Room for a block that holds every element.
constexpr uint32_t kRtpMaxExtensionSize = 40;

// Element 1: how much the layer matters to each subscription, from 0 (most) to 15 (not needed).
struct PriorityElement
{
    static constexpr uint8_t kMaxCount = 15;

    uint8_t count = 0;
    std::array<uint8_t, kMaxCount> values{};

    bool operator==(const PriorityElement&) const = default;
};

// How a packet is protected: the first data byte of elements 3 and 4.
struct LayerProtection
{
    bool b_protect = false;    // the packet belongs to an FEC group
    uint8_t protect_level = 0; // 0..7
    bool b_fec_start = false;  // the first packet of its group
    bool b_fec_end = false;    // the last
    uint8_t bs_enc_method = 0; // the host's cipher, 0 (none) to 3

    bool operator==(const LayerProtection&) const = default;
};

// Element 3.
struct VideoLayerElement
{
    LayerProtection protection;
    bool b_start = false; // the first packet of the layer's bit stream
    bool b_end = false;   // the last
    bool b_idr = false;
    bool b_base = false;
    bool synpoint_flag = false;
    uint8_t spatial_id = 0; // 0..7
    uint16_t layer_id = 0;
    uint16_t ref_layer_id = 0;

    bool operator==(const VideoLayerElement&) const = default;
};

// Element 4.
struct SharingLayerElement
{
    LayerProtection protection;
    bool b_start = false;
    bool b_end = false;
    bool b_base = false;
    bool synpoint_flag = false;
    uint8_t i_flag = 0;      // 0 predicted, 1 key picture, 2 IDR
    uint8_t temporal_id = 0; // 0..3
    uint16_t layer_id = 0;
    uint16_t last_valid_id = 0; // the last picture that the receiver may rely on
    uint16_t ref_i_id = 0;      // the I picture that this one refers to

    bool operator==(const SharingLayerElement&) const = default;
};

// Element 6: the size of the shared screen.
struct LogicalSizeElement
{
    uint16_t width = 0;
    uint16_t height = 0;

    bool operator==(const LogicalSizeElement&) const = default;
};

// The elements of one block, in the order of their IDs (1 to 6), which is also their order on the wire.
struct RtpElements
{
    std::optional<PriorityElement> priorities{};
    std::optional<uint8_t> fecClass{}; // 0..15
    std::optional<VideoLayerElement> video{};
    std::optional<SharingLayerElement> sharing{};
    std::optional<uint8_t> rotation{}; // quarter turns, 0..3
    std::optional<LogicalSizeElement> logicalSize{};

    bool operator==(const RtpElements&) const = default;
};

// The size of the block that RtpHdrExt_Build would write.
uint32_t RtpHdrExt_GetSize(const RtpElements& elements);

// Returns the size written, or 0 when a field is out of range or the block does not fit.
uint32_t RtpHdrExt_Build(const RtpElements& elements, std::span<uint8_t> out);

// True for exactly one block in the one-byte form.
bool RtpHdrExt_Check(std::span<const uint8_t> block);

// The first element with this ID, its ID byte included. Empty when the block fails RtpHdrExt_Check, has no such
// element, or has one before it that overruns the block.
std::span<const uint8_t> RtpHdrExt_FindElement(std::span<const uint8_t> block, uint8_t uId);

// Takes any bytes, none included. An element that is malformed counts as absent.
RtpElements RtpHdrExt_Parse(std::span<const uint8_t> block);

} // namespace vantu
