/*
 * Creates the six kinds of application sharing channel by passing each request to the matching
 * function in a table. The base class wraps each call: it takes the lock, refuses a second sender
 * or an SSRC already in use, fetches what a receiver needs and traces the outcome. The session
 * hands itself to each new channel as its ISessionObj, through which the channel can register and
 * send. Init has to come first, since the table is empty until then.
 */
#include "transport/session/as_session.h"

namespace vantu {
namespace {

// No parse texts are given, so the base class uses the recv texts for both roles. That is why they
// name both kinds.
constexpr SessionTexts kTexts{
    .szClass = "CASSession",
    .send = {"RegisterSend", "pSendObj", "UnregisterSend"},
    .recv = {{"RegisterRecv", "pRecvObj", "UnregisterRecv"}, "Recv/Parse Channel", "recv obj", "SOME RECV/PARSE"},
};

} // namespace

CASSession::CASSession() : CPooledSession(kTexts) {}

bool CASSession::Init(IRtpTransport* pTransport, const ASChannelFactories& factories)
{
    SetRtpTransport(pTransport);
    m_factories = factories;
    // Nothing here can fail. A null transport is accepted too, and sending then returns
    // kNothingDone.
    return true;
}

KvResult CASSession::CreateASRecvChannel(uint32_t ulSSRC, uint32_t ulCodec, bool bChromaUpsample,
                                         IASRecvChannelObserver_RealTime* pObserver, IASRecvChannel** ppChannel)
{
    // The false means that no frame allocator is lent, so the second argument of the lambda is
    // null and stays unnamed.
    return CreateRecvChannel(
        {"CreateASRecvChannel", ulSSRC}, false, [&](ITimeSchedule* pSchedule, IVideoFrameAllocator*) {
            return m_factories.pfnRecv(ulSSRC, ulCodec, bChromaUpsample, pObserver, pSchedule, this, ppChannel);
        });
}

KvResult CASSession::CreateASSendChannel(uint32_t ulSSRC, uint32_t ulMode, IASSendChannelObserver_RealTime* pObserver,
                                         IASSendChannel** ppChannel)
{
    // Data and video senders share one slot in the base class, so while either is registered the
    // other is refused.
    return CreateSendChannel({"CreateASSendChannel", ulSSRC},
                             [&] { return m_factories.pfnSend(ulSSRC, ulMode, pObserver, this, ppChannel); });
}

KvResult CASSession::CreateASParseChannel(uint32_t ulSSRC, IASParseChannelObserver_RealTime* pObserver,
                                          IASParseChannel** ppChannel)
{
    return CreateParseChannel({"CreateASParseChannel", ulSSRC},
                              [&] { return m_factories.pfnParse(ulSSRC, pObserver, this, ppChannel); });
}

KvResult CASSession::CreateASVideoRecvChannel(uint32_t ulSSRC, uint32_t ulCodec,
                                              IASVideoRecvChannelObserver_RealTime* pObserver,
                                              IASVideoRecvChannel** ppChannel)
{
    // Shares the receiver map with the data channels, so one SSRC can't serve both at once.
    return CreateRecvChannel(
        {"CreateASVideoRecvChannel", ulSSRC}, false, [&](ITimeSchedule* pSchedule, IVideoFrameAllocator*) {
            return m_factories.pfnVideoRecv(ulSSRC, ulCodec, pObserver, pSchedule, this, ppChannel);
        });
}

KvResult CASSession::CreateASVideoSendChannel(uint32_t ulSSRC, uint32_t ulMode,
                                              IASSendChannelObserver_RealTime* pObserver,
                                              IASVideoSendChannel** ppChannel)
{
    return CreateSendChannel({"CreateASVideoSendChannel", ulSSRC},
                             [&] { return m_factories.pfnVideoSend(ulSSRC, ulMode, pObserver, this, ppChannel); });
}

KvResult CASSession::CreateASVideoParseChannel(uint32_t ulSSRC, IASVideoParseChannelObserver_RealTime* pObserver,
                                               IASVideoParseChannel** ppChannel)
{
    return CreateParseChannel({"CreateASVideoParseChannel", ulSSRC},
                              [&] { return m_factories.pfnVideoParse(ulSSRC, pObserver, this, ppChannel); });
}

} // namespace vantu
