#include "tov/decode/stream_checker.h"

namespace vantu::codec {

tovResult CStreamChecker::Admit(std::span<const Nal> nals, const std::optional<PictureTag>& tag)
{
    m_bRestarted = false;
    m_missingSet.reset();
    tovResult result = Code_NoPicture;
    for (const Nal nal : nals) {
        if (IsParameterSet(nal) && !m_sets.Store(nal)) {
            LoseState();
            return Code_BitstreamErr;
        }
        if (!IsSlice(nal) || (result != Code_NoPicture && result != Code_Ok))
            continue;

        SliceHeader slice;
        const SliceError error = ParseSliceHeader(nal, m_sets, slice);
        const bool bStartMissing = result == Code_NoPicture && slice.firstMacroblock != 0;
        // The order of the tests matters.
        if (error == SliceError::kUnknownParameterSet) {
            result = Code_StateLost;
            m_missingSet = m_sets.FindMissing(slice.ppsId);
        } else if (error == SliceError::kMalformed || bStartMissing) {
            result = Code_BitstreamErr;
        } else if (slice.firstMacroblock == 0) {
            result = AdmitSlice(slice, tag);
        } else if (m_bRestarted && !slice.bIntra) {
            result = Code_StateLost;
        }

        // A tagged picture that is refused as a whole harms only those that name it.
        if (result != Code_Ok && IsReference(nal) && !(tag && slice.firstMacroblock == 0))
            LoseState();
    }
    return result;
}

void CStreamChecker::Retract()
{
    if (m_header.bReference)
        LoseState();
}

tovResult CStreamChecker::AdmitSlice(const SliceHeader& slice, const std::optional<PictureTag>& tag)
{
    // Some room systems answer a loss with an intra picture that is not an IDR picture.
    if (slice.bIdr || (slice.bIntra && slice.bReference && !m_bIntact && !tag)) {
        m_bRestarted = !m_bIntact;
        m_bIntact = true;
        m_bTagged = tag.has_value();
        m_decoded.reset();
    } else if (m_bIntact && m_bTagged != tag.has_value()) {
        return Code_BitstreamErr; // The tag comes last, so it is the first thing that a cut removes.
    } else if (!m_bIntact || !(tag ? FollowsTag(*tag) : FollowsFrameNum(slice))) {
        return Code_StateLost;
    }

    m_header = slice;
    if (slice.bReference) {
        m_ulLastReferenceFrameNum = slice.bResetsFrameNum ? 0 : slice.frameNum;
        m_decoded.set(tag ? tag->picId : m_ulLastReferenceFrameNum);
    }
    return Code_Ok;
}

bool CStreamChecker::FollowsTag(const PictureTag& tag)
{
    // Forgetting the ids half a turn away keeps those of the last turn from being taken for this one's.
    constexpr int kForgottenAtOnce = 64;
    for (int i = 0; i < kForgottenAtOnce; ++i)
        m_decoded.reset(static_cast<uint16_t>(tag.picId + INT16_MAX + i));
    return m_decoded[tag.refPicId];
}

bool CStreamChecker::FollowsFrameNum(const SliceHeader& slice)
{
    if (slice.frameNum == m_ulLastReferenceFrameNum)
        return slice.bField;

    // Where the sender may leave reference pictures out on purpose, only the one that is used matters.
    bool bGap = false;
    for (uint32_t n = m_ulLastReferenceFrameNum + 1; slice.WrapFrameNum(n) != slice.frameNum; ++n) {
        m_decoded.reset(slice.WrapFrameNum(n));
        bGap = true;
    }
    if (!bGap || !slice.sps.bGapsAllowed)
        return !bGap;
    return slice.bIntra || slice.firstReference.bLongTerm || m_decoded[slice.firstReference.number];
}

} // namespace vantu::codec
