// The facade of everything that produces video: cameras, still images, the login screen and mixers.
// vantu/veneer.h has the rules for all facades.
#pragma once

#include "vantu/camera_control.h"
#include "vantu/veneer/handles.h"
#include "vantu/video_capturer.h"
#include "vantu/video_mixer.h"
#include "vantu/video_sources.h"

namespace vantu {

// How VideoCameraPTZFCreate reaches a camera's motors.
enum PTZFKind : uint32_t
{
    // The numbers are written out and the underlying type is fixed, so the values passed across
    // the interface stay the same when a kind is added. Add new ones at the end.
    kPTZFThroughCamera = 0,
    // The parameter is passed by pointer, which lets null stand for the default: a pointer to 3
    // selects COM3, and null selects COM1.
    kPTZFThroughVisca = 1,        // The parameter is the COM port's number; null means 1.
    kPTZFThroughRoboticStand = 2, // Not provided by this engine.
};

// An abstract interface in which sources are made, joined to consumers and started by handle. For
// a camera the path runs from a device maker to a device, from the device to a capture, and from
// the capture to renderers or a send channel. Still images, the login screen and mixers skip the
// device steps and connect to the second kind of send channel. Each object goes back to the
// Destroy operation that matches its Create. Results arrive through out-parameters, with KvResult
// left for success or failure, so check it before using them.
class VideoCapture
{
public:
    // Devices: see IVideoCapDeviceMaker, IVideoCapDevice and IVideoCapDeviceWin. A null maker lists the cameras anew.
    virtual KvResult CreateDeviceMaker(IVideoCapDeviceMaker** phMaker) = 0;
    // The pointer comes by value, so the caller's variable still holds the old address afterwards
    // and should be cleared.
    virtual KvResult DestroyDeviceMaker(IVideoCapDeviceMaker* hMaker) = 0;
    virtual KvResult NumberOfCaptureDevices(IVideoCapDeviceMaker* hMaker, uint32_t* pulCount) = 0;
    // ulIndex counts within one listing. With a null maker each call makes a new listing, so a
    // camera plugged in between NumberOfCaptureDevices and this call can shift the indices. Hold
    // one maker across both calls to keep them in step.
    virtual KvResult CreateDevice(IVideoCapDeviceMaker* hMaker, uint32_t ulIndex, IVideoCapDevice** phDevice) = 0;
    virtual KvResult DestroyDevice(IVideoCapDevice* hDevice) = 0;
    virtual KvResult GetDeviceReadableName(IVideoCapDevice* hDevice, char* szName, uint32_t* pulLen) = 0;
    virtual KvResult GetDeviceUniqueString(IVideoCapDevice* hDevice, char* szName, uint32_t* pulLen) = 0;
    // "usb:VVVV:PPPP", which needs 14 bytes. *pulLen gives the room and receives 13, or 0 for a camera not on USB.
    virtual KvResult GetDeviceUsbIdString(IVideoCapDevice* hDevice, char* szId, uint32_t* pulLen) = 0;
    // The result itself is the answer, as there is no out-parameter. Compare it with kOk instead
    // of using it as a boolean. Ask this before ShowDeviceProperties.
    virtual KvResult CanShowDeviceProperties(IVideoCapDevice* hDevice) = 0;
    virtual KvResult ShowDeviceProperties(IVideoCapDevice* hDevice, WindowHandle hParent, const char* szCaption,
                                          uint32_t ulReserved) = 0;
    virtual KvResult GetDeviceCameraLevel(IVideoCapDevice* hDevice, uint32_t* pulLevel) = 0;
    // No operation here counts the capabilities, so a caller that walks through them with ulIndex
    // has only the result to tell it where they end.
    virtual KvResult GetDeviceCapabilities(IVideoCapDevice* hDevice, uint32_t ulIndex,
                                           VideoCapCapability* pCapability) = 0;
    virtual KvResult GetDeviceFramework(IVideoCapDevice* hDevice, uint32_t* pulFramework) = 0;
    // pulFramework is an input here, as its const shows, whereas GetDeviceFramework writes through
    // its pointer. The converted device comes back as a separate object in *ppDevice, and hDevice
    // itself is not replaced.
    virtual KvResult Win_ConvertDeviceToDevice(IVideoCapDevice* hDevice, const uint32_t* pulFramework,
                                               IVideoCapDevice** ppDevice) = 0;
    // The path is wide text, while the names from GetDeviceReadableName and GetDeviceUniqueString
    // are char strings; those need converting before a comparison. Here too the answer lies in the
    // result.
    virtual KvResult IsDeviceItMe(IVideoCapDevice* hDevice, const wchar_t* szDevicePath) = 0;
    // Switch the sink's OnVideoCapDeviceChange, which needs the starting thread to pump messages.
    virtual KvResult StartDeviceDetection() = 0;
    // Neither detection call takes a handle, so this is one switch for the whole facade and not
    // one for each maker or device.
    virtual KvResult StopDeviceDetection() = 0;

