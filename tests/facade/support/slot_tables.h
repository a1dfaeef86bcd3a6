// The binary interface that hosts are built against, written down apart from the headers: each interface's operations
// in slot order, with the number of 32-bit words that each takes. A change that makes the headers disagree with these
// tables breaks every existing host.
#pragma once

#include "vantu/veneer.h"

#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>

namespace vantu::test {

struct SlotEntry
{
    const char* szName;
    size_t nWords;
    bool bTakesHandle;
    size_t (*declaredSlot)(); // These two are what the compiler makes of the header.
    size_t nDeclaredWords;
};

// A pointer to a virtual member begins with one more than its offset in the table.
template <auto kMember>
size_t DeclaredSlot()
{
    const auto member = kMember;
    uintptr_t offset = 0;
    std::memcpy(&offset, &member, sizeof(offset));
    return offset / sizeof(void*);
}

template <class Result, class Interface, class... Params>
constexpr size_t DeclaredWords(Result (Interface::*)(Params...))
{
    return (0 + ... + (std::is_same_v<Params, uint64_t> && !std::is_same_v<Params, uintptr_t> ? 2 : 1));
}

// The words of a 64-bit value.
constexpr size_t kU64 = sizeof(uint64_t) / sizeof(uintptr_t);

template <class Interface>
struct Slots;

// The operation's place in the interface's table; the table's size for a name that it lacks.
template <class Interface>
size_t SlotOf(std::string_view name)
{
    const auto& entries = Slots<Interface>::entries;
    size_t nSlot = 0;
    while (nSlot < std::size(entries) && entries[nSlot].szName != name)
        ++nSlot;
    return nSlot;
}

// OP counts the words after the handle or cookie; RAW counts all of them.
#define SLOT_ENTRY(name, words, handle)                                                                                \
    SlotEntry                                                                                                          \
    {                                                                                                                  \
#name, words, handle, DeclaredSlot < &I::name>, DeclaredWords(&I::name)                                        \
    }
#define OP(name, values) SLOT_ENTRY(name, (values) + 1, true)
#define RAW(name, words) SLOT_ENTRY(name, words, false)
#define SLOTS(Interface, ...)                                                                                          \
    template <>                                                                                                        \
    struct Slots<Interface>                                                                                            \
    {                                                                                                                  \
        using I = Interface;                                                                                           \
        static constexpr SlotEntry entries[] = {__VA_ARGS__};                                                          \
    }

// clang-format off
#define RTCP_SLOTS RAW(EnableRtcp, 1), RAW(IsRtcpEnabled, 0), RAW(ReceiveRTCPPacket, 2)

SLOTS(GVeneer,
    RAW(CreateVideoEngine, 2), OP(DestroyVideoEngine, 0), RAW(CreateVideoEngine2, 2), OP(DestroyVideoEngine2, 0),
    RAW(CreateASEngine, 2), OP(DestroyASEngine, 0), RAW(CalcEncodeParam, 6), RAW(GetEncodeControllerCfg, 3));

SLOTS(VideoEngine,
    RAW(GetVideoSendChannel, 0), RAW(GetVideoRecvChannel, 0), RAW(GetVideoParseChannel, 0), RAW(GetVideoRenderer, 0),
    RAW(GetVideoWallRenderer, 0), RAW(GetVideoCapture, 0), RTCP_SLOTS);

SLOTS(VideoEngine2, RAW(GetVideoSendChannel2, 0), RAW(GetVideoRecvChannel2, 0), RTCP_SLOTS);

SLOTS(ASEngine,
    RAW(GetASSendChannel, 0), RAW(GetASRecvChannel, 0), RAW(GetASParseChannel, 0), RAW(GetASVideoRecvChannel, 0),
    RAW(GetASVideoSendChannel, 0), RAW(GetASVideoParseChannel, 0), RAW(GetASView, 0), RAW(GetASCapture, 0), RTCP_SLOTS);

#define SENDER_SLOTS \
    RAW(CreateSendChannel, 3), OP(DestroySendChannel, 0), OP(Lock, 0), OP(Unlock, 0), OP(DumpToLog, 1), \
    OP(SetBitstreamEncryption, 1), OP(SetBitstreamObserver, 1), OP(SetFecConfig, 2), OP(GetFecConfig, 2), \
    OP(UpdateNTPTimestamp, kU64)
#define SENDER_STATUS_SLOTS OP(GetCurEncodeStatus, 5), OP(GetSendByteCounters, 2), OP(GetSendStatistics, 8)
#define SENDER_PROFILE_SLOTS \
    OP(SetSenderMobile3GNetwork, 1), OP(SetReceiverMobile3GNetwork, 1), OP(SetVideoSourceProfile, 1), \
    OP(SetInitialPerfLevel, 1)
#define LADDER_SLOTS OP(SetEncodeParamList, 3), OP(UpdateLevelThresold, 1), OP(SetOperationPoints, 2)
#define INTAKE_SLOTS(reserved) \
    OP(UpdateRefNTPTimestamp, kU64), OP(SetFecConfig, 2), OP(GetFecConfig, 2), OP(reserved, 3), OP(GetLastFrameTime, 2)

SLOTS(VideoSendChannel,
    SENDER_SLOTS, OP(ForceIDRFrame, 0), OP(ForceIDRFrameBySize, 2), OP(RecoverSequence, 2), OP(UpdatePerfCtrlInfo, 1),
    OP(UpdateUplinkBandwidth, 2), OP(UpdateRtt, 1), OP(UpdateDownlinkBandwidth, 2), OP(UpdateSwitchFeedback, 5),
    OP(UpdateWorstReceiverPerfInfo, 2), LADDER_SLOTS, SENDER_STATUS_SLOTS, SENDER_PROFILE_SLOTS,
    OP(EnablePeriodKeyFrameRequest, 1), OP(SetRecordSelfFlag, 1), OP(SetHardWareHighProfile, 1),
    OP(EnableHardwareAcceleration, 1));

SLOTS(VideoRecvChannel,
    RAW(CreateRecvChannel, 3), OP(DestroyRecvChannel, 0), OP(DumpToLog, 1), OP(SetBitstreamObserver, 1),
    OP(ReceiveRTPPacket, 3), INTAKE_SLOTS(RecvChannelReserved), OP(GetStatistics, 6), OP(EnablePostprocess, 1),
    OP(EnablePeriodIdrRequest, 1), OP(GetDecodeInfo, 1), OP(AskForSendIDRFrame, 0), OP(SetOldFrameSkip, 2),
    OP(Connect, 2), OP(ConnectToSendChannel2, 1), OP(ConnectToRenderer, 1), OP(ConnectToSubRenderer, 1),
    OP(ConnectToSendChannel, 1), OP(Disconnect, 2), OP(DisconnectFromSendChannel2, 1), OP(DisconnectFromRenderer, 1),
    OP(DisconnectFromSubRenderer, 1), OP(DisconnectFromSendChannel, 1), OP(StopOutput, 1), OP(EnableVideoDataCB, 1));

SLOTS(VideoParseChannel,
    RAW(CreateParseChannel, 2), OP(DestroyParseChannel, 0), OP(DumpToLog, 1), OP(SetBitstreamObserver, 1),
    OP(ReceiveRTPPacket, 2), INTAKE_SLOTS(ParseChannelReserved), OP(GetStatistics, 5), OP(EnablePeriodIdrRequest, 1),
    OP(AskForSendIDRFrame, 0));

SLOTS(VideoRenderer,
    RAW(CreateRenderer, 2), OP(DestroyRenderer, 0), OP(AddPicture, 2), OP(DelPicture, 1), OP(GetPicture, 2),
    OP(ClearVideo, 0), OP(Lock, 0), OP(Unlock, 0), OP(Update, 0), OP(SetBackgroundColor, 1), OP(GetBackgroundColor, 1),
    OP(SetAspectRatio, 1), OP(GetAspectRatio, 1), OP(SetMirroring, 2), OP(GetMirroring, 2), OP(Snapshot, 1),
    OP(OnDisplayChange, 0), OP(OnWindowPositionChange, 0), OP(SetRenderMethod, 1), OP(GetRenderMethod, 1),
    OP(SetRenderThreadMethod, 1), OP(GetRenderThreadMethod, 1),
    OP(RendererReserved1, 0), OP(RendererReserved2, 0), OP(RendererReserved3, 0), OP(RendererReserved4, 0),
    OP(RendererReserved5, 0), OP(RendererReserved6, 0), OP(RendererReserved7, 2), OP(RendererReserved8, 4),
    OP(RendererReserved9, 0), OP(RendererReserved10, 5), OP(RendererReserved11, 0), OP(RendererReserved12, 1),
    OP(RendererReserved13, 1));

#define TILE_AND_WALL(name, values) OP(SubRenderer_##name, values), OP(name, values)

SLOTS(VideoWallRenderer,
    RAW(CreateRenderer, 3), OP(DestroyRenderer, 0), OP(MoveRenderer, 1), OP(Update, 0),
    TILE_AND_WALL(SetBackgroundColor, 1), TILE_AND_WALL(GetBackgroundColor, 1), TILE_AND_WALL(AddBackgroundPicture, 2),
    TILE_AND_WALL(SetBackgroundPicture, 2), TILE_AND_WALL(DelBackgroundPicture, 1),
    TILE_AND_WALL(GetBackgroundPicture, 2), TILE_AND_WALL(AddForegroundPicture, 2),
    TILE_AND_WALL(SetForegroundPicture, 2), TILE_AND_WALL(DelForegroundPicture, 1),
    TILE_AND_WALL(GetForegroundPicture, 2), TILE_AND_WALL(CreateSubRenderer, 1), OP(SetRenderStrategy, 1),
    OP(GetRenderStrategy, 1), OP(SubRenderer_MoveSubRenderer, 1), OP(SubRenderer_ShowSubRenderer, 1),
    OP(SubRenderer_SetAspectRatio, 1), OP(SubRenderer_GetAspectRatio, 1), OP(SubRenderer_SetMirroring, 2),
    OP(SubRenderer_GetMirroring, 2), OP(SubRenderer_ClearVideo, 0), OP(DestroySubRenderer, 0));

SLOTS(VideoCapture,
    RAW(CreateDeviceMaker, 1), OP(DestroyDeviceMaker, 0), RAW(NumberOfCaptureDevices, 2), RAW(CreateDevice, 3),
    OP(DestroyDevice, 0), OP(GetDeviceReadableName, 2), OP(GetDeviceUniqueString, 2), OP(GetDeviceUsbIdString, 2),
    OP(CanShowDeviceProperties, 0), OP(ShowDeviceProperties, 3), OP(GetDeviceCameraLevel, 1),
    OP(GetDeviceCapabilities, 2), OP(GetDeviceFramework, 1), OP(Win_ConvertDeviceToDevice, 2), OP(IsDeviceItMe, 1),
    RAW(StartDeviceDetection, 0), RAW(StopDeviceDetection, 0),
    OP(CreateCapture, 3), OP(DestroyCapture, 0), OP(RecreateCapture, 2), OP(StartCapture, 0), OP(StopCapture, 0),
    OP(GetCaptureOutputVideoFormat, 2), OP(GetCaptureCurrentDevice, 1), OP(GetCaptureCrossBarInput, 3),
    OP(GetCaptureCrossBarOutput, 3), OP(ConnectCaptureCrossBar, 2), OP(GetCaptureCrossBarConnectedTo, 2),
    OP(VideoCameraPTZFCreate, 2), OP(VideoCameraPTZFDestroy, 0), OP(VideoCameraPTZFStart, 5),
    OP(VideoCameraPTZFContinue, 4), OP(VideoCameraPTZFStop, 4), OP(VideoCameraPTZFSupport, 4),
    OP(VideoCameraPTZFSupportPreset, 1), OP(VideoCameraPTZFSetPreset, 1), OP(VideoCameraPTZFGotoPreset, 1),
    OP(VideoCameraPTZFSupportIntelligentZoom, 1), OP(VideoCameraPTZFGetIntelligentZoom, 1),
    OP(VideoCameraPTZFSetIntelligentZoom, 1),
    OP(BackgroundExtract_Add, 0), OP(BackgroundExtract_AutoCalcBackgroundStatInfo, 1),
    OP(BackgroundExtract_CalcBackgroundStatInfo, 3), OP(BackgroundExtract_InputBackgroundStatInfo, 1),
    OP(BackgroundExtract_SelectVirtulBackgroundImage, 1), OP(BackgroundExtract_EnableHardwareAcceleration, 1),
    OP(BackgroundExtract_Remove, 0), OP(EnableFaceBeautification, 1), OP(SetCaptureCroppingMode, 1),
    OP(GetCaptureCroppingMode, 1), OP(SetCaptureRotationMode, 1), OP(GetCaptureRotationMode, 1),
    OP(EnableVideoDataCB, 1), OP(GetCaptureFrameCount, 1),
    OP(ConnectMixerToSendChannel2, 1), OP(ConnectStillImageToSendChannel2, 1), OP(ConnectHBLoginToSendChannel2, 1),
    OP(ConnectCaptureToRenderer, 1), OP(ConnectCaptureToSubRenderer, 1), OP(ConnectCaptureToSendChannel, 1),
    OP(DisconnectMixerFromSendChannel2, 1), OP(DisconnectStillImageFromSendChannel2, 1),
    OP(DisconnectHBLoginFromSendChannel2, 1), OP(DisconnectCaptureFromRenderer, 1),
    OP(DisconnectCaptureFromSubRenderer, 1), OP(DisconnectCaptureFromSendChannel, 1),
    RAW(CreateStillImageSource, 5), OP(DestroyStillImageSource, 0), OP(StartStillImageSource, 0),
    OP(StopStillImageSource, 0), RAW(HBLoginSource_Create, 1), OP(HBLoginSource_Destroy, 0), OP(HBLoginSource_Start, 0),
    OP(HBLoginSource_Stop, 0), OP(HBLoginSource_UIEnterMeetingID, 3), OP(HBLoginSource_UIEnterMeetingIDError, 2),
    OP(HBLoginSource_UIEnterPassword, 5), OP(HBLoginSource_UIEnterPasswordError, 4),
    OP(HBLoginSource_UIEnterHostKey, 3), OP(HBLoginSource_UIEnterHostKeyError, 3),
    RAW(VideoMixer_Create, 1), OP(VideoMixer_Destroy, 0), OP(VideoMixer_Start, 0), OP(VideoMixer_Stop, 0),
    OP(VideoMixer_AddPicture, 8), OP(VideoMixer_DelPicture, 1), OP(VideoMixer_GetPicture, 8),
    OP(VideoMixer_SetBackground, 3), OP(VideoMixer_SetFrameRate, 1), OP(VideoMixer_AddInputPort, 1),
    OP(VideoMixer_DelInputPort, 1), OP(VideoMixer_InputPort_Set, 6), OP(VideoMixer_InputPort_Get, 6),
    OP(VideoMixer_InputPort_ClearFrame, 1));

SLOTS(VideoSendChannel2,
    RAW(CreateSendChannel, 5), OP(DestroySendChannel, 0), OP(DumpToLog, 1), OP(UpdateNTPTimestamp, kU64),
    OP(SendIDRFrame, 0), OP(SetCapabilityParameter, 2), OP(SetMaxBitrate, 1), OP(UpdatePerfCtrlInfo, 1),
    OP(AddPicture, 8), OP(DelPicture, 1), OP(InsertOneFrame, 4));

SLOTS(VideoRecvChannel2,
    RAW(CreateRecvChannel, 6), OP(DestroyRecvChannel, 0), OP(DumpToLog, 1), OP(ReceiveRTPPacket, 3),
    OP(UpdateRefNTPTimestamp, kU64), OP(EnableVideoDataCB, 1), OP(ConnectToSendChannel, 1),
    OP(DisconnectFromSendChannel, 1));

SLOTS(ASSendChannel,
    SENDER_SLOTS, OP(NewAttendeeKeyPictureRequest, 2), OP(ForceIDRFrame, 0), OP(RecoverSequence, 2),
    OP(UpdateNetworkBandwidth, 2), OP(UpdateWorstReceiverPerfInfo, 2), SENDER_STATUS_SLOTS,
    OP(UpdateSubscriptionInfo, 1), OP(EnablePeriodKeyFrameRequest, 1), OP(EnableOneAttendeeRecordFlag, 1),
    OP(EnableCMRFlag, 1));

SLOTS(ASVideoSendChannel,
    SENDER_SLOTS, OP(ForceIDRFrame, 0), OP(RecoverSequenceEx, 4), OP(RecoverSequence, 2), OP(UpdateUplinkBandwidth, 2),
    OP(UpdateWorstReceiverPerfInfo, 2), SENDER_STATUS_SLOTS, OP(UpdateSubscriptionInfo, 1),
    OP(EnablePeriodKeyFrameRequest, 1), OP(EnableOneAttendeeRecordFlag, 1), OP(ForceIDRFrameBySize, 2),
    OP(UpdatePerfCtrlInfo, 1), OP(UpdateRtt, 1), OP(UpdateDownlinkBandwidth, 2), OP(UpdateSwitchFeedback, 5),
    LADDER_SLOTS, SENDER_PROFILE_SLOTS, OP(SetRecordSelfFlag, 1), OP(UpdateMaxSpatialNetworkBandwidth, 1));

#define SHARE_RECEIVER_SLOTS \
    OP(DestroyRecvChannel, 0), OP(DumpToLog, 1), OP(EnableASDataCB, 1), OP(EnableASData2PaneClientLiteCB, 1), \
    OP(PauseASData2PaneClientLiteCB, 0), OP(ResumeASData2PaneClientLiteCB, 0), OP(SetBitstreamObserver, 1), \
    OP(ReceiveRTPPacket, 3), OP(ReceiveExtensionData, 4), INTAKE_SLOTS(RecvChannelReserved), OP(GetStatistics, 6), \
    OP(GetDecodeInfo, 1), OP(AskForSendIDRFrame, 0)
#define SHARE_CONSUMER_SLOTS \
    OP(ConnectVideoSendChannel2, 1), OP(ConnectASView, 1), OP(ConnectASSendChannel, 1), \
    OP(DisconnectVideoSendChannel2, 1), OP(DisconnectASView, 1), OP(DisconnectASSendChannel, 1)
#define SHARE_PARSER_SLOTS \
    RAW(CreateParseChannel, 2), OP(DestroyParseChannel, 0), OP(DumpToLog, 1), OP(EnableASCursorDataCB, 1), \
    OP(SetBitstreamObserver, 1), OP(ReceiveRTPPacket, 2), OP(ReceiveExtensionData, 3), \
    INTAKE_SLOTS(ParseChannelReserved), OP(GetStatistics, 5), OP(AskForSendIDRFrame, 0)

SLOTS(ASRecvChannel, RAW(CreateRecvChannel, 4), SHARE_RECEIVER_SLOTS, SHARE_CONSUMER_SLOTS);
SLOTS(ASVideoRecvChannel,
    RAW(CreateRecvChannel, 3), SHARE_RECEIVER_SLOTS, OP(EnablePeriodIdrRequest, 1), OP(SetOldFrameSkip, 2),
    OP(RecvChannelReserved2, 1), SHARE_CONSUMER_SLOTS);
SLOTS(ASParseChannel, SHARE_PARSER_SLOTS);
SLOTS(ASVideoParseChannel, SHARE_PARSER_SLOTS, OP(EnablePeriodIdrRequest, 1));

#define ANNOTATION_SLOTS \
    OP(Anno_Start, 5), OP(Anno_Stop, 0), OP(Anno_SetUserName, 2), OP(Anno_SetTool, 1), OP(Anno_GetTool, 1), \
    OP(Anno_GetToolState, 2), OP(Anno_SetColor, 5), OP(Anno_GetColor, 5), OP(Anno_InputAnnoData, 2), OP(Anno_Undo, 0), \
    OP(Anno_Redo, 0), OP(Anno_ClearAll, 0), OP(Anno_ClearById, 1), OP(Anno_ClearExceptId, 1), OP(Anno_SetWindow, 4), \
    OP(Anno_SetCanvasColor, 4), OP(Anno_GetCanvasColor, 4), OP(Anno_SetToolFormat, 3), OP(Anno_GetToolFormat, 3), \
    OP(Anno_SetRemoteComposerVersion, 1), OP(Anno_GetVersion, 1)

SLOTS(ASCapture,
    RAW(CreateCapture, 2), OP(DestroyCapture, 0), OP(Share, 1), OP(Start, 3), OP(Stop, 0), OP(Pause, 0), OP(Resume, 1),
    OP(PauseSupply, 0), OP(ResumeSupply, 0), OP(SetFrameRate, 1), OP(Suspend, 1), OP(SetVideoCapture, 1),
    OP(EnableFilter, 1), OP(EnableBorder, 1), OP(SetFilterObject, 3), OP(FeedASData_I420, 4),
    OP(FeedASData_RGBA8888, 5), OP(FeedASData_RGB565, 5), OP(FeedASData_RGBA4444, 5), OP(FeedASData_BGRA8888, 5),
    OP(CreateControlPlayer, 0), OP(DestroyControlPlayer, 0), OP(StartControlPlayer, 0), OP(StopControlPlayer, 0),
    OP(PlaybackControlData, 2), ANNOTATION_SLOTS, OP(Anno_NewWhiteboard, 4), OP(Anno_CloseWhiteboard, 0),
    OP(Anno_SaveSnapshotToPath, 2), OP(Anno_SetDisableAnnoTouch, 1), OP(Anno_SetWBWindowFrame, 1),
    OP(MirrorServerCreate, 0), OP(MirrorServerDestroy, 0), OP(MirrorServerStart, 1), OP(MirrorServerStop, 0),
    OP(MirrorServerPublish, 1), OP(MirrorServerShow, 1), OP(MirrorServerSetScreenRect, 1),
    OP(MirrorServerCreateVideoWindow, 2), OP(MirrorServerAttachVideoWindow, 1), OP(MirrorServerDetachVideoWindow, 1),
    OP(MirrorServerDestroyVideoWindow, 1), OP(MirrorServerMoveVideoWindow, 2),
    OP(MirrorServerSuppressPasswordWindow, 1), OP(MirrorServerSetPresentID, 1), OP(MirrorServerSetServiceName, 2),
    OP(DisableAero, 1), OP(SetRefreshRect, 1), OP(CaptureReserved1, 1), OP(CaptureReserved2, 1), OP(EnableASDataCB, 1),
    OP(ConnectASSendChannel, 1), OP(ConnectASView, 1), OP(ConnectASVideoSendChannel, 1),
    OP(DisconnectASSendChannel, 1), OP(DisconnectASView, 1), OP(DisconnectASVideoSendChannel, 1));

SLOTS(ASView,
    RAW(CreateView, 2), OP(DestroyView, 0), OP(AddPicture, 2), OP(DelPicture, 1), OP(GetPicture, 2), OP(ClearASData, 0),
    OP(Lock, 0), OP(Unlock, 0), OP(UpdateView, 0), OP(SetBackgroundColor, 1), OP(GetBackgroundColor, 1),
    OP(UpdateViewPosition, 4), OP(SetPresentMode, 2), OP(GetPresentMode, 2), OP(GetPictureSize, 2),
    OP(SetViewportOrg, 2), OP(GetViewportOrg, 2), OP(EnableAutoScrollByFollowingCursor, 1),
    OP(PreferenceForVideoContent, 1), OP(Snapshot, 2), OP(EnableFeed, 0), OP(FeedI420Data, 4), OP(DisableFeed, 0),
    OP(SetInteractiveMode, 1), OP(GetInteractiveMode, 1), OP(Control_SyncClipboardData, 2), OP(Control_SetAppData, 1),
    ANNOTATION_SLOTS, OP(Anno_SetDisableAnnoTouch, 1), OP(OnDisplayChange, 0), OP(TakeKeyboardFocus, 0),
    OP(SetRenderMethod, 1), OP(GetRenderMethod, 1),
    OP(ViewReserved1, 1), OP(ViewReserved2, 1), OP(ViewReserved3, 2), OP(ViewReserved4, 0), OP(ViewReserved5, 4),
    OP(ViewReserved6, 5), OP(ViewReserved7, 0), OP(ViewReserved8, 4), OP(ViewReserved9, 0), OP(ViewReserved10, 0),
    OP(ViewReserved11, 3), OP(ViewReserved12, 2), OP(ViewReserved13, 1), OP(ViewReserved14, 3), OP(ViewReserved15, 2),
    OP(ViewReserved16, 1), OP(ViewReserved17, 2), OP(ViewReserved18, 1), OP(ViewReserved19, 0), OP(ViewReserved20, 1));

SLOTS(VideoEngineSink,
    RAW(OnVideoCapDeviceChange, 2), OP(OnCaptureVideoData, 4), OP(OnKUBIDeviceEvent, 1), OP(SendRtpPacket, 2),
    OP(SendRtcpPacket, 4), OP(OnRecvAskForRecoverSequence, 2), OP(OnRecvFrameNtpTime, 2), OP(OnRecvDecoderError, 2),
    OP(OnParseAskForRecoverSequence, 2), OP(OnSendEncoderError, 2), OP(OnSendEncryptEstimate, 4), OP(OnSendEncrypt, 5),
    OP(OnRecvDecryptEstimate, 4), OP(OnRecvDecrypt, 5), OP(OnParseDecryptEstimate, 4), OP(OnParseDecrypt, 5),
    OP(OnSendBitstream, 9), OP(OnRecvBitstream, 9), OP(OnParseBitstream, 9), OP(OnRecvVideoData, 5));

SLOTS(VideoEngine2Sink,
    OP(SendRtpPacket, 2), OP(SendRtcpPacket, 4), OP(OnRecv2AskForRecoverSequence, 0), OP(OnRecv2FrameNtpTime, 2),
    OP(OnRecv2Event, 2), OP(OnRecv2VideoData, 4));

#define PANE_SLOTS(prefix) \
    OP(prefix##PaneClientLiteCallback1, 6), OP(prefix##PaneClientLiteCallback2, 3), OP(prefix##PaneClientLiteCallback3, 1)

SLOTS(ASEngineSink,
    OP(OnASViewObserverEvent, 2), OP(OnASViewControlEvent, 3), OP(OnASViewAnnoData, 4), OP(OnASViewAnnoMessage, 3),
    OP(SendRtpPacket, 2), OP(SendRtcpPacket, 4), OP(OnASVideoRecvAskForRecoverSequence, 4),
    OP(OnASRecvAskForRecoverSequence, 2), OP(OnASRecvFrameNtpTime, 2), OP(OnASRecvDecoderError, 2),
    OP(OnASVideoRecvArrivalJitter, 1), OP(OnASVideoParseAskForRecoverSequence, 4),
    OP(OnASParseAskForRecoverSequence, 2), OP(OnASVideoParseEvent, 1), OP(OnASSendExtensionData, 3),
    OP(OnASSendEncoderError, 2), OP(OnASSendEncryptEstimate, 4), OP(OnASSendEncrypt, 5), OP(OnASRecvDecryptEstimate, 4),
    OP(OnASRecvDecrypt, 5), OP(OnASParseDecryptEstimate, 4), OP(OnASParseDecrypt, 5), OP(OnASCaptureInitCapturer, 1),
    OP(OnASCaptureSharingMsg251, 1), OP(OnASCaptureSharingMsg253, 1), OP(OnASCaptureSharingMsg254, 1),
    OP(OnASCaptureSharingMsg256, 0), OP(OnASCaptureDeviceInfo, 5), OP(OnASCaptureSharingMsg259, 2),
    OP(OnASCaptureSharingMsg261, 1), OP(OnASCaptureCapturedDataEvent, 2), OP(OnASCaptureAnnoData, 4),
    OP(OnASCaptureAnnoMessage, 3), OP(OnASCaptureControlPlayerEvent, 2), OP(OnASCaptureMsMessage20, 0),
    OP(OnASCaptureServicePublished, 4), OP(OnASCaptureMsMessage22, 2), OP(OnASCaptureDeviceConnected, 1),
    OP(OnASCaptureDeviceDisconnected, 1), OP(OnASCaptureMsMessage25, 0), OP(OnASCaptureMsMessage26, 0),
    OP(OnASSendBitstream, 9), OP(OnASRecvBitstream, 9), OP(OnASParseBitstream, 9), OP(OnASVideoSendBitstream, 9),
    OP(OnASVideoRecvBitstream, 9), OP(OnASVideoParseBitstream, 9), OP(OnASCaptureCursorData, 6),
    OP(OnASCaptureASData, 9), OP(OnASRecvCursorData, 6), OP(OnASRecvASData, 9), PANE_SLOTS(OnASRecv),
    OP(OnASParseCursorData, 6), OP(OnASVideoRecvCursorData, 6), OP(OnASVideoRecvASData, 9), PANE_SLOTS(OnASVideoRecv),
    OP(OnASVideoParseCursorData, 6));
// clang-format on

#undef OP
#undef RAW

} // namespace vantu::test
