#pragma once

#include "send/control/encoded_layer.h"
#include "send/encoder/codec_encoder.h"

namespace vantu {

// One picture of plain H.264.
struct NalLayerInfo
{
    std::vector<std::span<const uint8_t>> nals; // without start codes
    IFlag iFlag;
    uint8_t uSpatialId;
    uint8_t uAverageQp;
};

// Nothing when encoding failed; no layers when the encoder skipped the frame.
using NalLayers = std::optional<std::span<const NalLayerInfo>>;

// Encodes for room systems, which take NAL units and know no recovery but the IDR picture.
class CNalEncoder : public CCodecEncoder
{
public:
    void ForceIDRFrame();

protected:
    CNalEncoder(const char* szClass, tovCodecKind codec) : CCodecEncoder({szClass, codec, kTovLayerBsNalList}) {}

    NalLayers CollectLayers(CodecLayers codecLayers, const VideoRegion& content);

private:
    [[nodiscard]] bool AddLayer(std::span<const tovBs> units);

    std::vector<NalLayerInfo> m_layers;
};

// The camera. Plain H.264 carries no rotation, so the codec turns the picture.
class CVideoEncoder2 final : public CNalEncoder
{
public:
    CVideoEncoder2() : CNalEncoder("CVideoEncoder2", kTovCodecCamera) {}

    NalLayers EncodeFrame(const FrameView& frame);
};

// Content.
class CASEncoder2 final : public CNalEncoder
{
public:
    CASEncoder2() : CNalEncoder("CASEncoder2", kTovCodecScreen) {}

    NalLayers EncodeFrame(const ASFrame& frame);
};

} // namespace vantu
