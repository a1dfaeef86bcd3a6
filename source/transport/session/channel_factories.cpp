/*
 * Fills the four tables through which sessions create channels, binding each entry to the static
 * CreateInstance of a concrete class. The compiler checks each signature against its pointer type,
 * so a changed CreateInstance fails to build here and not in the sessions.
 */
#include "transport/session/channel_factories.h"

#include "receive/camera/video_parse_channel.h"
#include "receive/camera/video_recv_channel.h"
#include "receive/room/video_recv_channel2.h"
#include "receive/sharing/as_parse_channel.h"
#include "receive/sharing/as_recv_channel.h"
#include "receive/sharing/as_video_parse_channel.h"
#include "receive/sharing/as_video_recv_channel.h"
#include "receive/sharing/ds_recv_channel.h"
#include "send/camera/video_send_channel.h"
#include "send/room/video_send_channel2.h"
#include "send/room/video_send_channel2_h263.h"
#include "send/sharing/as_send_channel.h"
#include "send/sharing/as_video_send_channel.h"
#include "send/sharing/ds_send_channel.h"

namespace vantu {

const VideoChannelFactories kVideoChannels{
    .pfnSend = CVideoSendChannel::CreateInstance,

    .pfnRecv = CVideoRecvChannel::CreateInstance,
    .pfnParse = CVideoParseChannel::CreateInstance,
};

// The two send entries have the same type, so swapping them would still compile. The designators
// keep them apart.
const Video2ChannelFactories kVideo2Channels{
    .pfnSendH264 = CVideoSendChannel2::CreateInstance,
    .pfnSendH263 = CVideoSendChannel2_H263::CreateInstance,

    .pfnRecv = CVideoRecvChannel2::CreateInstance,
};

// Data and video channels have separate entries, though one session serves both.
const ASChannelFactories kASChannels{
    .pfnSend = CASSendChannel::CreateInstance,

    .pfnRecv = CASRecvChannel::CreateInstance,
    .pfnParse = CASParseChannel::CreateInstance,

    .pfnVideoSend = CASVideoSendChannel::CreateInstance,

    .pfnVideoRecv = CASVideoRecvChannel::CreateInstance,
    .pfnVideoParse = CASVideoParseChannel::CreateInstance,
};

const DSChannelFactories kDSChannels{
    .pfnSend = CDSSendChannel::CreateInstance,

    .pfnRecv = CDSRecvChannel::CreateInstance,
};

} // namespace vantu
