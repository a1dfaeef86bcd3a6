/*
 * Holds one request slot for each spatial layer between frames. ForceIDRFrame and MergeRequest
 * fill the slots, and StartFrame passes them to the codec just before a picture is encoded.
 * StartFrame also empties m_layers, so it must come before the AddLayer calls of a frame.
 */
#include "send/encoder/stream_encoder.h"

#include "core/time/wraparound.h"

namespace vantu {
namespace {

constexpr uint16_t kMaxIdrDistance = 30000;

} // namespace

bool CStreamEncoder::RecoveryPoint::Heals(uint16_t usFailId, std::optional<uint16_t> lastSuccessId) const
{
    // The signed 16-bit difference orders ids across the wrap: 5 is ahead of 65530, by 11.
    const auto isAhead = [](uint16_t a, uint16_t b) { return static_cast<int16_t>(a - b) > 0; };
    // A picture that refers to itself needs no earlier one and helps any receiver that failed
    // before it. Otherwise its reference must not be newer than the last success: picture 120 with
    // reference 100 heals failure 110 after success 105, but not after success 95.
    return isAhead(pic_id, usFailId) &&
           (pic_id == pic_ref_id || (lastSuccessId && !isAhead(pic_ref_id, *lastSuccessId)));
}

void CStreamEncoder::ForceIDRFrame()
{
    TraceObj(kTraceInfo, this, "%s::ForceIDRFrame()", ClassName());
    // Clearing bKeyPicture turns a pending key picture request into one for an IDR picture. The
    // last success id is kept because CountRepeats compares it, even for IDR requests.
    for (Request& request : std::span(m_requests).first(m_spatial_layer_num))
        request = {.bPending = true, .usLastSuccessId = request.usLastSuccessId};
}

void CStreamEncoder::ForceIDRFrame(uint8_t uSpatialId)
{
    TraceObj(kTraceInfo, this, "%s::ForceIDRFrame(%d)", ClassName(), uSpatialId);
    if (uSpatialId >= m_spatial_layer_num) {
        Site("ForceIDRFrame")
            .Warning("spatial_id >= m_spatial_layer_num! spatial_id = %d,m_spatial_layer_num = %d.", uSpatialId,
                     m_spatial_layer_num);
        return;
    }
    Request& request = m_requests[uSpatialId];
    request = {.bPending = true, .usLastSuccessId = request.usLastSuccessId};
}

void CStreamEncoder::MergeRequest(uint8_t uSpatialId, const Request& request)
{
    const TraceSite site = Site("RecoverSequence");
    Request& pending = m_requests[uSpatialId];
    if (!pending.bPending) {
        pending = request;
    } else if (!pending.bKeyPicture) {
        site.Info("ignore, there is already have idr recover request.");
    } else if (!request.bKeyPicture) {
        site.Info("update key pic recover request. there is new idr recover request.");
        pending.bKeyPicture = false;
    } else {
        // One picture has to serve both receivers, so the lower temporal id wins: 2 and 0 give 0.
        pending.uTemporalId = std::min(pending.uTemporalId, request.uTemporalId);
        // The older success wins, as a picture predicted from 200 would not help a receiver that
        // got no further than 180.
        if (IsNewerSequenceNumber(pending.usLastSuccessId, request.usLastSuccessId)) {
            site.Info("update key pic recover request. last_success_id will be replaced from %u to %u.",
                      pending.usLastSuccessId, request.usLastSuccessId);
            pending.usLastSuccessId = request.usLastSuccessId;
        } else {
            site.Info("ignore, last_success_id current %u less or equal new %u.", pending.usLastSuccessId,
                      request.usLastSuccessId);
        }
    }
}

bool CStreamEncoder::StartFrame()
{
    m_layers.clear();
    if (!CheckConfigured())
        return false;
    // Runs over all slots, not just the configured ones, so that a request for a layer that has
    // gone is dropped and does not surface when the layer returns.
    for (uint8_t i = 0; i < kMaxSpatialLayers; ++i) {
        m_requests[i].bPending &= i < m_spatial_layer_num;
        if (m_requests[i].bPending)
            ApplyRequest(i);
    }
    return true;
}

// A request that the codec refuses stays for the next frame.
void CStreamEncoder::ApplyRequest(uint8_t uSpatialId)
{
    Request& request = m_requests[uSpatialId];
    // Called for key picture requests as well, because CDSEncoder resets its count there.
    const uint32_t ulRepeatCount = CountRepeats(uSpatialId, request);
    const tovKeyPictureRequest keyPicture{uSpatialId, request.uTemporalId, request.usLastSuccessId};
    request.bPending = !(request.bKeyPicture ? SetOption("EncodeFrame", OPTION_KEY_PICTURE_REQUEST, &keyPicture)
                                             : RequestIdr("EncodeFrame", uSpatialId, ulRepeatCount));
}

// The caller still has to set iFlag and usRefIId. The reference holds only until the next
// AddLayer, which may move the vector's elements, and the data is not copied. DependencyId must be
// a valid index into m_temporalLayerNum.
EncodedLayer& CStreamEncoder::AddLayer(const LayerBs& bs)
{
    const BsExt& ext = *bs.Bs.Ext;
    const auto uSpatialId = static_cast<uint8_t>(ext.DependencyId);
    return m_layers.emplace_back(EncodedLayer{.data = {bs.Bs.Data, bs.Bs.UsedLen},
                                              .uSpatialId = uSpatialId,
                                              .uTemporalId = static_cast<uint8_t>(ext.t_id),
                                              .uTemporalLayerNum = m_temporalLayerNum[uSpatialId],
                                              .bBase = ext.base_flag == 1,
                                              .bSyncPoint = ext.synpoint_flag == 1,
                                              .usLayerId = ext.PicId,
                                              .usRefLayerId = ext.RefPicId,
                                              .uAverageQp = ext.average_frame_qp});
}

bool CStreamEncoder::IsTooFarFromIdr(uint16_t usPicId, uint16_t usIdrId)
{
    // Unsigned 16-bit arithmetic survives the wrap: picture 10 after IDR picture 40000 is 25546
    // away and still near enough. After IDR picture 100, the first one too far is 30101.
    return static_cast<uint16_t>(usPicId - usIdrId) > kMaxIdrDistance;
}

} // namespace vantu
