#pragma once

#include "tov/h264/parameter_sets.h"

namespace vantu::codec {

// Which pictures a slice is predicted from, which it keeps, and how finely it is coded.
struct SliceHeader
{
    // A reference picture: a short-term one by its frame_num, or a long-term one by its slot.
    struct Reference
    {
        bool bLongTerm = false;
        uint32_t number = 0;
    };

    struct LongTermMark
    {
        uint32_t slot = 0;
        uint32_t frameNum = 0; // of the picture that goes into the slot: this one or an earlier one
    };

    Sps sps;
    uint32_t ppsId = 0;
    uint32_t firstMacroblock = 0;
    uint32_t frameNum = 0;
    uint32_t idrPicId = 0;
    int qp = 0;
    bool bIdr = false;
    bool bIntra = false;
    bool bReference = false;
    bool bField = false;
    bool bResetsFrameNum = false; // the pictures after it count as if it had frame_num 0
    Reference firstReference;     // of a predicted slice
    std::optional<LongTermMark> mark;

    uint32_t WrapFrameNum(uint32_t value) const { return value & ((1u << sps.frameNumBits) - 1); }
};

enum class SliceError
{
    kNone,
    kMalformed,
    kUnknownParameterSet,
};

SliceError ParseSliceHeader(Nal nal, const CParameterSets& sets, SliceHeader& header);

} // namespace vantu::codec
