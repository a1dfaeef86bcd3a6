/*
 * Turns codec output into lists of NAL units, one record for each layer. CollectLayers rebuilds
 * m_layers for every encoded frame, and its records point into the codec's buffers instead of
 * copying them. No request is kept between frames: a wish for an IDR picture goes to the codec at
 * once.
 */
#include "send/encoder/nal_encoder.h"

namespace vantu {

void CNalEncoder::ForceIDRFrame()
{
    TraceObj(kTraceInfo, this, "%s::ForceIDRFrame()", ClassName());
    // Before a configuration is accepted the count is 0 and nothing is requested.
    for (uint32_t i = 0; i < m_spatial_layer_num; ++i)
        (void)RequestIdr("ForceIDRFrame", i); // a failure is traced, and the other layers are still asked
}

NalLayers CNalEncoder::CollectLayers(CodecLayers codecLayers, const VideoRegion& content)
{
    m_layers.clear();
    if (!codecLayers)
        return std::nullopt;

    for (const LayerBs& bs : *codecLayers) {
        // One unusable layer discards the whole picture, even if earlier layers were already
        // added.
        if (!AddLayer({bs.NalBs.Units, bs.NalBs.UsedNum}))
            return std::nullopt;
        // AddLayer has refused an empty list, so Units[0] exists here.
        TraceObj(kTraceInfo, this,
                 "%s::EncodeFrame(), nal_enc, capture_width = %d, capture_height = %d, layer = %d, %s = %d, "
                 "nal_num = %d",
                 ClassName(), content.ulWidth, content.ulHeight, static_cast<int>(m_layers.size() - 1),
                 IsScreenCodec() ? "IFlag" : "IdrFlag", bs.NalBs.Units[0].Ext->IFlag, bs.NalBs.UsedNum);
    }
    return m_layers;
}

bool CNalEncoder::AddLayer(std::span<const tovBs> units)
{
    if (units.empty()) {
        Site("EncodeFrame").Error("layerBsArray.NalBs.UsedNum = 0!");
        return false;
    }
    // The first unit's record speaks for the whole layer.
    const BsExt& ext = *units.front().Ext;
    if (!CheckIFlag(ext))
        return false;

    // Only the IDR flag of video is translated. Other values keep the codec's number, which is why
    // CheckIFlag comes first.
    const bool bVideoIdr = !IsScreenCodec() && ext.IFlag == kTovIFlagVideoIdr;
    NalLayerInfo layer{{},
                       bVideoIdr ? kIFlagIdr : static_cast<IFlag>(ext.IFlag),
                       static_cast<uint8_t>(ext.DependencyId),
                       ext.average_frame_qp};
    for (const tovBs& unit : units) {
        // An empty unit is traced but still added, as an empty span, so positions in nals match
        // the codec's. The traced rectangle is all zero when no region is known.
        if (unit.UsedLen == 0) {
            const tovRect rect = m_changedRegions.First();
            TraceObj(kTraceError, this,
                     "%s::EncodeFrame(), j = %d, UsedLen = %d, ulNalNum = %d, x = %d, y = %d, width = %d, height = %d",
                     ClassName(), static_cast<int>(layer.nals.size()), unit.UsedLen, static_cast<int>(units.size()),
                     rect.x, rect.y, rect.Width, rect.Height);
        }
        layer.nals.emplace_back(unit.Data, unit.UsedLen);
    }
    m_layers.push_back(std::move(layer));
    return true;
}

NalLayers CVideoEncoder2::EncodeFrame(const FrameView& frame)
{
    const tovRotation rotation = tovRotationFromDegrees(static_cast<int32_t>(frame.ulRotation));
    return CollectLayers(Encode(frame, rotation), frame.Content());
}

NalLayers CASEncoder2::EncodeFrame(const ASFrame& frame)
{
    return CheckConfigured() ? CollectLayers(Encode(frame), frame.rgnValid) : std::nullopt;
}

} // namespace vantu
