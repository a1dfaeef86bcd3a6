/*
 * Judges whether each picture of the stream can be decoded, from a record of how earlier pictures
 * of its temporal layers fared. PerPerDecoding weeds out repeats and PerDecoding gives the
 * verdict; both only read the state. UpdateResult alone changes it, so a picture's outcome has to
 * be reported there before the next one is judged, or that one is measured against stale results.
 * When something is missing, the recovery request carries the last good picture and the last good
 * key picture.
 */
#include "receive/decode/as_decode_helper.h"

namespace vantu {

namespace {

bool IsKeyOrIdr(const BsRecord& record)
{
    return record.i_flag == kKeyPicture || record.i_flag == kIdrPicture;
}

// A key picture that names itself as its reference needs nothing earlier from its own temporal
// layer.
bool RestartsItsLayer(const BsRecord& record)
{
    return record.i_flag == kKeyPicture && record.RefersToItself();
}

} // namespace

bool CASDecodeHelper::PerPerDecoding(const BsRecord& record) const
{
    // An IDR picture, or a self-referring key picture of temporal layer 0, passes even if its id
    // is in the history, which UpdateResult will clear for it. A temporal_id out of range passes
    // too, so that PerDecoding can refuse and trace it; that test must stand before m_layers is
    // indexed.
    return record.i_flag == kIdrPicture || (RestartsItsLayer(record) && record.temporal_id == 0) ||
           record.temporal_id >= kMaxTemporalNum || !m_layers[record.temporal_id].history.Find(record.layer_id).bSeen;
}

CASDecodeHelper::Verdict CASDecodeHelper::PerDecoding(const BsRecord& record, IRequestRecovering& recovery) const
{
    // This comes first because CheckReference indexes m_layers by temporal_id. It is the one
    // refusal that asks for no recovery.
    if (!CheckTemporalId("PerDecoding", record))
        return Verdict::kRefuse;
    if (!CheckIntegrated(record) || !CheckKeyPicture(record)) {
        RequestRecovering(record, recovery);
        return Verdict::kRefuse;
    }
    return CheckReference(record, recovery);
}

void CASDecodeHelper::UpdateResult(const BsRecord& record, bool bDecoded)
{
    if (!CheckTemporalId("UpdateResult", record))
        return;

    TemporalLayer& layer = m_layers[record.temporal_id];
    // Clearing comes before Add, so that the restarting picture is the first entry of the new
    // history. Only histories are emptied: the last-decoded flags of the other layers stand until
    // their own next picture.
    if (record.i_flag == kIdrPicture) {
        for (TemporalLayer& each : m_layers)
            each.history.Clear();
    } else if (RestartsItsLayer(record)) {
        layer.history.Clear();
    }

    layer.history.Add(record.layer_id, bDecoded, record.bBaseLayer);
    layer.bLastDecoded = bDecoded;
    // If a base picture decodes and a later non-base one of the same layer fails, bLastDecoded is
    // false but bLastBaseDecoded stays true, so base pictures in the layers above can still go on.
    if (record.bBaseLayer)
        layer.bLastBaseDecoded = bDecoded;
    if (!bDecoded)
        return;

    m_lastSuccessLayerId = record.layer_id;
    // Only a key picture of temporal layer 0 becomes the one that predicted pictures must name in
    // ref_i_id.
    if (IsKeyOrIdr(record) && record.temporal_id == 0) {
        m_bHasLastSuccessI = true;
        m_uLastSuccessI = record.layer_id;
    }
}

void CASDecodeHelper::RequestRecovering(const BsRecord& record, IRequestRecovering& recovery) const
{
    // The ids are 0 until a picture has succeeded; the flags beside them tell that from a real id
    // 0.
    recovery.RequestRecovering(record.bBaseLayer, record.spatial_id, record.temporal_id, record.layer_id,
                               m_lastSuccessLayerId.value_or(0), m_lastSuccessLayerId.has_value(), m_uLastSuccessI,
                               m_bHasLastSuccessI);
}

void CASDecodeHelper::DumpToLog(const char* szTag) const
{
    m_trace.Info("DumpToLog() [%s]", szTag);
}

bool CASDecodeHelper::CheckTemporalId(const char* szOperation, const BsRecord& record) const
{
    if (record.temporal_id < kMaxTemporalNum)
        return true;
    m_trace.Error("%s() temporal_id >= MAX_TEMPORAL_NUM! temporal_id = %d,MAX_TEMPORAL_NUM = %d.", szOperation,
                  record.temporal_id, kMaxTemporalNum);
    return false;
}

bool CASDecodeHelper::CheckIntegrated(const BsRecord& record) const
{
    if (record.IsIntegrated())
        return true;
    m_trace.Warning(
        "PerDecoding(), layer_id_dec, layer_id=%6d, FRAME can not be decoded, bIntegrated = false, i_flag = "
        "%d, base = %d, last_valid_pic_id=%6d, spatial_id = %d, temporal_id = %d.",
        record.layer_id, record.i_flag, record.bBaseLayer, record.ref_layer_id, record.spatial_id, record.temporal_id);
    return false;
}

bool CASDecodeHelper::CheckKeyPicture(const BsRecord& record) const
{
    // With 40 as the last good key picture, a predicted picture whose ref_i_id is 39 is refused.
    // Before any key picture has decoded, all predicted ones are, even with a ref_i_id of 0.
    if (record.i_flag != kPredictedPicture || (m_bHasLastSuccessI && record.ref_i_id == m_uLastSuccessI))
        return true;
    m_trace.Warning(
        "PerDecoding(), layer_id_dec, layer_id=%6d, FRAME can not be decoded, bs and decoder ref i mismatch, "
        "i_flag = %d, base = %d, last_valid_pic_id = %6d, spatial_id = %d, temporal_id = %d, ref_i_id = %d, "
        "m_bHasLastSuccessI = %d, m_uLastSuccessI = %d.",
        record.layer_id, record.i_flag, record.bBaseLayer, record.ref_layer_id, record.spatial_id, record.temporal_id,
        record.ref_i_id, m_bHasLastSuccessI, m_uLastSuccessI);
    return false;
}

// A base picture needs only the base pictures below it.
bool CASDecodeHelper::CheckLowerLayers(const BsRecord& record, bool bReferenceIsBase) const
{
    // Temporal layer 0 has nothing below it and passes; a picture of layer 2 needs both 0 and 1.
    for (uint8_t uLower = 0; uLower < record.temporal_id; ++uLower) {
        if (record.bBaseLayer ? m_layers[uLower].bLastBaseDecoded : m_layers[uLower].bLastDecoded)
            continue;
        m_trace.Warning("PerDecoding(), layer_id_dec, layer_id=%6d, temporal(%d) undecodable, i_flag = %d, base = %d, "
                        "last_valid_pic_id = %6d, spatial_id = %d, temporal_id = %d, b_last_valid_pic_id_is_base = %d.",
                        record.layer_id, uLower, record.i_flag, record.bBaseLayer, record.ref_layer_id,
                        record.spatial_id, record.temporal_id, bReferenceIsBase);
        return false;
    }
    return true;
}

CASDecodeHelper::Verdict CASDecodeHelper::CheckReference(const BsRecord& record, IRequestRecovering& recovery) const
{
    // A self-referring picture gets a made-up good entry, which leaves the decision to the layers
    // below. Any other reference is sought in the picture's own temporal layer alone.
    const CPictureHistory::Entry reference =
        record.RefersToItself() ? CPictureHistory::Entry{.bSeen = true, .bDecoded = true, .bBase = true}
                                : m_layers[record.temporal_id].history.Find(record.ref_layer_id);
    if (reference.bDecoded && CheckLowerLayers(record, reference.bBase))
        return Verdict::kDecode;

    if (!IsKeyOrIdr(record)) {
        m_trace.Warning("PerDecoding(), layer_id_dec, layer_id=%6d, FRAME can not be decoded, bRefLayerDecodable = "
                        "false, i_flag = %d, base = %d, last_valid_pic_id = %6d, spatial_id = %d, temporal_id = %d.",
                        record.layer_id, record.i_flag, record.bBaseLayer, record.ref_layer_id, record.spatial_id,
                        record.temporal_id);
        RequestRecovering(record, recovery);
        return Verdict::kRefuse;
    }

    m_trace.Warning("PerDecoding(), layer_id_dec, layer_id=%6d, idr FRAME lost last valid pic, bRefLayerDecodable = "
                    "false, i_flag = %d, base = %d, last_valid_pic_id = %6d, spatial_id = %d, temporal_id = %d, "
                    "b_last_valid_pic_id_is_base = %d.",
                    record.layer_id, record.i_flag, record.bBaseLayer, record.ref_layer_id, record.spatial_id,
                    record.temporal_id, reference.bBase);
    // The request names the lost reference, not this picture, because this one may still be shown.
    RequestRecovering(
        {.layer_id = record.ref_layer_id, .bBaseLayer = reference.bBase, .temporal_id = record.temporal_id}, recovery);
    return Verdict::kDecodeWithoutUpdate;
}

} // namespace vantu
