#include "transport/session/channel_factories.h"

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

    .pfnRecv = NoChannel,
    .pfnParse = NoChannel,
};

const Video2ChannelFactories kVideo2Channels{
    .pfnSendH264 = NoChannel,
    .pfnSendH263 = NoChannel,

    .pfnRecv = NoChannel,
};

const ASChannelFactories kASChannels{
    .pfnSend = CASSendChannel::CreateInstance,

    .pfnRecv = NoChannel,
    .pfnParse = NoChannel,

    .pfnVideoSend = CASVideoSendChannel::CreateInstance,

    .pfnVideoRecv = NoChannel,
    .pfnVideoParse = NoChannel,
};

const DSChannelFactories kDSChannels{
    .pfnSend = CDSSendChannel::CreateInstance,

    .pfnRecv = NoChannel,
};

} // namespace vantu
