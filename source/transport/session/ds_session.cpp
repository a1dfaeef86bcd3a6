/*
 * Creates desktop sharing channels, one kind to send and one to receive, through a table of
 * functions. The base class does the locking, the duplicate checks and the tracing around each
 * call. Init must have stored the table before the first request.
 */
#include "transport/session/ds_session.h"

namespace vantu {
namespace {

// The parse texts stay unset, so a receiver registered in either role is traced with the recv
// texts.
constexpr SessionTexts kTexts{
    .szClass = "CDSSession",
    .send = {"RegisterSend", "pSendObj", "UnregisterSend"},
    .recv = {{"RegisterRecv", "pRecvObj", "UnregisterRecv"}, "Recv Channel", "recv obj", "SOME RECV/PARSE"},
};

} // namespace

CDSSession::CDSSession() : CPooledSession(kTexts) {}

bool CDSSession::Init(IRtpTransport* pTransport, const DSChannelFactories& factories)
{
    SetRtpTransport(pTransport);
    m_factories = factories;
    return true;
}

KvResult CDSSession::CreateDSRecvChannel(uint32_t ulSSRC, uint32_t ulCodec,
                                         IASVideoRecvChannelObserver_RealTime* pObserver, IDSRecvChannel** ppChannel)
{
    // Asks for no frame allocator, so the lambda gets a null one and passes on just the schedule.
    return CreateRecvChannel({"CreateDSRecvChannel", ulSSRC}, false,
                             [&](ITimeSchedule* pSchedule, IVideoFrameAllocator*) {
                                 return m_factories.pfnRecv(ulSSRC, ulCodec, pObserver, pSchedule, this, ppChannel);
                             });
}

KvResult CDSSession::CreateDSSendChannel(uint32_t ulSSRC, uint32_t ulMode, IASSendChannelObserver_RealTime* pObserver,
                                         IDSSendChannel** ppChannel)
{
    return CreateSendChannel({"CreateDSSendChannel", ulSSRC},
                             [&] { return m_factories.pfnSend(ulSSRC, ulMode, pObserver, this, ppChannel); });
}

} // namespace vantu
