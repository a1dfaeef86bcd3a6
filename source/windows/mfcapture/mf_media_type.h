// Media Foundation's media types in the engine's terms.
#pragma once

#include <mfapi.h>

#include <optional>

#include "vantu/capture_device.h"

namespace vantu {

// An unknown subtype is no failure; it gives vtNone.
std::optional<VideoFormat> MFMediaType2VideoFormat(IMFMediaType* pType);
std::optional<VideoCapCapability> MFMediaType2VideoCapCapability(IMFMediaType* pType);

// Reads one of the frame-rate attributes. A denominator of 0 is a failure.
HRESULT GetFrameRate(IMFMediaType* pType, const GUID& attribute, float& fFramesPerSecond);

} // namespace vantu
