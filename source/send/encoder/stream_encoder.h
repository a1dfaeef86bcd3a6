#pragma once

#include "send/control/encoded_layer.h"
#include "send/encoder/codec_encoder.h"

namespace vantu {

// Nothing when encoding failed; no layers when the encoder skipped the frame.
using EncodedLayers = std::optional<std::span<const EncodedLayer>>;

// What the wrappers for the engine's own streams share: they give one bit stream for each layer, and keep the
// receivers' requests for key pictures until the next frame.
class CStreamEncoder : public CCodecEncoder
{
public:
    // With the next frame, on every spatial layer or on one.
    void ForceIDRFrame();
    void ForceIDRFrame(uint8_t uSpatialId);

protected:
    struct Request
    {
        bool bPending = false;
        bool bKeyPicture = false; // predicted from the last success; else an IDR picture
        uint16_t usLastSuccessId = 0;
        uint8_t uTemporalId = 0;
    };

    // A picture with which a receiver that lost an earlier one may carry on.
    struct RecoveryPoint
    {
        uint16_t pic_id;
        uint16_t pic_ref_id;
        uint16_t ref_i_id;

        // Whether it comes after the failed picture and needs nothing that the receiver lacks.
        bool Heals(uint16_t usFailId, std::optional<uint16_t> lastSuccessId) const;
    };

    CStreamEncoder(const char* szClass, tovCodecKind codec) : CCodecEncoder({szClass, codec, kTovLayerBsStream}) {}

    // Of two requests the one that asks for more wins.
    void MergeRequest(uint8_t uSpatialId, const Request& request);
    // The second word of an IDR request; called for every request that goes to the codec.
    virtual uint32_t CountRepeats(uint8_t /*uSpatialId*/, const Request&) { return 0; }

    // False when there is no configuration.
    [[nodiscard]] bool StartFrame();
    EncodedLayer& AddLayer(const LayerBs& bs);
    // Receivers compare picture ids within half their range, so an IDR picture must come before that is used up.
    static bool IsTooFarFromIdr(uint16_t usPicId, uint16_t usIdrId);

    std::vector<EncodedLayer> m_layers;

private:
    void ApplyRequest(uint8_t uSpatialId);

    std::array<Request, kMaxSpatialLayers> m_requests;
};

} // namespace vantu
