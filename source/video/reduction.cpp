#include "video/reduction.h"

#include "video/frame_picture.h"
#include "video/geometry.h"

#include <algorithm>

namespace vantu {
namespace {

template <class Real>
VideoSize ScaleToLimit(VideoSize size, VideoSize limit)
{
    const Real aspect = AspectOf(size);
    const Real limitAspect = AspectOf(limit);
    VideoSize scaled = limit;
    if (limitAspect < aspect)
        scaled.ulHeight = TruncateUpTo(Real(limit.ulWidth) / aspect, limit.ulHeight);
    else if (limitAspect > aspect)
        scaled.ulWidth = TruncateUpTo(Real(limit.ulHeight) * aspect, limit.ulWidth);
    return {EvenDown(scaled.ulWidth), EvenDown(scaled.ulHeight)};
}

// What is left of a scaled extent without the pixels that rounding the source to even has added on either side.
uint32_t ValidExtent(uint32_t ulScaled, uint32_t ulOffset, uint32_t ulSourceExtent)
{
    const uint32_t ulAdded = ulOffset * (ulSourceExtent % 2 == 0 ? 2 : 1);
    return ulScaled - std::min(ulAdded, ulScaled);
}

} // namespace

template <class Real>
Reduction PlanReduction(const VideoRegion& valid, VideoSize limit)
{
    const auto [x, y, w, h] = valid;
    const uint32_t dx = x % 2;
    const uint32_t dy = y % 2;
    const VideoSize cut{EvenUp(w + dx), EvenUp(h + dy)};
    if (Fits(cut, limit))
        return {false, {x - dx, y - dy, cut.ulWidth, cut.ulHeight}, cut, {dx, dy, w, h}};

    const VideoSize size = ScaleToLimit<Real>({w, h}, limit);
    return {true,
            {x - dx, y - dy, w, h},
            size,
            {dx, dy, ValidExtent(size.ulWidth, dx, w), ValidExtent(size.ulHeight, dy, h)}};
}

template Reduction PlanReduction<float>(const VideoRegion&, VideoSize);
template Reduction PlanReduction<double>(const VideoRegion&, VideoSize);

bool ApplyReduction(const TraceSite& site, CVideoProcess& process, const Reduction& plan, const PictureView& whole,
                    const PictureView& dst)
{
    if (!plan.bScaled) {
        CVideoHelper::Copy_I420(Crop(whole, plan.source), dst);
        return true;
    }
    if (process.Downsample_I420_2_I420(Crop(whole, plan.source), dst))
        return true;
    site.Error("CVideoProcess::Downsample_I420_2_I420 failed!");
    return false;
}

} // namespace vantu
