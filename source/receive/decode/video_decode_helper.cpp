/*
 * Decides from the fate of earlier pictures whether a layered record can be decoded. The caller
 * asks CheckDecodable, then reports the outcome through UpdateResult, refusals included, since
 * later answers and recovery requests rest on those reports.
 */
#include "receive/decode/video_decode_helper.h"

namespace vantu {

bool CVideoDecodeHelper::PerCheckDecodable(const BsRecord& record) const
{
    return StartsAfresh(record) || !m_history.Find(record.layer_id).bSeen;
}

bool CVideoDecodeHelper::CheckDecodable(const BsRecord& record) const
{
    if (!record.IsIntegrated()) {
        m_trace.Warning("CheckDecodable(), layer_id_dec, layer_id=%6d, FRAME can not be decoded, bIntegrated = false, "
                        "idr = %d, base = %d, ref_layer_id=%6d, spatial_id = %d.",
                        record.layer_id, record.bIDRLayer, record.bBaseLayer, record.ref_layer_id, record.spatial_id);
        return false;
    }
    // A picture that starts afresh names itself, so there is nothing to look up. Otherwise picture
    // 12 that names 11 passes only if 11 was reported as decodable; if 11 never came, its entry is
    // all clear and 12 is refused.
    if (StartsAfresh(record) || m_history.Find(record.ref_layer_id).bDecoded)
        return true;

    m_trace.Warning("CheckDecodable(), layer_id_dec, layer_id=%6d, FRAME can not be decoded, bRefLayerDecodable = "
                    "false, idr = %d, base = %d, ref_layer_id = %6d, spatial_id = %d.",
                    record.layer_id, record.bIDRLayer, record.bBaseLayer, record.ref_layer_id, record.spatial_id);
    return false;
}

void CVideoDecodeHelper::UpdateResult(const BsRecord& record, bool bDecodable)
{
    // Clearing has to precede Add, or the new picture would be wiped with the old ones. The last
    // good id survives this and is reset only by Forget.
    if (StartsAfresh(record))
        m_history.Clear();
    m_history.Add(record.layer_id, bDecodable, record.bBaseLayer);
    if (bDecodable)
        m_lastSuccessLayerId = record.layer_id;
}

void CVideoDecodeHelper::Forget()
{
    m_history.Clear();
    m_lastSuccessLayerId.reset();
}

VideoRecoveryRequest CVideoDecodeHelper::RequestFor(const BsRecord& record) const
{
    // Before the first success the id is sent as 0, and the last field tells that apart from a
    // real id 0.
    return {record.spatial_id, record.layer_id, m_lastSuccessLayerId.value_or(0), m_lastSuccessLayerId.has_value()};
}

void CVideoDecodeHelper::DumpToLog(const char* szTag) const
{
    m_trace.Info("DumpToLog() [%s]", szTag);
}

} // namespace vantu
