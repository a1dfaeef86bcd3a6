// How each session makes its channels. The engine's own tables are the only place where the sessions meet the send
// and receive code; tests bring their own.
#pragma once

#include "transport/session_objects.h"
#include "vantu/session.h"

namespace vantu {

// A declaration is enough, as only pointers to it appear here.
class ITimeSchedule;

// The shapes of the channels' CreateInstance. A channel takes its own references on the schedule and the allocator.
template <class TChannel, class TObserver>
using SendFactory = KvResult (*)(uint32_t ulSSRC, uint32_t ulMode, TObserver*, ISessionObj*, TChannel**);

// Parse channels get neither a codec nor a schedule, unlike the receive channels.
template <class TChannel, class TObserver>
using ParseFactory = KvResult (*)(uint32_t ulSSRC, TObserver*, ISessionObj*, TChannel**);

// Shared by the video receivers of application and desktop sharing, which differ only in the
// channel type they return.
template <class TChannel>
using ScreenVideoRecvFactory = KvResult (*)(uint32_t ulSSRC, uint32_t ulCodec, IASVideoRecvChannelObserver_RealTime*,
                                            ITimeSchedule*, ISessionObj*, TChannel**);

using SendFactory2 = KvResult (*)(uint32_t ulSSRC, uint8_t uPayloadType, uint32_t ulProfile, IVideoSession2Obj*,
                                  IVideoSendChannel2**);

// The last parameter of each function returns the new channel, and the KvResult tells whether
// there is one.
struct VideoChannelFactories
{
    SendFactory<IVideoSendChannel, IVideoSendChannelObserver_RealTime> pfnSend;
    // Receivers of this family also get a frame allocator, which the sharing receivers do without.
    KvResult (*pfnRecv)(uint32_t ulSSRC, uint32_t ulMode, IVideoRecvChannelObserver_RealTime*, ITimeSchedule*,
                        IVideoFrameAllocator*, ISessionObj*, IVideoRecvChannel**);
    ParseFactory<IVideoParseChannel, IVideoParseChannelObserver_RealTime> pfnParse;
};

// These channels get an IVideoSession2Obj in place of ISessionObj, and there is no parse entry.
struct Video2ChannelFactories
{
    SendFactory2 pfnSendH264;
    SendFactory2 pfnSendH263;
    KvResult (*pfnRecv)(uint32_t ulSSRC, uint8_t uPayloadType, bool bNoTimestamp, uint32_t ulType, uint32_t ulMode,
                        IVideoRecvChannel2Observer_RealTime*, ITimeSchedule*, IVideoFrameAllocator*, IVideoSession2Obj*,
                        IVideoRecvChannel2**);
};

struct ASChannelFactories
{
    SendFactory<IASSendChannel, IASSendChannelObserver_RealTime> pfnSend;
    // Spelled out because bChromaUpsample has no place in the shared receive shape.
    KvResult (*pfnRecv)(uint32_t ulSSRC, uint32_t ulCodec, bool bChromaUpsample, IASRecvChannelObserver_RealTime*,
                        ITimeSchedule*, ISessionObj*, IASRecvChannel**);
    ParseFactory<IASParseChannel, IASParseChannelObserver_RealTime> pfnParse;

    // Uses the same observer type as the data sender, so one observer implementation can serve
    // both.
    SendFactory<IASVideoSendChannel, IASSendChannelObserver_RealTime> pfnVideoSend;
    ScreenVideoRecvFactory<IASVideoRecvChannel> pfnVideoRecv;
    ParseFactory<IASVideoParseChannel, IASVideoParseChannelObserver_RealTime> pfnVideoParse;
};

// Has the fewest entries: one sender, which borrows the application sharing observer, and one
// receiver.
struct DSChannelFactories
{
    SendFactory<IDSSendChannel, IASSendChannelObserver_RealTime> pfnSend;
    ScreenVideoRecvFactory<IDSRecvChannel> pfnRecv;
};

// A const object at namespace scope has internal linkage by default. The extern here lets the
// definitions be seen from other source files.
extern const VideoChannelFactories kVideoChannels;
extern const Video2ChannelFactories kVideo2Channels;
extern const ASChannelFactories kASChannels;
extern const DSChannelFactories kDSChannels;

} // namespace vantu
