// From the media types of a DirectShow camera to the engine's capabilities, and back to the type to ask the camera for.
#pragma once

#include <span>
#include <vector>

#include "vantu/capture_device.h"
#include "windows/dscapture/base/media_type.h"

namespace vantu {

// A video type with a complete header, and the ranges that go with it when the camera states any.
struct CapsCandidate
{
    CMediaType type;
    std::optional<VIDEO_STREAM_CONFIG_CAPS> caps;
};

// Adds the candidate's sizes to the list, leaving out what is there already.
void AppendCapa(const CapsCandidate& candidate, std::vector<VideoCapCapability>& capabilities);

// The type of the wanted size and subtype whose frame interval comes nearest; a rate of 0 or less asks for the fastest.
std::optional<CMediaType> ChooseMediaType(std::span<const CapsCandidate> candidates, const VideoFormat& format,
                                          float fFramesPerSecond);

} // namespace vantu
