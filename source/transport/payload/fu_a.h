// Fragmentation units (FU-A of RFC 6184). A layer of camera video or of a shared screen that needs several packets is
// cut like one NAL unit: its first byte is spread over the two bytes that lead every fragment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantu {

constexpr uint8_t kNalTypeMask = 0x1F;
constexpr uint8_t kNalTypeFuA = 28;
constexpr uint8_t kFuStartBit = 0x80;
constexpr uint8_t kFuEndBit = 0x40;
constexpr size_t kFuAHeaderSize = 2; // the indicator, then the header

constexpr uint8_t BuildFuAIndicator(uint8_t uNalHeader)
{
    return static_cast<uint8_t>((uNalHeader & ~kNalTypeMask) | kNalTypeFuA);
}

constexpr uint8_t BuildFuAHeader(uint8_t uNalType, bool bStart, bool bEnd)
{
    return static_cast<uint8_t>((uNalType & kNalTypeMask) | (bStart ? kFuStartBit : 0) | (bEnd ? kFuEndBit : 0));
}

constexpr uint8_t RestoreNalHeader(uint8_t uFuIndicator, uint8_t uFuHeader)
{
    return static_cast<uint8_t>((uFuIndicator & ~kNalTypeMask) | (uFuHeader & kNalTypeMask));
}

} // namespace vantu
