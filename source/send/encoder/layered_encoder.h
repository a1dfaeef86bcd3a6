#pragma once

#include "send/encoder/stream_encoder.h"
#include "transport/payload/recovery_request.h"

namespace vantu {

// Encodes up to five spatial layers, each a stream of its own that recovers from loss by itself.
class CLayeredEncoder : public CStreamEncoder
{
public:
    void RecoverSequence(const VideoRecoveryRequest& request);

protected:
    using CStreamEncoder::CStreamEncoder;

    EncodedLayers CollectLayers(CodecLayers codecLayers, const VideoRegion& content);

private:
    void TrackLayer(EncodedLayer& layer);

    std::array<uint16_t, kMaxSpatialLayers> m_lastIdr_id{};
    std::array<std::optional<RecoveryPoint>, kMaxSpatialLayers> m_syncpoint;
};

// Camera video. The rotation travels beside the picture, in the packets.
class CVideoEncoder final : public CLayeredEncoder
{
public:
    CVideoEncoder() : CLayeredEncoder("CVideoEncoder", kTovCodecCamera) {}

    EncodedLayers EncodeFrame(const FrameView& frame);
};

// Sharing as video.
class CASVideoEncoder final : public CLayeredEncoder
{
public:
    CASVideoEncoder() : CLayeredEncoder("CASVideoEncoder", kTovCodecScreenVideo) {}

    EncodedLayers EncodeFrame(const ASFrame& frame);
};

// Desktop sharing. A receiver that keeps asking from the same picture has not got the IDR pictures either, so the codec
// is told how often that has happened.
class CDSEncoder final : public CLayeredEncoder
{
public:
    CDSEncoder() : CLayeredEncoder("CDSEncoder", kTovCodecScreen) {}

    EncodedLayers EncodeFrame(const ASFrame& frame);

private:
    struct IdrRepeats
    {
        std::optional<uint16_t> lastSuccessId;
        uint32_t ulCount = 0;
    };

    uint32_t CountRepeats(uint8_t uSpatialId, const Request& request) override;

    std::array<IdrRepeats, kMaxSpatialLayers> m_repeats;
};

} // namespace vantu
