// The other side of LibXIStream2.dll: how a device gets behind it.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace vantu {

enum class XisMedium : uint32_t
{
    kVideo,
    kAudio,
};

enum class XisStep : uint32_t
{
    kOpen,
    kSetBuffering,
    kSetFormat,
    kSetCallback,
    kStart,
    kStop,
    kClose,
};

// One video or audio device.
class IXisDriver
{
public:
    // False refuses the step; stopping and closing cannot be refused. The values are the numbers given with the call.
    [[nodiscard]] virtual bool Perform(XisStep step, const int32_t* plValues, size_t count) = 0;

protected:
    ~IXisDriver() = default;
};

extern "C" {

void XIS_PlugDevice(IXisDriver* pDriver, XisMedium medium, const wchar_t* szId);
// The driver is not called after this.
void XIS_UnplugDevice(IXisDriver* pDriver);
// Calls the user's callback on this thread; false when the device is not started.
[[nodiscard]] bool XIS_DeliverData(IXisDriver* pDriver, const uint8_t* pData, int32_t lPitchOrLength);
}

} // namespace vantu
