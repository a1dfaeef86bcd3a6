/*
 * Parses a slice header from its start to the quantiser, as far as choosing references and
 * spotting lost pictures requires. ParseSliceHeader looks up the parameter sets named by the
 * slice, since these decide which fields exist and how wide they are. Its helpers then consume the
 * optional parts strictly in stream order, and each keeps at most a few values. A helper that read
 * one field too many or too few would spoil everything after it, including the quantiser.
 */
#include "tov/h264/slice_header.h"

#include "tov/h264/bit_reader.h"

namespace vantu::codec {
namespace {

enum SliceType : uint32_t
{
    kSliceP,
    kSliceB,
    kSliceI,
    kSliceSp,
    kSliceSi,
    kSliceTypeCount,
};

enum ListOperation : uint32_t
{
    kEarlierShortTerm,
    kLaterShortTerm,
    kLongTerm,
    kEndOfList,
};

enum MarkingOperation : uint32_t
{
    kEndOfMarking,
    kDropShortTerm,
    kDropLongTerm,
    kShortToLongTerm,
    kLimitLongTerm,
    kDropAll,
    kCurrentToLongTerm,
};

// The second difference, for the bottom field, exists only when a whole frame is coded.
void SkipPictureOrder(CBitReader& bits, const SliceHeader& header, const Pps& pps)
{
    const Sps& sps = header.sps;
    if (sps.pocType == 0)
        bits.Bits(sps.pocLsbBits);
    else if (sps.pocType == 1 && !sps.bPocDeltasZero)
        bits.Signed();
    else
        return;
    if (pps.bBottomFieldPoc && !header.bField)
        bits.Signed();
}

// Returns the picture that heads the list.
SliceHeader::Reference ReadListModification(CBitReader& bits, const SliceHeader& header)
{
    std::optional<SliceHeader::Reference> first;
    for (bool bMore = bits.Flag(); bMore && !bits.Failed();) {
        const uint32_t operation = bits.Unsigned(kEndOfList);
        bMore = operation != kEndOfList;
        const uint32_t value = bMore ? bits.Unsigned() : 0;
        // Only the first command decides the head of the list; the others are read just to get
        // past them.
        if (first || !bMore)
            continue;
        // Differences are sent less one and wrap around. With four bits of frame_num, a current 2
        // and a value of 3 for an earlier picture give 2 - 3 - 1 = -2, which wraps to 14.
        const uint32_t frameNum =
            operation == kLaterShortTerm ? header.frameNum + value + 1 : header.frameNum - value - 1;
        first = {operation == kLongTerm, operation == kLongTerm ? value : header.WrapFrameNum(frameNum)};
    }
    // Without a command, the picture just before this one in frame_num is taken; before 0 comes 15
    // if there are four bits.
    return first.value_or(SliceHeader::Reference{false, header.WrapFrameNum(header.frameNum - 1)});
}

void SkipWeights(CBitReader& bits, uint32_t ulReferences)
{
    bits.Unsigned(); // the luma and chroma denominators
    bits.Unsigned();
    for (uint32_t i = 0; i < ulReferences; ++i) {
        // Each reference has a flag for luma with a weight and an offset, then a flag for chroma
        // with a pair for each of two planes: 2 or 4 values.
        for (const int planes : {1, 2}) {
            for (int values = bits.Flag() ? 2 * planes : 0; values > 0; --values)
                bits.Signed();
        }
    }
}

void ReadPrediction(CBitReader& bits, SliceHeader& header, const Pps& pps, bool bBidirectional)
{
    if (bBidirectional)
        bits.Flag(); // spatial direct mode

    const bool bOwnCounts = bits.Flag();
    // The sum over both lists is enough, because the weights of the second list follow those of
    // the first in the same form.
    uint32_t ulReferences = 0;
    for (int list = 0; list < (bBidirectional ? 2 : 1); ++list)
        ulReferences += bOwnCounts ? bits.Unsigned(CParameterSets::kMaxReferenceIndex) + 1 : pps.referenceCount[list];

    header.firstReference = ReadListModification(bits, header);
    // The second list is read only to move past it.
    if (bBidirectional)
        ReadListModification(bits, header);
    if (bBidirectional ? pps.bWeightedB : pps.bWeightedP)
        SkipWeights(bits, ulReferences);
}

void ReadMarking(CBitReader& bits, SliceHeader& header)
{
    if (header.bIdr) {
        bits.Flag(); // no output of prior pictures
        // An IDR picture kept as a long-term reference goes into slot 0.
        if (bits.Flag())
            header.mark = {0, header.frameNum};
        return;
    }
    for (bool bMore = bits.Flag(); bMore;) {
        switch (bits.Unsigned(kCurrentToLongTerm)) {
        case kEndOfMarking: bMore = false; break;
        case kDropAll: header.bResetsFrameNum = true; break;
        case kCurrentToLongTerm: header.mark = {bits.Unsigned(), header.frameNum}; break;
        case kShortToLongTerm: {
            // The difference precedes the slot in the stream, so it is read in a statement of its
            // own. It is sent less one: 0 at frame_num 5 names picture 4.
            const uint32_t frameNum = header.WrapFrameNum(header.frameNum - bits.Unsigned() - 1);
            header.mark = {bits.Unsigned(), frameNum};
            break;
        }
        // The remaining operations drop pictures or limit the slots, and each has one operand to
        // skip.
        default: bits.Unsigned(); break;
        }
    }
}

} // namespace

SliceError ParseSliceHeader(Nal nal, const CParameterSets& sets, SliceHeader& header)
{
    CBitReader bits(nal);
    header = {};
    header.bIdr = TypeOf(nal) == NalType::kIdrSlice;
    header.bReference = IsReference(nal);
    header.firstMacroblock = bits.Unsigned(kMaxMacroblocks);
    const uint32_t type = bits.Unsigned(2 * kSliceTypeCount - 1) % kSliceTypeCount;
    header.bIntra = type == kSliceI || type == kSliceSi;

    header.ppsId = bits.Unsigned(CParameterSets::kMaxPpsId);
    const std::optional<Pps>& pps = sets.GetPps(header.ppsId);
    // This comes before the lookup, so that a damaged id is not reported as a missing parameter
    // set.
    if (bits.Failed() || (header.bIdr && !header.bIntra))
        return SliceError::kMalformed;
    if (sets.FindMissing(header.ppsId))
        return SliceError::kUnknownParameterSet;
    // The copy must be in place before ReadPrediction and ReadMarking, whose WrapFrameNum uses its
    // frameNumBits.
    header.sps = *sets.GetSps(pps->spsId);

    header.frameNum = bits.Bits(header.sps.frameNumBits);
    header.bField = !header.sps.bFramesOnly && bits.Flag();
    if (header.bField)
        bits.Flag(); // which field
    if (header.bIdr)
        header.idrPicId = bits.Unsigned();
    SkipPictureOrder(bits, header, *pps);
    if (pps->bRedundantCount)
        bits.Unsigned();
    if (!header.bIntra)
        ReadPrediction(bits, header, *pps, type == kSliceB);
    if (header.bReference)
        ReadMarking(bits, header);
    if (pps->bCabac && !header.bIntra)
        bits.Unsigned(); // initial CABAC tables
    header.qp = pps->initialQp + bits.Signed(kMaxQp);
    return bits.Failed() ? SliceError::kMalformed : SliceError::kNone;
}

} // namespace vantu::codec
