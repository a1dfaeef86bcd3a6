#include "capture/frame_marks.h"

#include <algorithm>

#include "core/arithmetic.h"
#include "core/frames/pixel_layout.h"

namespace vantu {
namespace {

// The smallest rectangles of each ratio whose sides are both even.
constexpr VideoSize k4To3Unit{8, 6};
constexpr VideoSize k16To9Unit{32, 18};
constexpr uint32_t kQuarterTurn = 90;

} // namespace

void CVideoCapCropping::ApplyCropping(IVideoFrame* pFrame) const
{
    VideoRegion source{};
    (void)pFrame->GetValidRegion(&source); // it fails only for a null pointer
    if (IsEmpty(source)) {
        VideoFormat format{};
        (void)pFrame->GetVideoFormat(&format); // it fails only for a null pointer
        source = {0, 0, format.ulWidth, format.ulHeight};
    }
    if (const std::optional<VideoRegion> cropped = ComputeCropRect(source))
        (void)pFrame->SetValidRegion(&*cropped); // the engine's own frame takes it
}

std::optional<VideoRegion> CVideoCapCropping::ComputeCropRect(const VideoRegion& source) const
{
    if (m_videocapcroppingmode != kCropping4To3 && m_videocapcroppingmode != kCropping16To9)
        return std::nullopt;
    const VideoSize unit = m_videocapcroppingmode == kCropping4To3 ? k4To3Unit : k16To9Unit;
    const uint32_t ulUnits = std::min(source.ulWidth / unit.ulWidth, source.ulHeight / unit.ulHeight);
    if (ulUnits == 0)
        return std::nullopt;

    const uint32_t ulWidth = ulUnits * unit.ulWidth;
    const uint32_t ulHeight = ulUnits * unit.ulHeight;
    return VideoRegion{AlignDown(source.ulX + (source.ulWidth - ulWidth) / 2, 2),
                       AlignDown(source.ulY + (source.ulHeight - ulHeight) / 2, 2), ulWidth, ulHeight};
}

// Stamps 0 as well, because a pooled frame keeps the stamp of its last use.
void CVideoCapRotation::ApplyRotation(IVideoFrame* pFrame) const
{
    const bool bTurned = m_videocaprotationmode >= kRotationMode90 && m_videocaprotationmode <= kRotationMode270;
    // The engine's own frame takes it.
    (void)pFrame->SetRotation(bTurned ? static_cast<uint32_t>(m_videocaprotationmode) * kQuarterTurn : 0);
}

} // namespace vantu
