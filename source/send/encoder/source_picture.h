// Describes frames to the codec, without copying them.
#pragma once

#include "core/frames/sharing_frame.h"
#include "tov/tov.h"

#include <vector>

namespace vantu {

// The video types that the codec takes.
constexpr FrameRules kEncodableFrames{
    {vtI420, vtYV12, vtNV12, vtNV21, vtYUY2, vtUYVY, vtBGR24, vtBGR24VFlip, vtRGB24, vtRGB24VFlip, vtBGRA}, "unknown"};

// Nothing for a type that the codec does not take.
std::optional<SourcePicture> MakeSourcePicture(const FrameView& frame);
std::optional<SourcePicture> MakeSourcePicture(const ASFrame& frame);

// Tells the codec what has changed on a screen since the last frame that it saw.
class CChangedRegions
{
public:
    // The frame's own regions if it follows that frame, else all of it. Lasts until the next call.
    std::span<const tovRect> Of(const ASFrame& frame);
    void MarkEncoded(const ASFrame& frame) { m_lastFrameId = frame.ulId; }

    tovRect First() const { return m_regions.empty() ? tovRect{} : m_regions.front(); }

private:
    std::vector<tovRect> m_regions;
    std::optional<uint32_t> m_lastFrameId;
};

} // namespace vantu
