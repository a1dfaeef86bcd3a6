// The interface of LibXIStream2.dll, through which the engine reaches HDMI capture cards. The engine links it at load
// time. The library has no hardware code: its devices are those that a driver has plugged in (xistream_driver.h).
//
// Every function may be called on any thread, except from a callback.
#pragma once

#include <stdint.h>

namespace vantu {

// An open device. It stays valid until it is closed, also after a failed start or when the device has gone.
struct XisCapture;

// Windows' longest path, which this header names without its headers.
constexpr uint32_t kXisMaxPath = 260;

struct XisCaptureInfo
{
    wchar_t szDShowID[kXisMaxPath]; // the device path, in lower case
};

constexpr int32_t kXisYuy2 = 3;

// On the device's thread: a picture and its line pitch, or samples and their length; both in bytes.
using XisCallback = void (*)(const uint8_t* pData, int32_t lPitchOrLength, void* pContext);

extern "C" {

// Counted. No device can be seen outside a pair.
[[nodiscard]] bool XIS_Initialize();
[[nodiscard]] bool XIS_Uninitialize();

int32_t XIS_GetVideoCaptureCount();
[[nodiscard]] bool XIS_GetVideoCaptureInfo(int32_t lIndex, XisCaptureInfo* pInfo);
// Null when there is no such device, or it is open already.
XisCapture* XIS_OpenVideoCapture(const wchar_t* szId);
[[nodiscard]] bool XIS_SetVideoCaptureBuffering(XisCapture* hCapture, int32_t lPictures);
// The duration of a picture is in units of 100 ns.
[[nodiscard]] bool XIS_SetVideoCaptureFormat(XisCapture* hCapture, int32_t lColourFormat, int32_t lWidth,
                                             int32_t lHeight, int32_t lFrameDuration);
[[nodiscard]] bool XIS_SetVideoCaptureCallbackEx(XisCapture* hCapture, XisCallback pfnCallback, void* pContext,
                                                 int32_t lReserved);
[[nodiscard]] bool XIS_StartVideoCapture(XisCapture* hCapture);
// Waits for a callback that is running.
void XIS_StopVideoCapture(XisCapture* hCapture);
void XIS_CloseVideoCapture(XisCapture* hCapture);

int32_t XIS_GetAudioCaptureCount();
[[nodiscard]] bool XIS_GetAudioCaptureInfoEx(int32_t lIndex, XisCaptureInfo* pInfo);
XisCapture* XIS_OpenAudioCaptureEx(const wchar_t* szId);
[[nodiscard]] bool XIS_SetAudioCaptureFormat(XisCapture* hCapture, int32_t lSampleRate, int32_t lChannels,
                                             int32_t lFrameBytes, int32_t lFrameCount);
[[nodiscard]] bool XIS_SetAudioCaptureCallbackEx(XisCapture* hCapture, XisCallback pfnCallback, void* pContext);
[[nodiscard]] bool XIS_StartAudioCapture(XisCapture* hCapture);
void XIS_StopAudioCapture(XisCapture* hCapture);
void XIS_CloseAudioCapture(XisCapture* hCapture);
}

} // namespace vantu