    // Capture: see IVideoCapturer and IVideoCrossBar. A null format leaves the choice to the camera.
    virtual KvResult CreateCapture(IVideoCapDevice* hDevice, const VideoFormat* pFormat, float fFrameRate,
                                   VideoCaptureHandle* phCapture) = 0;
    virtual KvResult DestroyCapture(VideoCaptureHandle hCapture) = 0;
    // Opens the same camera anew, stopped. Connections, effects, camera control and the frame count stay.
    virtual KvResult RecreateCapture(VideoCaptureHandle hCapture, const VideoFormat* pFormat, float fFrameRate) = 0;
    // Needed again after RecreateCapture, which leaves the capture stopped even if it was running
    // before.
    virtual KvResult StartCapture(VideoCaptureHandle hCapture) = 0;
    virtual KvResult StopCapture(VideoCaptureHandle hCapture) = 0;
    // When CreateCapture got a null format, this is the way to learn what the camera chose. Read
    // it again after RecreateCapture, which can change both format and rate.
    virtual KvResult GetCaptureOutputVideoFormat(VideoCaptureHandle hCapture, VideoFormat* pFormat,
                                                 float* pfFramesPerSecond) = 0;
    virtual KvResult GetCaptureCurrentDevice(VideoCaptureHandle hCapture, IVideoCapDevice** ppDevice) = 0;
    virtual KvResult GetCaptureCrossBarInput(VideoCaptureHandle hCapture, uint32_t ulIndex, char* szName,
                                             uint32_t* pulLen) = 0;
    virtual KvResult GetCaptureCrossBarOutput(VideoCaptureHandle hCapture, uint32_t ulIndex, char* szName,
                                              uint32_t* pulLen) = 0;
    // Inputs and outputs are numbered separately, by the indices of the two name getters above.
    // Both arguments are plain uint32_t, so swapping them compiles and connects the wrong pins.
    virtual KvResult ConnectCaptureCrossBar(VideoCaptureHandle hCapture, uint32_t ulInput, uint32_t ulOutput) = 0;
    virtual KvResult GetCaptureCrossBarConnectedTo(VideoCaptureHandle hCapture, uint32_t* pulInput,
                                                   uint32_t* pulOutput) = 0;

