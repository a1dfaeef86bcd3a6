/*
 * Creates the receive, send and parse channels of one session by giving the base a creator lambda
 * that calls a factory from the table stored in Init. The base refuses a place that is taken, runs
 * the creator and traces the outcome, while the factory gets this session and the caller's
 * ppChannel for the result. Init must come before the first creation, since until then the factory
 * table holds only its empty initial values.
 */
#include "transport/session/video_session.h"

namespace vantu {
namespace {

constexpr SessionTexts kTexts{
    .szClass = "CVideoSession",
    .send = {"RegisterSendChannel", "pSendChannel", "UnregisterSendChannel"},
    .recv = {{"RegisterRecvChannel", "pRecvChannel", "UnregisterRecvChannel"},
             "RecvChannel",
             "recv channel",
             "SOME RECV"},
    .parse = {{{"RegisterParseChannel", "pParseChannel", "UnregisterParseChannel"},
               "ParseChannel",
               "parse channel",
               "SOME PARSE"}},
};

} // namespace

CVideoSession::CVideoSession() : CPooledSession(kTexts) {}

bool CVideoSession::Init(IRtpTransport* pTransport, const VideoChannelFactories& factories)
{
    SetRtpTransport(pTransport);
    m_factories = factories;
    return true;
}

KvResult CVideoSession::CreateVideoRecvChannel(uint32_t ulSSRC, uint32_t ulMode,
                                               IVideoRecvChannelObserver_RealTime* pObserver,
                                               IVideoFrameAllocator* pAllocator, IVideoRecvChannel** ppChannel)
{
    // The caller's allocator wins and pShared is only the fallback. The test matches the
    // !pAllocator passed below, so the shared allocator is asked for exactly when it will be used.
    const auto create = [&](ITimeSchedule* pSchedule, IVideoFrameAllocator* pShared) {
        return m_factories.pfnRecv(ulSSRC, ulMode, pObserver, pSchedule, pAllocator ? pAllocator : pShared, this,
                                   ppChannel);
    };
    return CreateRecvChannel({"CreateVideoRecvChannel", ulSSRC}, !pAllocator, create);
}

KvResult CVideoSession::CreateVideoSendChannel(uint32_t ulSSRC, uint32_t ulProfile,
                                               IVideoSendChannelObserver_RealTime* pObserver,
                                               IVideoSendChannel** ppChannel)
{
    // No payload type is given, so that optional stays empty in the request.
    return CreateSendChannel({"CreateVideoSendChannel", ulSSRC},
                             [&] { return m_factories.pfnSend(ulSSRC, ulProfile, pObserver, this, ppChannel); });
}

KvResult CVideoSession::CreateVideoParseChannel(uint32_t ulSSRC, IVideoParseChannelObserver_RealTime* pObserver,
                                                IVideoParseChannel** ppChannel)
{
    return CreateParseChannel({"CreateVideoParseChannel", ulSSRC},
                              [&] { return m_factories.pfnParse(ulSSRC, pObserver, this, ppChannel); });
}

} // namespace vantu
