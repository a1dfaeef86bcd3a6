/*
 * Rotates and scales pictures plane by plane with libyuv, and turns a picture of another format
 * into an upright I420 one. CUprightConverter converts first and rotates second, because rotation
 * moves single bytes and would tear packed pixels apart. Its result is a view of the source or of
 * one of its own buffers, so it lasts only as long as those pixels do, and the next call may
 * overwrite them. CScaler likewise keeps its intermediate planes in members.
 */
#include "tov/picture/geometry.h"

#include <libyuv/rotate.h>
#include <libyuv/scale.h>

namespace vantu::codec {
namespace {

// Indexed by tovRotation, so the order must match that enumeration.
constexpr libyuv::RotationMode kRotationModes[] = {libyuv::kRotate0, libyuv::kRotate90, libyuv::kRotate180,
                                                   libyuv::kRotate270};

bool SwapsAxes(tovRotation rotation)
{
    return rotation == kTovRotate90 || rotation == kTovRotate270;
}

void ScaleOnce(const Plane& source, const Plane& destination, libyuv::FilterMode filter)
{
    libyuv::ScalePlane(source.data, source.stride, source.width, source.height, destination.data, destination.stride,
                       destination.width, destination.height, filter);
}

// libyuv's box filter weighs pixels evenly only when whole boxes of them fall on each destination pixel.
bool SuitsBoxFilter(const Plane& source, const Plane& destination)
{
    constexpr int kLargestBox = 16;
    // Enlarging gives a box of 0, which fails the comparison below. Both sides must shrink by the
    // same whole factor.
    const int box = source.width / destination.width;
    return box <= kLargestBox && source.width == box * destination.width && source.height == box * destination.height;
}

// A bilinear filter weighs pixels about evenly when it shrinks to no less than two thirds, and exactly so when it
// halves. Anything else would make some strokes of a text bold and others faint, so a side gets there in such steps.
int NextSide(int side, int target)
{
    // At least two thirds of the side remains; enlarging passes as well.
    const auto isGentle = [side](int next) { return 2 * side <= 3 * next; };
    if (isGentle(target) || side == 2 * target)
        return target;
    // Up to three times the target, a side first goes to exactly twice the target, even if it must
    // grow, so that the last step halves it. From 1000 to 300 the sides are 500, 600 and 300.
    return isGentle(2 * target) ? 2 * target : (side + 1) / 2;
}

} // namespace

tovResult Rotate(const Picture& source, tovRotation rotation, const Picture& destination)
{
    // A quarter turn swaps width and height, so the destination must have them swapped.
    const bool bFits = SwapsAxes(rotation) ? source.width == destination.height && source.height == destination.width
                                           : source.SameSize(destination);
    if (!bFits)
        return Code_InvalidArgument;

    for (int i = 0; i < kTovMaxPlanes; ++i) {
        if (!source[i].Empty())
            libyuv::RotatePlane(source[i].data, source[i].stride, destination[i].data, destination[i].stride,
                                source[i].width, source[i].height, kRotationModes[rotation]);
    }
    return Code_Ok;
}

tovResult CScaler::Scale(const Picture& source, const Picture& destination)
{
    tovResult result = Code_Ok;
    for (int i = 0; i < kTovMaxPlanes && result == Code_Ok; ++i)
        result = Scale(source[i], destination[i]);
    return result;
}

tovResult CScaler::Scale(Plane source, const Plane& destination)
{
    if (source.Empty() || destination.Empty()) {
        FillPlane(destination, kNeutralChroma); // Only chroma planes can be empty.
        return Code_Ok;
    }
    if (SuitsBoxFilter(source, destination)) {
        ScaleOnce(source, destination, libyuv::kFilterBox);
        return Code_Ok;
    }

    // The sides advance independently, and one that has reached its target stays there. The loop
    // stops when the next step would reach both, and that step writes straight into the
    // destination.
    for (int step = 0;; ++step) {
        const int width = NextSide(source.width, destination.width);
        const int height = NextSide(source.height, destination.height);
        if (width == destination.width && height == destination.height)
            break;
        // Two buffers take turns, because the source is by now the plane written in the previous
        // step and must not be overwritten while it is read.
        const auto next = m_steps[step % 2].GetPlane(width, height);
        if (!next)
            return Code_OutOfMemory;
        ScaleOnce(source, *next, libyuv::kFilterBilinear);
        source = *next;
    }
    ScaleOnce(source, destination, libyuv::kFilterBilinear);
    return Code_Ok;
}

tovResult CUprightConverter::Convert(const Picture& source, tovRotation rotation, Picture& upright)
{
    // An I420 picture that needs no turn is passed on without copying, so upright then shares the
    // pixels of the source.
    upright = source;
    if (source.format != VIDEOFMT_I420) {
        const auto converted = m_converted.GetPicture(VIDEOFMT_I420, source.width, source.height);
        if (!converted)
            return Code_OutOfMemory;
        if (const tovResult result = m_converter.Convert(source, *converted); result != Code_Ok)
            return result;
        upright = *converted;
    }
    if (rotation == kTovRotate0)
        return Code_Ok;

    // Rotation needs a buffer apart from m_converted, which may be what it reads from.
    const auto rotated = SwapsAxes(rotation) ? m_rotated.GetPicture(VIDEOFMT_I420, source.height, source.width)
                                             : m_rotated.GetPicture(VIDEOFMT_I420, source.width, source.height);
    if (!rotated)
        return Code_OutOfMemory;
    const tovResult result = Rotate(upright, rotation, *rotated);
    upright = *rotated;
    return result;
}

} // namespace vantu::codec