    // Camera control: see IPTZFControllor and its feature interfaces. kFailed without VideoCameraPTZFCreate; with it,
    // Start, Continue, Stop and Support give kOk whatever the camera does.
    virtual KvResult VideoCameraPTZFCreate(VideoCaptureHandle hCapture, PTZFKind kind,
                                           const uint32_t* pulParameter) = 0;
    // After this the other PTZF operations give kFailed until VideoCameraPTZFCreate is called
    // again.
    virtual KvResult VideoCameraPTZFDestroy(VideoCaptureHandle hCapture) = 0;
    // Each speed has to fit in -128 to 127. A larger int is narrowed silently, and 200 arrives as
    // -56, which reverses its sign. As kOk comes back whatever the camera does, it is no proof of
    // movement.
    virtual KvResult VideoCameraPTZFStart(VideoCaptureHandle hCapture, int8_t nPan, int8_t nTilt, int8_t nZoom,
                                          int8_t nFocus, uint32_t ulDurationMs) = 0;
    // It takes no duration, unlike VideoCameraPTZFStart, so it cannot be used to set a new time
    // limit.
    virtual KvResult VideoCameraPTZFContinue(VideoCaptureHandle hCapture, int8_t nPan, int8_t nTilt, int8_t nZoom,
                                             int8_t nFocus) = 0;
    virtual KvResult VideoCameraPTZFStop(VideoCaptureHandle hCapture, int8_t nPan, int8_t nTilt, int8_t nZoom,
                                         int8_t nFocus) = 0;
    // The answer is in the four flags and not in the result. Set them to false before the call, so
    // that a camera that does not answer cannot leave them undefined.
    virtual KvResult VideoCameraPTZFSupport(VideoCaptureHandle hCapture, bool* pbPan, bool* pbTilt, bool* pbZoom,
                                            bool* pbFocus) = 0;
    // The preset operations are not among those that give kOk regardless, so their results are
    // worth checking. Read the count before offering any preset to a user.
    virtual KvResult VideoCameraPTZFSupportPreset(VideoCaptureHandle hCapture, uint32_t* pulCount) = 0;
    virtual KvResult VideoCameraPTZFSetPreset(VideoCaptureHandle hCapture, uint32_t ulIndex) = 0;
    virtual KvResult VideoCameraPTZFGotoPreset(VideoCaptureHandle hCapture, uint32_t ulIndex) = 0;
    virtual KvResult VideoCameraPTZFSupportIntelligentZoom(VideoCaptureHandle hCapture, bool* pbSupported) = 0;
    virtual KvResult VideoCameraPTZFGetIntelligentZoom(VideoCaptureHandle hCapture, bool* pbEnabled) = 0;
    virtual KvResult VideoCameraPTZFSetIntelligentZoom(VideoCaptureHandle hCapture, bool bEnable) = 0;

    // The virtual background: see IVideoBackgroundExtractor. kFailed without BackgroundExtract_Add.
    virtual KvResult BackgroundExtract_Add(VideoCaptureHandle hCapture) = 0;
    virtual KvResult BackgroundExtract_AutoCalcBackgroundStatInfo(VideoCaptureHandle hCapture,
                                                                  BackgroundStatInfo* pInfo) = 0;
    // Unlike the automatic form it takes a point, given as floats, and fills the same structure.
    virtual KvResult BackgroundExtract_CalcBackgroundStatInfo(VideoCaptureHandle hCapture, float x, float y,
                                                              BackgroundStatInfo* pInfo) = 0;
    // Takes the structure that either calculation above fills. A host can keep that result and
    // hand it back later without calculating again; the const shows that it is only read here.
    virtual KvResult BackgroundExtract_InputBackgroundStatInfo(VideoCaptureHandle hCapture,
                                                               const BackgroundStatInfo* pInfo) = 0;
    virtual KvResult BackgroundExtract_SelectVirtulBackgroundImage(VideoCaptureHandle hCapture,
                                                                   BitmapHandle hBitmap) = 0;
    virtual KvResult BackgroundExtract_EnableHardwareAcceleration(VideoCaptureHandle hCapture, bool bEnable) = 0;
    // Undoes BackgroundExtract_Add. The other operations of this group then give kFailed until it
    // is added again.
    virtual KvResult BackgroundExtract_Remove(VideoCaptureHandle hCapture) = 0;

    // The flag is a uint8_t, so an int is cut to its low byte: 256 becomes 0 and would switch the
    // effect off. Pass 0 or 1. EnableVideoDataCB takes the same type.
    virtual KvResult EnableFaceBeautification(VideoCaptureHandle hCapture, uint8_t bEnable) = 0;
    virtual KvResult SetCaptureCroppingMode(VideoCaptureHandle hCapture, int32_t nMode) = 0;
    virtual KvResult GetCaptureCroppingMode(VideoCaptureHandle hCapture, int32_t* pnMode) = 0;
    virtual KvResult SetCaptureRotationMode(VideoCaptureHandle hCapture, int32_t nMode) = 0;
    virtual KvResult GetCaptureRotationMode(VideoCaptureHandle hCapture, int32_t* pnMode) = 0;
    // Switches the sink's OnCaptureVideoData.
    virtual KvResult EnableVideoDataCB(VideoCaptureHandle hCapture, uint8_t bEnable) = 0;
    // The frames that the camera has delivered since CreateCapture.
    virtual KvResult GetCaptureFrameCount(VideoCaptureHandle hCapture, uint32_t* pulCount) = 0;

