#include "transport/session/channel_factories.h"

namespace vantu {
namespace {

template <class... Args>
KvResult NoChannel(Args...)
{
    return kNotImplemented;
}

} // namespace

const VideoChannelFactories kVideoChannels{
    .pfnSend = NoChannel,

    .pfnRecv = NoChannel,
    .pfnParse = NoChannel,
};

const Video2ChannelFactories kVideo2Channels{
    .pfnSendH264 = NoChannel,
    .pfnSendH263 = NoChannel,

    .pfnRecv = NoChannel,
};

const ASChannelFactories kASChannels{
    .pfnSend = NoChannel,

    .pfnRecv = NoChannel,
    .pfnParse = NoChannel,

    .pfnVideoSend = NoChannel,

    .pfnVideoRecv = NoChannel,
    .pfnVideoParse = NoChannel,
};

const DSChannelFactories kDSChannels{
    .pfnSend = NoChannel,

    .pfnRecv = NoChannel,
};

} // namespace vantu
