#pragma once

#include "tov/encode/avc_encoder.h"

#include <bitset>

namespace vantu::codec {

// Turns the references in an encoder's slice headers into picture ids. It also stands in
// for the receivers, who never acknowledge a long-term picture: one that nobody has complained about for a second is
// taken as received.
class CReferenceTracker
{
public:
    explicit CReferenceTracker(CAvcEncoder& encoder) : m_encoder(encoder) {}

    // Takes every picture that is sent, and returns the id of its reference.
    std::optional<uint16_t> Record(const CAvcEncoder::CodedPicture& coded, uint16_t picId);

    // Makes the next picture of temporal layer 0 depend on nothing after the given one, if that is possible.
    [[nodiscard]] bool RecoverFrom(uint16_t lastGoodId);

private:
    struct ShortTerm
    {
        uint32_t frameNum = UINT32_MAX;
        uint16_t picId = 0;
    };

    struct LongTerm
    {
        SliceHeader::LongTermMark mark;
        uint16_t picId = 0;
        uint16_t markedById = 0; // a receiver has the picture in its slot only if it has decoded this one
    };

    void Restart(const SliceHeader& header);
    std::optional<uint16_t> Find(const SliceHeader::Reference& reference) const;
    void FollowMarking(const SliceHeader& header, uint16_t picId, bool bBase);

    CAvcEncoder& m_encoder;

    // Since the last IDR picture.
    uint32_t m_ulIdrPicId = 0;
    std::bitset<UINT16_MAX + 1> m_sent;
    std::array<ShortTerm, 4> m_shortTerm; // by frame_num, modulo more than one temporal period holds
    uint16_t m_uLastBaseId = 0;
    std::optional<LongTerm> m_trusted;
    std::optional<LongTerm> m_onTrial;
    int m_nPicturesOnTrial = 0;
    bool m_bVerdictGiven = false;
    bool m_bRecovering = false;
    std::optional<uint16_t> m_lastRecoveryId;
};

} // namespace vantu::codec
