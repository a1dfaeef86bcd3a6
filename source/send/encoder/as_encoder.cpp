#include "send/encoder/as_encoder.h"

#include "core/time/wraparound.h"

namespace vantu {
namespace {

// Whether the receiver has that I picture, or will still get it.
bool CanRelyOn(uint16_t usIPicId, const SharingRecoveryRequest& request)
{
    return IsNewerSequenceNumber(usIPicId, request.layer_id) ||
           (request.b_last_success_i_id_valid && request.last_success_i_id == usIPicId);
}

} // namespace

EncodedLayers CASEncoder::EncodeFrame(const ASFrame& frame)
{
    const CodecLayers codecLayers = StartFrame() ? Encode(frame) : std::nullopt;
    if (!codecLayers)
        return std::nullopt;

    for (uint32_t i = 0; i < codecLayers->size(); ++i) {
        const LayerBs& bs = (*codecLayers)[i];
        // The codec gave no data for this layer, so it is neither sent nor tracked.
        if (bs.Bs.UsedLen == 0)
            continue;
        // Checked before the cast to IFlag below. A bad value gives up the whole frame, not just
        // this layer.
        if (!CheckIFlag(*bs.Bs.Ext))
            return std::nullopt;
        EncodedLayer& layer = AddLayer(bs);
        layer.iFlag = static_cast<IFlag>(bs.Bs.Ext->IFlag);
        TraceObj(kTraceInfo, this,
                 "CASEncoder::EncodeFrame(), layer_id_enc, width = %d, height = %d, layer = %d, d_id = %d, IFlag = %d, "
                 "synpoint_flag = %d, t_id = %d, PicId = %u, LastValidPicId = %u, UsedLen = %d",
                 frame.rgnValid.ulWidth, frame.rgnValid.ulHeight, i, layer.uSpatialId, layer.iFlag, layer.bSyncPoint,
                 layer.uTemporalId, layer.usLayerId, layer.usRefLayerId, bs.Bs.UsedLen);
        TrackLayer(layer);
    }
    return m_layers;
}

void CASEncoder::RecoverSequence(const SharingRecoveryRequest& request)
{
    TraceObj(kTraceInfo, this,
             "CASEncoder::RecoverSequence, temporal_id=%d, current_fail_layer_id=%d, base_flag=%d, "
             "last_success_layer_id=%d, b_last_success_layer_id_valid=%d, last_success_i_id=%d, "
             "b_last_success_i_id_valid=%d",
             request.temporal_id, request.layer_id, request.b_base, request.last_success_layer_id,
             request.b_last_success_layer_id_valid, request.last_success_i_id, request.b_last_success_i_id_valid);
    // The temporal id later indexes m_basepic_info and sets the length of the m_syncpoint range,
    // so it has to be checked before anything else.
    if (request.temporal_id >= kTovMaxTemporalLayers) {
        Site("RecoverSequence")
            .Error("temporal_id >= MAX_TEMPORAL_NUM! temporal_id = %d,MAX_TEMPORAL_NUM = %d.", request.temporal_id,
                   kTovMaxTemporalLayers);
    } else if (!CanRelyOn(m_last_i_id, request)) {
        TraceObj(kTraceInfo, this,
                 "CASEncoder::RecoverSequence, force IDR as latest I unavailable: m_last_i_id=%d, current_layer_id=%d, "
                 "b_last_success_i_id_valid=%d, last_success_i_id=%d",
                 m_last_i_id, request.layer_id, request.b_last_success_i_id_valid, request.last_success_i_id);
        ForceIDRFrame(0);
    } else if (!IsAlreadyHealed(request)) {
        MergeRequest(0,
                     {true, request.b_last_success_layer_id_valid, request.last_success_layer_id, request.temporal_id});
    }
}

void CASEncoder::NewAttendeeKeyPictureRequest(uint8_t uSpatialId, uint16_t usUsedIPicId)
{
    Site("NewAttendeeKeyPictureRequest").Info("spatial_id = %d,used_i_pic_id = %d.", uSpatialId, usUsedIPicId);
    const tovNewAttendeeRequest request{uSpatialId, usUsedIPicId};
    // A failure is traced, and the encoder goes on as it was.
    (void)SetOption("NewAttendeeKeyPictureRequest", OPTION_NEW_ATTENDEE_KEY_PICTURE_REQUEST, &request);
}

void CASEncoder::TrackLayer(EncodedLayer& layer)
{
    // Updated before the distance check, so that an IDR picture is measured against itself.
    if (layer.IsIdr())
        m_last_idr_id = layer.usLayerId;
    // Updated before usRefIId is set, so that a key picture refers to itself and later pictures
    // refer to it.
    if (layer.IsKeyPicture())
        m_last_i_id = layer.usLayerId;
    layer.usRefIId = m_last_i_id;

    if (IsTooFarFromIdr(layer.usLayerId, m_last_idr_id)) {
        TraceObj(kTraceInfo, this,
                 "CASEncoder::EncodeFrame(), picid distance lastidrpicid too far,ForceIDRFrame.spatial_id = %d,"
                 "bs_ext->PicId = %u,m_last_idr_id = %u.",
                 layer.uSpatialId, layer.usLayerId, m_last_idr_id);
        // The current picture is already encoded and still goes out, so the IDR picture can only
        // follow later.
        ForceIDRFrame(layer.uSpatialId);
    }

    const RecoveryPoint point{layer.usLayerId, layer.usRefLayerId, m_last_i_id};
    if (layer.bSyncPoint) {
        // Only the newest point of each temporal layer is kept.
        m_syncpoint[layer.uTemporalId] = point;
        TraceObj(kTraceInfo, this,
                 "CASEncoder::EncodeFrame(), produced a syncpoint frame, pic_id=%d, last_valid_pic_id=%d, ref_i_id=%d",
                 point.pic_id, point.pic_ref_id, point.ref_i_id);
    }
    if (layer.bBase)
        m_basepic_info[layer.uTemporalId] = point;
}

// By a later base picture of the failed picture's own layer, or by a sync point of that layer or a lower one. Otherwise
// every viewer who lost the same picture would cost all of them another key picture.
bool CASEncoder::IsAlreadyHealed(const SharingRecoveryRequest& request) const
{
    // With b_base set a later base picture does not count, and only sync points can heal the loss.
    if (!request.b_base && IsHealedBy(m_basepic_info[request.temporal_id], request, "base", "m_basepic_info"))
        return true;
    // For temporal id 2 this looks at the sync points of layers 0, 1 and 2. Those of higher layers
    // do not help the failed one.
    return std::ranges::any_of(std::span(m_syncpoint).first(request.temporal_id + 1),
                               [&](const auto& point) { return IsHealedBy(point, request, "sync", "m_syncpoint"); });
}

bool CASEncoder::IsHealedBy(const std::optional<RecoveryPoint>& point, const SharingRecoveryRequest& request,
                            const char* szKind, const char* szMember) const
{
    // No such picture has been produced yet on this temporal layer.
    if (!point)
        return false;
    const TraceSite site = Site("RecoverSequence");
    if (!CanRelyOn(point->ref_i_id, request)) {
        site.Info("%s point is invalid: ref_i_id=%d, current_layer_id=%d,b_last_success_i_id_valid=%d, "
                  "last_success_i_id=%d",
                  szKind, point->ref_i_id, request.layer_id, request.b_last_success_i_id_valid,
                  request.last_success_i_id);
        return false;
    }
    // The last good picture is passed on only when the request marks it as valid, since the field
    // has no meaning otherwise.
    if (!point->Heals(request.layer_id, request.b_last_success_layer_id_valid
                                            ? std::optional(request.last_success_layer_id)
                                            : std::nullopt))
        return false;
    site.Info("there is already new %s point, ignore this request. %s.pic_id = %d, %s.last_valid_pic_id = %d.", szKind,
              szMember, point->pic_id, szMember, point->pic_ref_id);
    return true;
}

} // namespace vantu
