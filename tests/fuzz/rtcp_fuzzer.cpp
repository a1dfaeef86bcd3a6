// One RTCP datagram, through a session.
#include "fuzz/discarding_trace.h"
#include "transport/session/video_session2.h"

#include <cstdlib>

using namespace vantu;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    const CDiscardingTrace trace;
    // Every input gets a session of its own, so no state of a session carries over from one
    // datagram to the next.
    RefPtr<IVideoSession2> pSession;
    if (Failed(CVideoSession2::CreateInstance(nullptr, pSession.Put())))
        std::abort();
    pSession->ReceiveRTCPPacket(pData, static_cast<uint32_t>(size));
    return 0;
}
