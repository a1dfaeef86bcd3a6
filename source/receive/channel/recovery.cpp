/*
 * Turns decoding trouble, codec errors and missing IDR pictures into requests to the sender,
 * handed to a sink that is empty when there is no observer. Requests for a picture that cannot be
 * decoded pass a rate limit per spatial layer, those after codec errors pass a limit of their own,
 * and AskForSendIDRFrame passes none. The periodic requests run on no timer: they are weighed only
 * when a picture arrives. Init has to come first, as the sink is read without a lock.
 */
#include "receive/channel/recovery.h"

#include "core/os/clock.h"

namespace vantu {

namespace {

constexpr uint32_t kLayeredFilterMs = 200;
constexpr uint32_t kSharingFilterMs = 1000;
constexpr uint32_t kErrorRequestMs = 3000;

// Periodic requests. Switched on long after an IDR picture they begin soon; unanswered, they repeat.
constexpr uint32_t kFreshIdrMs = 500;
constexpr uint32_t kFirstIdrIntervalMs = 1000;
constexpr uint32_t kIdrRetryMs = 5000;

} // namespace

// Ids 0 to 4 index m_layers, so the range is tested before the lookup. An empty result ends the
// request, whereas a Decision with bSend false is a valid request held back, which the callers
// still trace.
std::optional<CRecoveryFilter::Decision> CRecoveryFilter::Decide(const TraceSite& channel, uint8_t uSpatialId,
                                                                 uint32_t ulPeriodMs)
{
    if (uSpatialId >= kMaxSpatialNum) {
        channel.Error("RequestRecovering() spatial_id >= MAX_SPATIAL_NUM! spatial_id = %d.", uSpatialId);
        return std::nullopt;
    }
    if (m_layers[uSpatialId].Allows(NowMs(), ulPeriodMs))
        return Decision{true, "m_pObserver->OnAskForRecoverSequence."};
    return Decision{false, "filtered."};
}

void CLayeredRecovery::Init(uint32_t ulSSRC, RequestSink<VideoRecoveryRequest> sink)
{
    m_ulSSRC = ulSSRC;
    m_sink = std::move(sink);
}

void CLayeredRecovery::RequestRecovering(const VideoRecoveryRequest& request)
{
    // Without a sink the filter is not consulted, so nothing is traced and no layer's limit is
    // touched.
    const auto decision = m_sink ? m_filter.Decide(m_trace, request.spatial_id, kLayeredFilterMs) : std::nullopt;
    if (!decision)
        return;
    m_trace.Info("RequestRecovering(), layer_id_dec, %s m_ulSSRC = %d,spatial_id = %d,layer_id = %d,"
                 "last_success_layer_id = %d,b_last_success_layer_id_valid = %d.",
                 decision->szTrace, m_ulSSRC, request.spatial_id, request.layer_id, request.last_success_layer_id,
                 request.b_last_success_layer_id_valid);
    if (decision->bSend)
        m_sink(request);
}

void CLayeredRecovery::RequestPeriodIdrRequest(const BsRecord& record)
{
    // IsPeriodicIdrDue has released m_csPeriod when it returns, so the sink runs without it and an
    // observer may call EnablePeriodIdrRequest from inside the request.
    if (IsPeriodicIdrDue(record))
        RequestIdr(record);
}

void CLayeredRecovery::RequestIdrAfterError(const BsRecord& record, const char* szCulprit)
{
    // One limit serves decoder and parser errors on all layers together, so an error of one kind
    // can hold back the request for another.
    if (!m_sink || !m_errorRequests.Allows(NowMs(), kErrorRequestMs))
        return;
    RequestIdr(record);
    m_trace.Warning("ProcessBsData(), OnAskForRecoverSequence, request idr picture because of %s error.", szCulprit);
}

void CLayeredRecovery::AskForSendIDRFrame(const std::optional<BsRecord>& last) const
{
    if (!m_sink)
        return;
    m_trace.Info("AskForSendIDRFrame().");
    if (last)
        RequestIdr(*last);
}

void CLayeredRecovery::EnablePeriodIdrRequest(bool bEnable)
{
    const CAutoLock lock(m_csPeriod);
    m_trace.Info("EnablePeriodIdrRequest(), bEnable = %d, m_bEnablePeriodIdrRequest = %d", bEnable,
                 m_bEnablePeriodIdrRequest);
    // Only the change from off to on picks a new interval; enabling twice must not restart the
    // schedule. With the last IDR picture 400 ms ago the interval is 30000 ms, with it 600 ms ago
    // only 1000 ms.
    if (bEnable && !m_bEnablePeriodIdrRequest) {
        m_uiCurIdrRequestInterval =
            NowMs() - m_uiLastIdrRequestTime > kFreshIdrMs ? kFirstIdrIntervalMs : kIdrIntervalMs;
        m_trace.Info("EnablePeriodIdrRequest(), enable, m_uiLastIdrRequestTime = %d, m_uiCurIdrRequestInterval = %d",
                     m_uiLastIdrRequestTime, m_uiCurIdrRequestInterval);
    }
    m_bEnablePeriodIdrRequest = bEnable;
}

bool CLayeredRecovery::IsPeriodicIdrDue(const BsRecord& record)
{
    const CAutoLock lock(m_csPeriod);
    const uint32_t uiCurTime = NowMs();
    // Noted even while periodic requests are off, because EnablePeriodIdrRequest judges by this
    // time when it switches them on.
    if (record.bIDRLayer)
        m_uiLastIdrRequestTime = uiCurTime;

    const bool bDue = uiCurTime - m_uiLastIdrRequestTime > m_uiCurIdrRequestInterval;
    if (!m_bEnablePeriodIdrRequest || !(bDue || record.bIDRLayer))
        return false;

    // The time base stays at the last IDR picture and only the interval grows. Enabled 600 ms
    // after that picture, the first request comes with a picture later than 1000 ms, the next
    // later than 6000 ms, then 11000 ms. An IDR picture is never due itself, its age being 0, but
    // it comes this far to put the interval back to 30000 ms.
    m_uiCurIdrRequestInterval = bDue ? m_uiCurIdrRequestInterval + kIdrRetryMs : kIdrIntervalMs;
    m_trace.Info("RequestPeriodIdrRequest(), bIDRLayer = %d, spatial_id = %d, layer_id = %d, uiCurTime = %d, "
                 "m_uiLastIdrRequestTime = %d, m_uiCurIdrRequestInterval = %d",
                 record.bIDRLayer, record.spatial_id, record.layer_id, uiCurTime, m_uiLastIdrRequestTime,
                 m_uiCurIdrRequestInterval);
    return bDue;
}

void CLayeredRecovery::RequestIdr(const BsRecord& record) const
{
    if (m_sink)
        m_sink({.spatial_id = record.spatial_id, .layer_id = record.layer_id});
}

void CSharingRecovery::Init(uint32_t ulSSRC, RequestSink<SharingRecoveryRequest> sink)
{
    m_ulSSRC = ulSSRC;
    m_sink = std::move(sink);
}

void CSharingRecovery::RequestRecovering(bool bBase, uint8_t uSpatialId, uint8_t uTemporalId, uint16_t usLayerId,
                                         uint16_t usLastSuccessLayerId, bool bLastSuccessLayerIdValid,
                                         uint16_t usLastSuccessIId, bool bLastSuccessIIdValid)
{
    // The spatial id picks the rate limit and appears in the trace, but the request itself does
    // not carry it.
    const auto decision = m_sink ? m_filter.Decide(m_trace, uSpatialId, kSharingFilterMs) : std::nullopt;
    if (!decision)
        return;
    m_trace.Info("RequestRecovering(), layer_id_dec, %s m_ulSSRC = %d,spatial_id = %d,temporal_id = %d,layer_id = %d,"
                 "last_success_layer_id = %d,b_last_success_layer_id_valid = %d,last_success_i_id = %d,"
                 "b_last_success_i_id_valid = %d.",
                 decision->szTrace, m_ulSSRC, uSpatialId, uTemporalId, usLayerId, usLastSuccessLayerId,
                 bLastSuccessLayerIdValid, usLastSuccessIId, bLastSuccessIIdValid);
    if (decision->bSend) {
        // The values go in by position, in the order of the request's fields and not of this
        // method's parameters: bBase comes first there and third here.
        m_sink({uTemporalId, usLayerId, bBase, usLastSuccessLayerId, bLastSuccessLayerIdValid, usLastSuccessIId,
                bLastSuccessIIdValid});
    }
}

void CSharingRecovery::AskForSendIDRFrame(const std::optional<BsRecord>& last) const
{
    if (!m_sink)
        return;
    m_trace.Info("AskForSendIDRFrame().");
    // Before any picture has reached the codec there is no layer to name, so the call leaves only
    // its trace.
    if (last)
        m_sink({.temporal_id = last->temporal_id, .layer_id = last->layer_id, .b_base = last->bBaseLayer});
}

} // namespace vantu
