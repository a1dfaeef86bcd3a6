#pragma once

#include "tov/h264/nal.h"

#include <array>
#include <optional>

namespace vantu::codec {

constexpr int kMaxQp = 51;
constexpr int kMacroblockSize = 16;
// The largest picture of level 5.2 (4096 x 2304), in any shape.
constexpr int kMaxMacroblocks = 36864;

constexpr int MacroblockCount(int width, int height)
{
    return ((width + kMacroblockSize - 1) / kMacroblockSize) * ((height + kMacroblockSize - 1) / kMacroblockSize);
}

// What is needed to size a picture and to read its slice headers.
struct Sps
{
    uint8_t profile = 0;
    uint8_t level = 0;
    int width = 0; // after cropping
    int height = 0;
    int frameNumBits = 0;
    int pocType = 0;
    int pocLsbBits = 0;
    bool bPocDeltasZero = false;
    bool bGapsAllowed = false;
    bool bFramesOnly = true;
    size_t croppingPosition = 0; // in bits
};

struct Pps
{
    uint8_t spsId = 0;
    uint8_t referenceCount[2] = {};
    int initialQp = 0;
    bool bCabac = false;
    bool bBottomFieldPoc = false;
    bool bWeightedP = false;
    bool bWeightedB = false;
    bool bRedundantCount = false;
};

// A copy of an SPS that names square pixels, if it names a shape that would leave nothing of a side; otherwise empty.
// libavcodec ignores such a shape, and then takes it for a change at every slice.
std::vector<uint8_t> ReplaceAbsurdAspect(Nal nal);

// A copy of an SPS of uncropped frames that shows only their top left part of the given even size; empty if malformed.
std::vector<uint8_t> CropTo(Nal nal, int width, int height);

// One parameter set of a stream: kSps or kPps, and its id.
struct ParameterSetId
{
    NalType type;
    uint32_t id;
};

// The parameter sets that a stream has sent so far.
class CParameterSets
{
public:
    static constexpr uint32_t kMaxSpsId = 31;
    static constexpr uint32_t kMaxPpsId = 255;
    static constexpr uint32_t kMaxReferenceIndex = 31;

    // Refuses a set that is malformed, or describes anything but 8-bit 4:2:0 of a bounded size.
    [[nodiscard]] bool Store(Nal nal);

    const std::optional<Sps>& GetSps(uint32_t ulId) const { return m_sps[ulId]; }
    const std::optional<Pps>& GetPps(uint32_t ulId) const { return m_pps[ulId]; }
    // The set that a slice naming this PPS needs and the stream has not sent: the PPS itself, or its SPS.
    std::optional<ParameterSetId> FindMissing(uint32_t ulPpsId) const;

private:
    [[nodiscard]] bool StoreSps(Nal nal);
    [[nodiscard]] bool StorePps(Nal nal);

    std::array<std::optional<Sps>, kMaxSpsId + 1> m_sps;
    std::array<std::optional<Pps>, kMaxPpsId + 1> m_pps;
};

} // namespace vantu::codec