    // A capture feeds any number of consumers (IVideoTeeOutput), the other sources one (IVideoOutput).
    virtual KvResult ConnectMixerToSendChannel2(VideoMixerHandle hMixer, VideoSend2Handle hSender) = 0;
    // This source feeds one consumer at a time, so moving it to another sender begins with
    // DisconnectStillImageFromSendChannel2. The login source follows the same rule.
    virtual KvResult ConnectStillImageToSendChannel2(IStillImageSource* hSource, VideoSend2Handle hSender) = 0;
    virtual KvResult ConnectHBLoginToSendChannel2(IHBLoginSource* hSource, VideoSend2Handle hSender) = 0;
    virtual KvResult ConnectCaptureToRenderer(VideoCaptureHandle hCapture, IVideoInput* hRenderer) = 0;
    // Both renderer calls take an IVideoInput pointer, so the compiler cannot tell a main renderer
    // from a sub-renderer. The name of the call decides, and the disconnecting call has to be the
    // one that matches.
    virtual KvResult ConnectCaptureToSubRenderer(VideoCaptureHandle hCapture, IVideoInput* hSubRenderer) = 0;
    // A capture goes to a VideoSendHandle, while the mixer, still image and login source go to a
    // VideoSend2Handle.
    virtual KvResult ConnectCaptureToSendChannel(VideoCaptureHandle hCapture, VideoSendHandle hSender) = 0;
    virtual KvResult DisconnectMixerFromSendChannel2(VideoMixerHandle hMixer, VideoSend2Handle hSender) = 0;
    virtual KvResult DisconnectStillImageFromSendChannel2(IStillImageSource* hSource, VideoSend2Handle hSender) = 0;
    virtual KvResult DisconnectHBLoginFromSendChannel2(IHBLoginSource* hSource, VideoSend2Handle hSender) = 0;
    // The renderer has to be named because the capture may be feeding others, which stay
    // connected.
    virtual KvResult DisconnectCaptureFromRenderer(VideoCaptureHandle hCapture, IVideoInput* hRenderer) = 0;
    virtual KvResult DisconnectCaptureFromSubRenderer(VideoCaptureHandle hCapture, IVideoInput* hSubRenderer) = 0;
    virtual KvResult DisconnectCaptureFromSendChannel(VideoCaptureHandle hCapture, VideoSendHandle hSender) = 0;

    // See IStillImageSource. The image is copied; a null region means all of it.
    virtual KvResult CreateStillImageSource(const uint8_t* pImageData, const VideoFormat* pFormat,
                                            const VideoRegion* pRegion, float fFramesPerSecond,
                                            IStillImageSource** phSource) = 0;
    // The source works from its own copy of the image, so the caller's buffer may be freed as soon
    // as CreateStillImageSource has returned and need not live until here.
    virtual KvResult DestroyStillImageSource(IStillImageSource* hSource) = 0;
    virtual KvResult StartStillImageSource(IStillImageSource* hSource) = 0;
    virtual KvResult StopStillImageSource(IStillImageSource* hSource) = 0;

    // See IHBLoginSource.
    virtual KvResult HBLoginSource_Create(IHBLoginSource** phSource) = 0;
    virtual KvResult HBLoginSource_Destroy(IHBLoginSource* hSource) = 0;
    virtual KvResult HBLoginSource_Start(IHBLoginSource* hSource) = 0;
    virtual KvResult HBLoginSource_Stop(IHBLoginSource* hSource) = 0;
    virtual KvResult HBLoginSource_UIEnterMeetingID(IHBLoginSource* hSource, const char* szMeetingID,
                                                    const char* szPairingCode, uint32_t msgtype) = 0;
    // The error form has no msgtype, unlike HBLoginSource_UIEnterMeetingID. Meeting ID and pairing
    // code are both plain strings, so a swapped pair compiles unnoticed.
    virtual KvResult HBLoginSource_UIEnterMeetingIDError(IHBLoginSource* hSource, const char* szMeetingID,
                                                         const char* szPairingCode) = 0;
    virtual KvResult HBLoginSource_UIEnterPassword(IHBLoginSource* hSource, const char* szMeetingID,
                                                   const char* szPassword, bool bShowPassword,
                                                   const char* szPairingCode, uint32_t msgtype) = 0;
    // bShowPassword stands between the password and the pairing code, as in the form without the
    // error. Pass the same value to both, or the display of the password changes when the error
    // appears.
    virtual KvResult HBLoginSource_UIEnterPasswordError(IHBLoginSource* hSource, const char* szMeetingID,
                                                        const char* szPassword, bool bShowPassword,
                                                        const char* szPairingCode) = 0;
    virtual KvResult HBLoginSource_UIEnterHostKey(IHBLoginSource* hSource, const char* szMeetingID,
                                                  const char* szHostKey, const char* szPairingCode) = 0;
    virtual KvResult HBLoginSource_UIEnterHostKeyError(IHBLoginSource* hSource, const char* szMeetingID,
                                                       const char* szHostKey, const char* szPairingCode) = 0;

