/*
 * Maps the frame_num and long-term references in sent slice headers back to picture ids, and uses
 * that history to decide whether a loss can be healed without an IDR picture. Record must see the
 * sent pictures in coding order, since each one updates the tables that later lookups and
 * RecoverFrom rely on. A new long-term mark starts on trial and becomes trusted later; only a
 * trusted one serves for recovery.
 */
#include "tov/encode/reference_tracker.h"

#include <utility>

namespace vantu::codec {
namespace {

// Longer than any round trip that a call survives.
constexpr float kTrialSeconds = 1;

bool IsAfter(uint16_t id, uint16_t other)
{
    // The difference wraps at 16 bits, so id 2 comes after 65535: the cast gives 3.
    return static_cast<int16_t>(id - other) > 0;
}

} // namespace

std::optional<uint16_t> CReferenceTracker::Record(const CAvcEncoder::CodedPicture& coded, uint16_t picId)
{
    const SliceHeader& header = coded.header;
    if (header.bIdr)
        Restart(header);
    // Looked up before this picture is stored, because frame_num 4 would overwrite frame_num 0 in
    // the same slot. An IDR picture names itself.
    const std::optional<uint16_t> referenceId = header.bIdr ? picId : Find(header.firstReference);

    m_sent.set(picId);
    if (header.bReference)
        m_shortTerm[header.frameNum % m_shortTerm.size()] = {header.frameNum, picId};
    const bool bBase = coded.temporalId == 0;
    if (bBase) {
        m_uLastBaseId = picId;
        if (std::exchange(m_bRecovering, false))
            m_lastRecoveryId = picId;
    }
    FollowMarking(header, picId, bBase);
    return referenceId;
}

bool CReferenceTracker::RecoverFrom(uint16_t lastGoodId)
{
    // The id may be another spatial layer's, or from before the last IDR picture.
    if (!m_trusted || !m_sent[lastGoodId])
        return false;
    // No base picture has followed the last good one, so the next needs no special reference.
    if (!IsAfter(m_uLastBaseId, lastGoodId))
        return true;

    // Someone whom the last recovery did not help may lack the long-term picture.
    const bool bTriedInVain = m_lastRecoveryId && IsAfter(*m_lastRecoveryId, lastGoodId);
    // With a mark made by picture 40 and 38 as the last good one, the receiver may never have seen
    // the mark.
    if (bTriedInVain || IsAfter(m_trusted->markedById, lastGoodId))
        return false;

    // The recovery also serves receivers whose complaints we never see, and they may have missed the newer mark.
    if (m_onTrial)
        m_encoder.JudgeLongTermMark(m_ulIdrPicId, m_onTrial->mark.frameNum, false);
    m_onTrial.reset();
    m_encoder.PredictFromLongTerm(m_ulIdrPicId);
    m_bRecovering = true;
    return true;
}

void CReferenceTracker::Restart(const SliceHeader& header)
{
    m_ulIdrPicId = header.idrPicId;
    m_sent.reset();
    m_shortTerm = {};
    m_trusted.reset();
    m_onTrial.reset();
    m_bRecovering = false;
    m_lastRecoveryId.reset();
}

std::optional<uint16_t> CReferenceTracker::Find(const SliceHeader::Reference& reference) const
{
    if (!reference.bLongTerm) {
        const ShortTerm& picture = m_shortTerm[reference.number % m_shortTerm.size()];
        // A slot may since have been reused, as 6 and 10 share slot 2, so the number must match
        // too.
        return picture.frameNum == reference.number ? std::optional(picture.picId) : std::nullopt;
    }
    for (const std::optional<LongTerm>& picture : {m_onTrial, m_trusted}) {
        if (picture && picture->mark.slot == reference.number)
            return picture->picId;
    }
    return std::nullopt;
}

void CReferenceTracker::FollowMarking(const SliceHeader& header, uint16_t picId, bool bBase)
{
    if (header.mark) {
        // An IDR picture's own mark skips the trial, as nothing after it decodes without it.
        const std::optional<uint16_t> markedId = Find({false, header.mark->frameNum});
        (header.bIdr ? m_trusted : m_onTrial) = LongTerm{*header.mark, markedId.value_or(picId), picId};
        m_nPicturesOnTrial = 0;
        m_bVerdictGiven = false;
    } else if (m_onTrial && m_bVerdictGiven) {
        if (bBase)
            m_trusted = std::exchange(m_onTrial, std::nullopt);
    } else if (m_onTrial && ++m_nPicturesOnTrial >= kTrialSeconds * m_encoder.GetSettings().frameRate) {
        // At 30 frames a second this is the 30th picture after the marking one. The mark replaces
        // the trusted one only at a later base picture.
        m_encoder.JudgeLongTermMark(m_ulIdrPicId, m_onTrial->mark.frameNum, true);
        m_bVerdictGiven = true;
    }
}

} // namespace vantu::codec
