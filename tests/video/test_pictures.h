// Paints and reads pictures of every type with arithmetic of its own, independent of the engine's conversions.
#pragma once

#include "support/frames.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace vantu {

struct Rgb
{
    int r, g, b;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{240, 240, 240};
constexpr Rgb kGray{120, 120, 120};
constexpr Rgb kRed{220, 30, 30};
constexpr Rgb kGreen{30, 200, 50};
constexpr Rgb kBlue{30, 40, 220};

// Within what conversions and scaling may change.
bool operator==(const Rgb& a, const Rgb& b);
std::ostream& operator<<(std::ostream& out, const Rgb& colour);

using Scene = std::function<Rgb(uint32_t x, uint32_t y)>;

Scene Plain(Rgb colour);
// Clockwise from the top left: red, green, blue, white. Gray outside the region.
Scene Quadrants(const VideoRegion& region);

// An empty region is passed on as it is.
RefPtr<IVideoFrame> PaintFrame(const VideoFormat& format, const Scene& scene, const VideoRegion& region = {},
                               uint32_t ulRotation = 0);
// An alpha plane followed by I420.
std::vector<uint8_t> PaintOverlay(VideoSize size, Rgb colour, uint8_t alpha);

// Of an I420, YV12 or BGR24 frame.
Rgb ColourAt(const RefPtr<IVideoFrame>& pFrame, uint32_t x, uint32_t y);
// The colours near a region's corners, clockwise from the top left: "RGBW" for upright Quadrants, "WRGB" after a
// quarter turn. 'K' is black, '-' gray and '?' anything else.
std::string CornersOf(const RefPtr<IVideoFrame>& pFrame, const VideoRegion& region);
std::string CornersOf(const RefPtr<IVideoFrame>& pFrame);

// The root mean square difference of the first planes' bytes, over the content of two frames of one type and size.
double RmsDifference(const RefPtr<IVideoFrame>& pA, const RefPtr<IVideoFrame>& pB);
// The smallest region that holds every differing pixel of two BGR24 frames of one size.
VideoRegion DifferingRegion(const RefPtr<IVideoFrame>& pA, const RefPtr<IVideoFrame>& pB);

void PrintTo(const VideoRegion& region, std::ostream* pOut);
void PrintTo(const VideoFormat& format, std::ostream* pOut);

} // namespace vantu
