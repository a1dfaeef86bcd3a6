// How a channel asks its sender to repair the stream. Requests leave through the host's observer, on whichever thread
// raises them and with no lock of these classes held. Both classes trace on their channel's behalf.
#pragma once

#include "core/os/lock.h"
#include "core/time/rate_limit.h"
#include "core/trace.h"
#include "receive/unpack/bs_record.h"
#include "transport/payload/recovery_request.h"
#include "vantu/channel.h"

#include <functional>

namespace vantu {

// Empty for a channel without an observer.
template <class Request>
using RequestSink = std::function<void(const Request&)>;

// For an observer that takes a request as a block of bytes.
template <class Request, class Observer>
RequestSink<Request> SendAsBlock(Observer* pObserver)
{
    if (!pObserver)
        return nullptr;
    return [pObserver](const Request& request) {
        const auto block = WriteRecoveryBlock(request);
        // The observer's answer is not looked at.
        (void)pObserver->OnAskForRecoverSequence(block.data(), static_cast<uint32_t>(block.size()));
    };
}

// For an observer that takes its fields.
template <class Observer>
RequestSink<VideoRecoveryRequest> SendAsFields(Observer* pObserver)
{
    if (!pObserver)
        return nullptr;
    return [pObserver](const VideoRecoveryRequest& request) {
        // The observer's answer is not looked at.
        (void)pObserver->OnAskForRecoverSequence(request.spatial_id, request.layer_id, request.last_success_layer_id,
                                                 request.b_last_success_layer_id_valid);
    };
}

// Thins the requests of each spatial layer out, for one thread.
class CRecoveryFilter
{
public:
    struct Decision
    {
        bool bSend;
        const char* szTrace;
    };

    // Nothing, traced, for a layer that cannot exist.
    std::optional<Decision> Decide(const TraceSite& channel, uint8_t uSpatialId, uint32_t ulPeriodMs);

private:
    static constexpr size_t kMaxSpatialNum = 5;

    std::array<CRateLimit, kMaxSpatialNum> m_layers;
};

// The requests of layered video.
class CLayeredRecovery
{
public:
    explicit CLayeredRecovery(const TraceSite& channel) : m_trace(channel) {}

    void Init(uint32_t ulSSRC, RequestSink<VideoRecoveryRequest> sink);

    // These two on the task worker. A picture cannot be decoded, or one has arrived.
    void RequestRecovering(const VideoRecoveryRequest& request);
    void RequestPeriodIdrRequest(const BsRecord& record);

    // On the thread that runs the codec, which has lost its state. szCulprit is "decoder" or "parser".
    void RequestIdrAfterError(const BsRecord& record, const char* szCulprit);

    // These two on any thread. The first takes the last picture that reached the codec.
    void AskForSendIDRFrame(const std::optional<BsRecord>& last) const;
    void EnablePeriodIdrRequest(bool bEnable);

private:
    static constexpr uint32_t kIdrIntervalMs = 30000;

    bool IsPeriodicIdrDue(const BsRecord& record);
    void RequestIdr(const BsRecord& record) const;

    const TraceSite m_trace;
    uint32_t m_ulSSRC = 0;
    RequestSink<VideoRecoveryRequest> m_sink;
    CRecoveryFilter m_filter;
    CRateLimit m_errorRequests;

    CCriticalSection m_csPeriod; // Guards what follows.
    bool m_bEnablePeriodIdrRequest VANTU_GUARDED_BY(m_csPeriod) = false;
    uint32_t m_uiLastIdrRequestTime VANTU_GUARDED_BY(m_csPeriod) = 0; // when the last IDR picture was seen
    uint32_t m_uiCurIdrRequestInterval VANTU_GUARDED_BY(m_csPeriod) = kIdrIntervalMs;
};

// The requests of sharing data.
class CSharingRecovery final : public IRequestRecovering
{
public:
    explicit CSharingRecovery(const TraceSite& channel) : m_trace(channel) {}

    void Init(uint32_t ulSSRC, RequestSink<SharingRecoveryRequest> sink);

    // On the thread that runs the codec.
    void RequestRecovering(bool bBase, uint8_t uSpatialId, uint8_t uTemporalId, uint16_t usLayerId,
                           uint16_t usLastSuccessLayerId, bool bLastSuccessLayerIdValid, uint16_t usLastSuccessIId,
                           bool bLastSuccessIIdValid) override;

    // On any thread, with the last picture that reached the codec.
    void AskForSendIDRFrame(const std::optional<BsRecord>& last) const;

private:
    const TraceSite m_trace;
    uint32_t m_ulSSRC = 0;
    RequestSink<SharingRecoveryRequest> m_sink;
    CRecoveryFilter m_filter;
};

} // namespace vantu
