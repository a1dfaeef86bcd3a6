/*
 * Declares a stream encoder that takes whole sharing pictures and two kinds of receiver request,
 * and remembers recovery points per temporal id rather than per spatial layer.
 */
#pragma once

#include "send/encoder/stream_encoder.h"
#include "transport/payload/recovery_request.h"

namespace vantu {

// Encodes sharing data: one spatial layer, whose temporal layers reach different receivers and so are repaired apart.
class CASEncoder final : public CStreamEncoder
{
public:
    CASEncoder() : CStreamEncoder("CASEncoder", kTovCodecScreen) {}

    EncodedLayers EncodeFrame(const ASFrame& frame);

    void RecoverSequence(const SharingRecoveryRequest& request);
    void NewAttendeeKeyPictureRequest(uint8_t uSpatialId, uint16_t usUsedIPicId);

private:
    using PointByTemporalId = std::array<std::optional<RecoveryPoint>, kTovMaxTemporalLayers>;

    void TrackLayer(EncodedLayer& layer);
    bool IsAlreadyHealed(const SharingRecoveryRequest& request) const;
    bool IsHealedBy(const std::optional<RecoveryPoint>& point, const SharingRecoveryRequest& request,
                    const char* szKind, const char* szMember) const;

    uint16_t m_last_i_id = 0;
    uint16_t m_last_idr_id = 0;
    // Both arrays are indexed by temporal id and start empty, so a slot must be tested for a value
    // before its ids are compared.
    PointByTemporalId m_syncpoint;
    PointByTemporalId m_basepic_info;
};

} // namespace vantu
