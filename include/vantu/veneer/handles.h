// The facades' handles. Each is opaque, and valid from its Create to its Destroy.
// The handles of devices, renderers and picture sources are the components' own interfaces instead.
#pragma once

namespace vantu {

using VideoCaptureHandle = class CVeneer_VideoCapture_Unit*;
using VideoMixerHandle = class CVeneer_VideoMixer_Unit*;
using VideoSendHandle = class CVeneer_VideoSendChannel_Unit*;
using VideoRecvHandle = class CVeneer_VideoRecvChannel_Unit*;
using VideoParseHandle = class CVeneer_VideoParseChannel_Unit*;

using VideoSend2Handle = class CVeneer_VideoSendChannel2_Unit*;
using VideoRecv2Handle = class CVeneer_VideoRecvChannel2_Unit*;

using ASCaptureHandle = class CVeneer_ASCapture_Unit*;
using ASViewHandle = class CVeneer_ASView_Unit*;
using ASSendHandle = class CVeneer_ASSendChannel_Unit*;
using ASRecvHandle = class CVeneer_ASRecvChannel_Unit*;
using ASParseHandle = class CVeneer_ASParseChannel_Unit*;
using ASVideoSendHandle = class CVeneer_ASVideoSendChannel_Unit*;
using ASVideoRecvHandle = class CVeneer_ASVideoRecvChannel_Unit*;
using ASVideoParseHandle = class CVeneer_ASVideoParseChannel_Unit*;

} // namespace vantu
