/*
 * Converts recovery requests to and from blocks of fixed size, with 16-bit ids sent high byte
 * first and flags as one byte each. Writers and readers share no table of offsets, so a change to
 * the order of fields has to be made in both.
 */
#include "transport/payload/recovery_request.h"

namespace vantu {

namespace {

constexpr uint8_t High(uint16_t uValue)
{
    // 0x1234 gives 0x12 here and 0x34 from Low.
    return static_cast<uint8_t>(uValue >> 8);
}

constexpr uint8_t Low(uint16_t uValue)
{
    return static_cast<uint8_t>(uValue);
}

constexpr uint16_t Join(uint8_t uHigh, uint8_t uLow)
{
    // The high byte is promoted to int before the shift, so no bits are lost: 0x12 and 0x34 make
    // 0x1234.
    return static_cast<uint16_t>(uHigh << 8 | uLow);
}

} // namespace

std::array<uint8_t, kVideoRecoveryBlockSize> WriteRecoveryBlock(const VideoRecoveryRequest& request)
{
    // The flag goes out as 0 or 1. The id before it is written even when the flag is false, which
    // keeps every offset fixed.
    return {request.spatial_id,
            High(request.layer_id),
            Low(request.layer_id),
            High(request.last_success_layer_id),
            Low(request.last_success_layer_id),
            request.b_last_success_layer_id_valid};
}

std::array<uint8_t, kSharingRecoveryBlockSize> WriteRecoveryBlock(const SharingRecoveryRequest& request)
{
    return {request.temporal_id,
            High(request.layer_id),
            Low(request.layer_id),
            request.b_base,
            High(request.last_success_layer_id),
            Low(request.last_success_layer_id),
            request.b_last_success_layer_id_valid,
            High(request.last_success_i_id),
            Low(request.last_success_i_id),
            request.b_last_success_i_id_valid};
}

std::optional<VideoRecoveryRequest> ReadVideoRecoveryBlock(std::span<const uint8_t> block)
{
    // The exact size is what makes the fixed indexes below valid.
    if (block.size() != kVideoRecoveryBlockSize)
        return std::nullopt;
    // Any flag byte other than 0 reads as true, so a 2 would be written back as 1.
    return VideoRecoveryRequest{.spatial_id = block[0],
                                .layer_id = Join(block[1], block[2]),
                                .last_success_layer_id = Join(block[3], block[4]),
                                .b_last_success_layer_id_valid = block[5] != 0};
}

std::optional<SharingRecoveryRequest> ReadSharingRecoveryBlock(std::span<const uint8_t> block)
{
    if (block.size() != kSharingRecoveryBlockSize)
        return std::nullopt;
    // The base flag at byte 3 moves the later ids one byte further than in the video block.
    return SharingRecoveryRequest{.temporal_id = block[0],
                                  .layer_id = Join(block[1], block[2]),
                                  .b_base = block[3] != 0,
                                  .last_success_layer_id = Join(block[4], block[5]),
                                  .b_last_success_layer_id_valid = block[6] != 0,
                                  .last_success_i_id = Join(block[7], block[8]),
                                  .b_last_success_i_id_valid = block[9] != 0};
}

} // namespace vantu
