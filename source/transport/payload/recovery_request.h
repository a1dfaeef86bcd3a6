// The two blocks in which a receiver asks a sender to repair its stream. The host carries them unopened.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vantu {

constexpr uint32_t kVideoRecoveryBlockSize = 6;
constexpr uint32_t kSharingRecoveryBlockSize = 10;

// For the layered video payload. Without a valid last success it asks for an IDR picture.
struct VideoRecoveryRequest
{
    uint8_t spatial_id = 0;
    uint16_t layer_id = 0; // the picture that cannot be decoded
    uint16_t last_success_layer_id = 0;
    bool b_last_success_layer_id_valid = false;

    bool operator==(const VideoRecoveryRequest&) const = default;
};

// For sharing data. With neither last success valid it asks for an IDR picture.
struct SharingRecoveryRequest
{
    uint8_t temporal_id = 0;
    uint16_t layer_id = 0; // the picture that cannot be decoded
    bool b_base = false;
    uint16_t last_success_layer_id = 0;
    bool b_last_success_layer_id_valid = false;
    uint16_t last_success_i_id = 0; // the last key picture decoded
    bool b_last_success_i_id_valid = false;

    bool operator==(const SharingRecoveryRequest&) const = default;
};

std::array<uint8_t, kVideoRecoveryBlockSize> WriteRecoveryBlock(const VideoRecoveryRequest& request);
std::array<uint8_t, kSharingRecoveryBlockSize> WriteRecoveryBlock(const SharingRecoveryRequest& request);

// Nothing unless the block has exactly the size of its kind.
std::optional<VideoRecoveryRequest> ReadVideoRecoveryBlock(std::span<const uint8_t> block);
std::optional<SharingRecoveryRequest> ReadSharingRecoveryBlock(std::span<const uint8_t> block);

} // namespace vantu
