// The share box: a presenter's laptop, plugged into an HDMI capture card of a room appliance.
// GetMethod("CreateVOPABOXASSource") and GetMethod("DestroyVOPABOXASSource") give the two functions below.
#pragma once

#include <stdint.h>

namespace vantu {

enum CaptureCardState : int32_t
{
    kCardSignalPresent = 0,
    kCardNoSignal = 1,
    kCardFound = 2,
    kCardMissing = 3,
};

struct CaptureCardAudioFormat
{
    uint32_t ulSampleRate;
    uint32_t ulChannels;
    uint32_t ulBytesPerSample;
};

// Implemented by the host. It is called on the card's threads as well as on the host's own, and must not call back
// into the source. Data is valid only during the call.
class CaptureCardSink
{
public:
    // Never called; it keeps the others in their slots.
    virtual void Reserved() {}
    virtual void OnVOPABOXASSourceChange(CaptureCardState state) = 0;
    // One I420 picture; only while a signal is present.
    virtual void OnVideoFrame(const uint8_t* pData, uint32_t ulLength, uint32_t ulWidth, uint32_t ulHeight) = 0;
    // Interleaved samples; only while a signal is present, and only from cards that have audio.
    virtual void OnAudioData(const uint8_t* pData, uint32_t ulLength, const CaptureCardAudioFormat* pFormat,
                             uint32_t ulFormatSize) = 0;

protected:
    ~CaptureCardSink() = default;
};

// Finds a card, keeps it capturing and follows cards that are plugged in and out. szName is the unique string of a
// video device that the host itself uses, or null.
class IVOPABOXASSource
{
public:
    // Reports kCardFound or kCardMissing. A card that szName names is left to the host.
    virtual void StartCapture(const char* szName, uint32_t ulLen) = 0;
    // Whether szName names the card being captured.
    virtual bool SameWithASSouceDevice(const char* szName, uint32_t ulLen) = 0;
    virtual void StopCapture() = 0;
    // Hosts call DestroyVOPABOXASSource instead.
    virtual ~IVOPABOXASSource() = default;
};

// Both give 0 on success, else 1. Call them on one thread, which must run a message loop for hot-plugging to work.
using CreateVOPABOXASSourceFunction = int32_t (*)(CaptureCardSink* pSink, IVOPABOXASSource** ppSource);
using DestroyVOPABOXASSourceFunction = int32_t (*)(IVOPABOXASSource* pSource);

} // namespace vantu
