/*
 * Connects receivers' loss reports with the pictures of each spatial layer. Between frames,
 * RecoverSequence drops a report, or leaves a request pending. EncodeFrame first sends the pending
 * requests through StartFrame, then encodes, and CollectLayers records the result. TrackLayer
 * notes the sync points there, and RecoverSequence compares later reports with them.
 */
#include "send/encoder/layered_encoder.h"

namespace vantu {
namespace {

// A receiver says that its decoder has failed by naming a failed picture this far after its last success.
constexpr uint16_t kDecoderErrorDistance = 31000;

} // namespace

void CLayeredEncoder::RecoverSequence(const VideoRecoveryRequest& request)
{
    const auto [uSpatialId, usFailId, usLastSuccessId, bLastSuccessValid] = request;
    const TraceSite site = Site("RecoverSequence");
    TraceObj(kTraceInfo, this,
             "%s::RecoverSequence, spatial_id=%d, current_fail_layer_id=%d, last_success_layer_id=%d, "
             "b_last_success_layer_id_valid=%d",
             ClassName(), uSpatialId, usFailId, usLastSuccessId, bLastSuccessValid);
    // Must come before m_syncpoint is indexed with the receiver's value.
    if (uSpatialId >= m_spatial_layer_num) {
        site.Error("spatial_id >= m_spatial_layer_num! spatial_id = %d,m_spatial_layer_num = %d.", uSpatialId,
                   m_spatial_layer_num);
        return;
    }

    const std::optional<RecoveryPoint>& syncpoint = m_syncpoint[uSpatialId];
    // The cast keeps the distance right across the wrap of 16-bit ids: last success 40000 and
    // failed id 5464 give 31000. This is tested before Heals because the failed id is then a
    // signal and not a picture to compare with.
    if (bLastSuccessValid && static_cast<uint16_t>(usFailId - usLastSuccessId) == kDecoderErrorDistance) {
        site.Warning("encoder force IDR picture because of decoder error, spatial_id = %d, current_layer_id = %d, "
                     "last_success_layer_id = %d, b_last_success_layer_id_valid = %d",
                     uSpatialId, usFailId, usLastSuccessId, bLastSuccessValid);
        ForceIDRFrame(uSpatialId);
    } else if (syncpoint &&
               syncpoint->Heals(usFailId, bLastSuccessValid ? std::optional(usLastSuccessId) : std::nullopt)) {
        site.Info("there is already new sync point, ignore this request. m_syncpoint.pic_id = %d, "
                  "m_syncpoint.pic_ref_id = %d.",
                  syncpoint->pic_id, syncpoint->pic_ref_id);
    } else {
        // The second value becomes bKeyPicture: with a valid last success a predicted key picture
        // is enough, without one an IDR picture is requested. The temporal id stays 0.
        MergeRequest(uSpatialId, {true, bLastSuccessValid, usLastSuccessId});
    }
}

EncodedLayers CLayeredEncoder::CollectLayers(CodecLayers codecLayers, const VideoRegion& content)
{
    if (!codecLayers)
        return std::nullopt;

    // Only kTovCodecScreen reports the screen flag. CASVideoEncoder uses kTovCodecScreenVideo and
    // so is matched against the video flag.
    const int8_t iIdrFlag = IsScreenCodec() ? kTovIFlagScreenIdr : kTovIFlagVideoIdr;
    for (uint32_t i = 0; i < codecLayers->size(); ++i) {
        const LayerBs& bs = (*codecLayers)[i];
        // Layers without data are left out, so an index in m_layers can be lower than the codec's
        // index i that is traced below.
        if (bs.Bs.UsedLen == 0)
            continue;
        EncodedLayer& layer = AddLayer(bs);
        layer.iFlag = bs.Bs.Ext->IFlag == iIdrFlag ? kIFlagIdr : kIFlagPredicted;
        TraceObj(kTraceInfo, this,
                 "%s::EncodeFrame(), layer_id_enc, capture_width = %d, capture_height = %d, layer = %d, d_id = %d, "
                 "IdrFlag = %d, synpoint_flag = %d, t_id = %d, PicId = %u, RefPicId = %u, UsedLen = %d",
                 ClassName(), content.ulWidth, content.ulHeight, i, layer.uSpatialId, layer.IsIdr(), layer.bSyncPoint,
                 layer.uTemporalId, layer.usLayerId, layer.usRefLayerId, bs.Bs.UsedLen);
        TrackLayer(layer);
    }
    return m_layers;
}

void CLayeredEncoder::TrackLayer(EncodedLayer& layer)
{
    uint16_t& usLastIdrId = m_lastIdr_id[layer.uSpatialId];
    // Updated before it is used, so an IDR picture refers to itself and its distance below is 0.
    if (layer.IsIdr())
        usLastIdrId = layer.usLayerId;
    layer.usRefIId = usLastIdrId;

    if (IsTooFarFromIdr(layer.usLayerId, usLastIdrId)) {
        TraceObj(kTraceInfo, this,
                 "%s::EncodeFrame(), picid distance lastidrpicid too far,ForceIDRFrame.spatial_id = %d,"
                 "bs_ext->PicId = %u,m_lastIdr_id[bs_ext->DependencyId] = %u.",
                 ClassName(), layer.uSpatialId, layer.usLayerId, usLastIdrId);
        // Takes effect with the next frame; this layer is still delivered. The request is renewed
        // with each later picture until an IDR picture resets the distance.
        ForceIDRFrame(layer.uSpatialId);
    }
    if (layer.bSyncPoint) {
        // The newest sync point replaces the one before, so reports are checked against the latest
        // only.
        m_syncpoint[layer.uSpatialId] = {layer.usLayerId, layer.usRefLayerId, usLastIdrId};
        TraceObj(kTraceInfo, this,
                 "%s::EncodeFrame(), produced a syncpoint frame, pic_id=%d, pic_ref_id=%d, ref_i_id=%d", ClassName(),
                 layer.usLayerId, layer.usRefLayerId, usLastIdrId);
    }
}

EncodedLayers CVideoEncoder::EncodeFrame(const FrameView& frame)
{
    // StartFrame has to run first, because it hands over the requests that this very picture
    // should answer.
    return StartFrame() ? CollectLayers(Encode(frame, kTovRotate0), frame.Content()) : std::nullopt;
}

EncodedLayers CASVideoEncoder::EncodeFrame(const ASFrame& frame)
{
    return StartFrame() ? CollectLayers(Encode(frame), frame.rgnValid) : std::nullopt;
}

EncodedLayers CDSEncoder::EncodeFrame(const ASFrame& frame)
{
    if (!StartFrame() || !CollectLayers(Encode(frame), frame.rgnValid))
        return std::nullopt;
    // CollectLayers returns a read-only view, so the counts are written through m_layers. A layer
    // keeps carrying its last count until another request changes it.
    for (EncodedLayer& layer : m_layers)
        layer.ulIdrRepeatCount = m_repeats[layer.uSpatialId].ulCount;
    return m_layers;
}

// IDR requests from last success 500, 500 and 500 give 0, 1 and 2, and one from 510 starts again
// at 0. A key picture request clears the count but keeps the id, so a following IDR request from
// 500 gives 1. The empty optional keeps a first request with id 0 from counting as a repeat.
uint32_t CDSEncoder::CountRepeats(uint8_t uSpatialId, const Request& request)
{
    IdrRepeats& repeats = m_repeats[uSpatialId];
    if (request.bKeyPicture)
        repeats.ulCount = 0;
    else if (repeats.lastSuccessId == request.usLastSuccessId)
        ++repeats.ulCount;
    else
        repeats = {request.usLastSuccessId, 0};
    return repeats.ulCount;
}

} // namespace vantu
