/*
 * Reads H.264 SPS and PPS units into the few fields that sizing a picture and parsing its slices
 * take, and rewrites an SPS whose aspect ratio or cropping has to change. ReadSps is the shared
 * parser: StoreSps files its result by id, ReplaceAbsurdAspect reads on from where it stops, and
 * CropTo uses the cropping position it recorded. Both rewriters hand a bit position to Splice,
 * which rebuilds the whole unit. Many fields have variable length, so even an unwanted value must
 * be read to find the next one.
 */
#include "tov/h264/parameter_sets.h"

#include "tov/h264/bit_reader.h"
#include "tov/picture/picture.h"

#include <bit>

namespace vantu::codec {
namespace {

constexpr uint8_t kProfileBaseline = 66;
constexpr uint8_t kProfileMain = 77;
constexpr uint8_t kProfileExtended = 88;
constexpr uint32_t kChroma420 = 1;
constexpr int kMiddleQp = 26;
constexpr int kLeastCounterBits = 4;
constexpr uint32_t kMostExtraCounterBits = 12;

// A list that is present starts from a scale of 8 and adds one signed difference per entry, modulo
// 256. A scale of 0 ends the differences early: a first difference of -8 gives 0, and nothing more
// is read for that list. An absent list starts at 0 and so reads nothing.
void SkipScalingLists(CBitReader& bits)
{
    // Six 4 x 4 lists and two 8 x 8 lists are right for 4:2:0 only, which ReadSampleFormat has
    // made sure of before it calls this.
    constexpr int kListSizes[] = {16, 16, 16, 16, 16, 16, 64, 64};
    for (const int size : kListSizes) {
        uint8_t scale = bits.Flag() ? 8 : 0;
        for (int i = 0; i < size && scale != 0; ++i)
            scale += static_cast<uint8_t>(bits.Signed());
    }
}

bool ReadSampleFormat(CBitReader& bits)
{
    if (bits.Unsigned() != kChroma420 || bits.Unsigned() != 0 || bits.Unsigned() != 0) // then the two extra bit depths
        return false;
    bits.Flag(); // transform bypass
    if (bits.Flag())
        SkipScalingLists(bits);
    return true;
}

// Type 0 sends the low bits of a counter in each slice, so their number is kept. Type 1 sends
// differences unless bPocDeltasZero is set. Any other type has no further fields here.
void ReadPictureOrder(CBitReader& bits, Sps& sps)
{
    sps.pocType = bits.Unsigned(2);
    if (sps.pocType == 0) {
        sps.pocLsbBits = kLeastCounterBits + bits.Unsigned(kMostExtraCounterBits);
    } else if (sps.pocType == 1) {
        sps.bPocDeltasZero = bits.Flag();
        bits.Signed(); // offset of non-reference pictures
        bits.Signed(); // offset of bottom fields
        for (uint32_t cycle = bits.Unsigned(UINT8_MAX); cycle > 0; --cycle)
            bits.Signed();
    }
}

bool ReadSize(CBitReader& bits, Sps& sps)
{
    constexpr uint32_t kLargestSide = kMaxDimension / kMacroblockSize - 1;
    // Sizes are sent in macroblocks less one: 119 gives 16 * 120 = 1920.
    sps.width = kMacroblockSize * (bits.Unsigned(kLargestSide) + 1);
    sps.height = kMacroblockSize * (bits.Unsigned(kLargestSide) + 1);
    sps.bFramesOnly = bits.Flag();
    // Without bFramesOnly the height counts the rows of one field, so 34 rows of macroblocks make
    // 2 * 544 = 1088 lines. The doubling can exceed the limit on the value read, hence the second
    // check of the height.
    const int fields = sps.bFramesOnly ? 1 : 2;
    sps.height *= fields;
    if (sps.height > kMaxDimension || MacroblockCount(sps.width, sps.height) > kMaxMacroblocks)
        return false;

    if (!sps.bFramesOnly)
        bits.Flag(); // adaptive frame and field coding
    bits.Flag();     // direct 8 x 8 inference
    // This is the position of the cropping flag itself, before it is read, because CropTo replaces
    // that very bit.
    sps.croppingPosition = bits.Position();
    if (bits.Flag()) {
        // Margins come in pairs, left with right and top with bottom, in units of two pixels for
        // 4:2:0, and of two lines in each field. With fields, margins of 0 and 2 take 2 * 2 * 2 =
        // 8 lines, and 1088 becomes 1080.
        const auto readMargins = [&] {
            return 2 * static_cast<int>(bits.Unsigned(kMaxDimension) + bits.Unsigned(kMaxDimension));
        };
        sps.width -= readMargins();
        sps.height -= fields * readMargins();
    }
    return sps.width > 0 && sps.height > 0;
}

// Reads up to the usability information, and gives the set's id.
std::optional<uint32_t> ReadSps(CBitReader& bits, Sps& sps)
{
    sps.profile = bits.Bits(8);
    bits.Bits(8); // constraints
    sps.level = bits.Bits(8);
    const uint32_t ulId = bits.Unsigned(CParameterSets::kMaxSpsId);

    // These three profiles send no sample format, as they are 8-bit 4:2:0 by definition. For the
    // others it stands between the id and the counter sizes, and must be read there.
    const bool bPlain =
        sps.profile == kProfileBaseline || sps.profile == kProfileMain || sps.profile == kProfileExtended;
    if (!bPlain && !ReadSampleFormat(bits))
        return std::nullopt;
    sps.frameNumBits = kLeastCounterBits + bits.Unsigned(kMostExtraCounterBits);
    ReadPictureOrder(bits, sps);
    bits.Unsigned(); // number of reference frames
    sps.bGapsAllowed = bits.Flag();
    if (!ReadSize(bits, sps) || bits.Failed())
        return std::nullopt;
    return ulId;
}

using BitString = std::vector<bool>;

// Highest bit first: the value 5 in three bits appends 1, 0, 1.
void AppendBits(BitString& bits, uint32_t value, int count)
{
    while (count-- > 0)
        bits.push_back(value >> count & 1);
}

// Writes an Exp-Golomb code: value + 1 in binary, after one zero fewer than it has digits. For 4
// that is 5, or 101, whose width of 3 gives 2 * 3 - 1 = 5 bits: 00101.
void AppendUnsigned(BitString& bits, uint32_t value)
{
    AppendBits(bits, value + 1, 2 * std::bit_width(value + 1) - 1);
}

// A copy of the unit in which some bits of the payload, which must exist, have made way for others.
std::vector<uint8_t> Splice(Nal nal, size_t position, size_t count, const BitString& replacement)
{
    // Positions count payload bits from the reader's start, just as those from Position() do, so
    // they can index this vector directly.
    BitString payload;
    CBitReader reader(nal);
    for (bool bBit = reader.Flag(); !reader.Failed(); bBit = reader.Flag())
        payload.push_back(bBit);
    const auto gap = payload.erase(payload.begin() + position, payload.begin() + position + count);
    payload.insert(gap, replacement.begin(), replacement.end());
    while (!payload.empty() && !payload.back())
        payload.pop_back(); // The zeros behind the stop bit only fill its byte.

    std::vector<uint8_t> copy{nal[0]};
    for (size_t first = 0; first < payload.size(); first += 8) {
        uint8_t byte = 0;
        // The replacement may have moved the stop bit, so the last byte is filled with zeros
        // afresh.
        for (size_t i = first; i < first + 8; ++i)
            byte = byte << 1 | (i < payload.size() && payload[i]);
        // Payload bytes 0, 0, 1 go out as 0, 0, 3, 1, or they would look like a start code. The
        // header byte of an SPS is not zero, so when the last byte is zero there are at least two
        // to look at.
        if (byte <= kEmulationPrevention && copy.back() == 0 && copy.end()[-2] == 0)
            copy.push_back(kEmulationPrevention);
        copy.push_back(byte);
    }
    return copy;
}

} // namespace

std::vector<uint8_t> ReplaceAbsurdAspect(Nal nal)
{
    constexpr uint32_t kExtendedAspect = 255;
    constexpr uint32_t kSquare = 1 << 16 | 1;
    CBitReader bits(nal);
    Sps sps;
    // The two flags say that usability information and an aspect ratio follow. Only the extended
    // kind spells out its width and height.
    if (!ReadSps(bits, sps) || !bits.Flag() || !bits.Flag() || bits.Bits(8) != kExtendedAspect)
        return {};

    const size_t position = bits.Position();
    const uint32_t across = bits.Bits(16);
    const uint32_t down = bits.Bits(16);
    // A pixel shape of 1:1000 on a picture 640 wide fails, since 640 * 1 is less than 1000. A zero
    // on either side fails too.
    const bool bSound = across && down && sps.width * across >= down && sps.height * down >= across;
    if (bSound || bits.Failed())
        return {};

    BitString square;
    AppendBits(square, kSquare, 32);
    return Splice(nal, position, square.size(), square);
}

std::vector<uint8_t> CropTo(Nal nal, int width, int height)
{
    CBitReader bits(nal);
    Sps sps;
    if (!ReadSps(bits, sps))
        return {};

    // The single 0 flag gives way to a 1 and four margins: left, right, top, bottom. From 1920 x
    // 1088 to 1920 x 1080 they are 0, 0, 0 and 8 / 2 = 4. The size asked for must not exceed the
    // coded one, or a margin would be negative.
    BitString cropping{true};
    for (const int margin : {0, sps.width - width, 0, sps.height - height})
        AppendUnsigned(cropping, margin / 2);
    return Splice(nal, sps.croppingPosition, 1, cropping);
}

// The PPS comes first because only it tells which SPS is needed. The id indexes the array
// unchecked, so it must not exceed kMaxPpsId.
std::optional<ParameterSetId> CParameterSets::FindMissing(uint32_t ulPpsId) const
{
    const std::optional<Pps>& pps = m_pps[ulPpsId];
    if (!pps)
        return ParameterSetId{NalType::kPps, ulPpsId};
    if (!m_sps[pps->spsId])
        return ParameterSetId{NalType::kSps, pps->spsId};
    return std::nullopt;
}

// Whatever is not an SPS is read as a PPS, so callers must pass parameter sets only.
bool CParameterSets::Store(Nal nal)
{
    return TypeOf(nal) == NalType::kSps ? StoreSps(nal) : StorePps(nal);
}

bool CParameterSets::StoreSps(Nal nal)
{
    CBitReader bits(nal);
    Sps sps;
    const std::optional<uint32_t> id = ReadSps(bits, sps);
    // A refused set leaves the earlier one with the same id in place.
    if (id)
        m_sps[*id] = sps;
    return id.has_value();
}

bool CParameterSets::StorePps(Nal nal)
{
    CBitReader bits(nal);
    Pps pps;
    const uint32_t ulId = bits.Unsigned(kMaxPpsId);
    // The SPS need not have arrived yet; FindMissing looks for it when a slice needs it.
    pps.spsId = bits.Unsigned(kMaxSpsId);
    pps.bCabac = bits.Flag();
    pps.bBottomFieldPoc = bits.Flag();
    bits.Unsigned(0); // further slice groups, which libavcodec cannot decode
    for (uint8_t& count : pps.referenceCount)
        count = bits.Unsigned(kMaxReferenceIndex) + 1;
    pps.bWeightedP = bits.Flag();
    // Only mode 1 puts weights for B slices into their headers. In mode 2 they are derived from
    // picture distances, so there is nothing to skip.
    pps.bWeightedB = bits.Bits(2) == 1;
    pps.initialQp = kMiddleQp + bits.Signed(kMaxQp);
    bits.Signed(); // quantiser of switching slices
    bits.Signed(); // chroma quantiser offset
    bits.Bits(2);  // deblocking control, constrained intra prediction
    pps.bRedundantCount = bits.Flag();
    if (bits.Failed())
        return false;

    m_pps[ulId] = pps;
    return true;
}

} // namespace vantu::codec
