#include "transport/session/channel_factories.h"

#include "receive/camera/video_parse_channel.h"
#include "receive/camera/video_recv_channel.h"
#include "receive/sharing/as_parse_channel.h"
#include "receive/sharing/as_recv_channel.h"
#include "receive/sharing/as_video_parse_channel.h"
#include "receive/sharing/as_video_recv_channel.h"
#include "receive/sharing/ds_recv_channel.h"
#include "send/camera/video_send_channel.h"
#include "send/sharing/as_send_channel.h"
#include "send/sharing/as_video_send_channel.h"
#include "send/sharing/ds_send_channel.h"

namespace vantu {
namespace {

template <class... Args>
KvResult NoChannel(Args...)
{
    return kNotImplemented;
}

} // namespace

const VideoChannelFactories kVideoChannels{
    .pfnSend = CVideoSendChannel::CreateInstance,

    .pfnRecv = CVideoRecvChannel::CreateInstance,
    .pfnParse = CVideoParseChannel::CreateInstance,
};

const Video2ChannelFactories kVideo2Channels{
    .pfnSendH264 = NoChannel,
    .pfnSendH263 = NoChannel,

    .pfnRecv = NoChannel,
};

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