    // See IVideoMixer and IVideoMixerInputPort. Edges are fractions of the background, which has to be set first; a
    // picture's must come to even pixel positions. The getters skip null pointers.
    virtual KvResult VideoMixer_Create(VideoMixerHandle* phMixer) = 0;
    virtual KvResult VideoMixer_Destroy(VideoMixerHandle hMixer) = 0;
    virtual KvResult VideoMixer_Start(VideoMixerHandle hMixer) = 0;
    virtual KvResult VideoMixer_Stop(VideoMixerHandle hMixer) = 0;
    // No byte count is passed, so pPicData has to hold a whole picture of ulWidth by ulHeight. On
    // a background 1000 pixels wide, an fLeft of 0.25 gives pixel 250, which is even and fits the
    // rule; 0.255 gives 255, which does not.
    virtual KvResult VideoMixer_AddPicture(VideoMixerHandle hMixer, uint32_t ulId, const uint8_t* pPicData,
                                           uint32_t ulWidth, uint32_t ulHeight, float fLeft, float fTop, float fRight,
                                           float fBottom) = 0;
    virtual KvResult VideoMixer_DelPicture(VideoMixerHandle hMixer, uint32_t ulId) = 0;
    // Hands out a pointer to the picture data instead of filling a buffer. The caller must not
    // free it or write to it, and should not keep it past VideoMixer_DelPicture.
    virtual KvResult VideoMixer_GetPicture(VideoMixerHandle hMixer, uint32_t ulId, const uint8_t** ppPicData,
                                           uint32_t* pulWidth, uint32_t* pulHeight, float* pfLeft, float* pfTop,
                                           float* pfRight, float* pfBottom) = 0;
    // Comes before pictures and ports are placed, since their edges are measured against it. The
    // same fraction is a different pixel on each size: 0.25 is 320 on a width of 1280, but 480 on
    // 1920.
    virtual KvResult VideoMixer_SetBackground(VideoMixerHandle hMixer, const uint8_t* pbgData, uint32_t ulbgWidth,
                                              uint32_t ulbgHeight) = 0;
    // The rate is a whole number, unlike the float rates of captures and still images, so 29.97
    // would be cut to 29.
    virtual KvResult VideoMixer_SetFrameRate(VideoMixerHandle hMixer, uint32_t ulFramePerSec) = 0;
    // The host chooses the ports' ids. VideoRecvChannel::Connect feeds a port.
    virtual KvResult VideoMixer_AddInputPort(VideoMixerHandle hMixer, uint32_t ulInputPortId) = 0;
    virtual KvResult VideoMixer_DelInputPort(VideoMixerHandle hMixer, uint32_t ulInputPortId) = 0;
    // Visibility and all four edges are set together. To hide a port without moving it, read its
    // edges with VideoMixer_InputPort_Get and pass them back with bShow false.
    virtual KvResult VideoMixer_InputPort_Set(VideoMixerHandle hMixer, uint32_t ulInputPortId, bool bShow, float fLeft,
                                              float fTop, float fRight, float fBottom) = 0;
    virtual KvResult VideoMixer_InputPort_Get(VideoMixerHandle hMixer, uint32_t ulInputPortId, bool* pbShow,
                                              float* pfLeft, float* pfTop, float* pfRight, float* pfBottom) = 0;
    // Concerns the port's picture only. The port keeps its id until VideoMixer_DelInputPort.
    virtual KvResult VideoMixer_InputPort_ClearFrame(VideoMixerHandle hMixer, uint32_t ulInputPortId) = 0;

    // Public and virtual, unlike the destructor of ASEngineSink, so deleting through a
    // VideoCapture pointer runs the implementing class's destructor.
    virtual ~VideoCapture() = default;
};

} // namespace vantu
