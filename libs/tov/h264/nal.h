// H.264 NAL units and the byte stream that carries them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vantu::codec {

using Bytes = std::span<const uint8_t>;

// A NAL unit without its start code; never empty.
using Nal = Bytes;

constexpr uint8_t kStartCode[] = {0, 0, 0, 1};
// Follows two zero bytes inside a unit wherever the next byte is no larger.
constexpr uint8_t kEmulationPrevention = 3;

enum class NalType : uint8_t
{
    kSlice = 1,
    kIdrSlice = 5,
    kSps = 7,
    kPps = 8,
    kPictureTag = 30, // left to applications by the standard, so other decoders pass over it
};

inline NalType TypeOf(Nal nal)
{
    return static_cast<NalType>(nal[0] & 0x1F);
}

inline bool IsReference(Nal nal)
{
    return (nal[0] & 0x60) != 0;
}

inline bool IsSlice(Nal nal)
{
    return TypeOf(nal) == NalType::kSlice || TypeOf(nal) == NalType::kIdrSlice;
}

inline bool IsParameterSet(Nal nal)
{
    return TypeOf(nal) == NalType::kSps || TypeOf(nal) == NalType::kPps;
}

// Appends the units of a byte stream, which may lack its first start code.
void SplitNals(Bytes stream, std::vector<Nal>& nals);

} // namespace vantu::codec
