#pragma once

#include "tov/h264/picture_tag.h"
#include "tov/h264/slice_header.h"
#include "tov/tov.h"

#include <bitset>

namespace vantu::codec {

// Follows one H.264 stream through its headers alone, and says of each picture whether all it depends on has arrived.
// libavcodec would make up a missing reference and smear the result, so it only sees what passes here.
class CStreamChecker
{
public:
    // Takes the units of one picture. Code_Ok: it can be decoded, and from now on counts as having been.
    tovResult Admit(std::span<const Nal> nals, const std::optional<PictureTag>& tag);

    // The picture just admitted turned out to be damaged.
    void Retract();

    // Nothing passes any more until a picture that is coded on its own.
    void LoseState() { m_bIntact = false; }

    // Of the picture just admitted.
    const SliceHeader& Header() const { return m_header; }
    bool Restarted() const { return m_bRestarted; }
    // Of the picture just refused for want of a parameter set, if that was why.
    const std::optional<ParameterSetId>& MissingSet() const { return m_missingSet; }

private:
    tovResult AdmitSlice(const SliceHeader& slice, const std::optional<PictureTag>& tag);
    bool FollowsTag(const PictureTag& tag);
    bool FollowsFrameNum(const SliceHeader& slice);

    CParameterSets m_sets;
    SliceHeader m_header;
    bool m_bIntact = false;
    bool m_bRestarted = false;
    std::optional<ParameterSetId> m_missingSet;
    bool m_bTagged = false;
    uint32_t m_ulLastReferenceFrameNum = 0;
    // The reference pictures decoded since the last restart: by picture id if they are tagged, else by frame_num.
    std::bitset<UINT16_MAX + 1> m_decoded;
};

} // namespace vantu::codec
