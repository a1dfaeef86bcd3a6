// How many FEC packets a group of source packets gets.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vantu {

// The most source packets, and the most FEC packets, in one group.
constexpr uint32_t kFecMaxGroupSize = 64;

// The loss, in thousandths, that each loss class stands for.
constexpr std::array<uint8_t, 6> kFecLossThresholds{20, 40, 80, 120, 150, 250};

constexpr int8_t kNoFecLevel = -1;

enum class FecCountTable
{
    kPacketLevel, // levels 0 (strongest) to 3, as the packets carry them
    kFixedLevel,  // the encode controller's: 0 (weakest) to 4 for base layers, 5 and 6 for upper layers
};

// The kPacketLevel level for one of 1 to 4 temporal layers, or kNoFecLevel when there is no such layer.
int8_t GetTemporalLayerFecLevel(uint8_t uLayerCount, uint8_t uTemporalId, bool bHighRate);

// The first class whose threshold is not below the loss, or the last class.
uint8_t GetFecLossClass(uint16_t usLoss);

// No sources get none, and more than 64 count as 64. A class or level beyond the table counts as its last.
uint8_t GetFecPacketCount(uint8_t uLossClass, uint8_t uLevel, FecCountTable table, uint32_t ulSourceCount);

// For each of those packets, the lowest loss class that needs it; a server may drop the rest on a better link.
std::vector<uint8_t> BuildFecClassList(uint8_t uLossClass, uint8_t uLevel, FecCountTable table, uint32_t ulSourceCount);

} // namespace vantu
