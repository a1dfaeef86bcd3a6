/*
 * Decides whether an eraser at a point takes a stroke. Stroke::Touches picks the test by tool: an
 * estimated box for text, the outline or the whole area for a shape, and the distance to each
 * segment for the other tools.
 */
#include "ruxshare/annotation/stroke.h"

#include <algorithm>
#include <cmath>

namespace vantu::rux {
namespace {

constexpr double kEraserRadius = 6;

double DistanceToSegment(const VantuPoint& point, const VantuPoint& from, const VantuPoint& to)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    // Coordinates are whole numbers, so the 1.0 only matters when both ends coincide; t is then 0
    // and the distance is to that point.
    const double dAlong = ((point.x - from.x) * dx + (point.y - from.y) * dy) / std::max(dx * dx + dy * dy, 1.0);
    const double t = std::clamp(dAlong, 0.0, 1.0);
    return std::hypot(from.x + t * dx - point.x, from.y + t * dy - point.y);
}

// Roughly how far the point lies outside the rectangle or ellipse between two corners; negative inside.
double DistanceOutside(const VantuPoint& point, const VantuPoint& a, const VantuPoint& b, bool bEllipse)
{
    const double dRadiusX = std::max(std::abs(b.x - a.x) / 2.0, 1.0);
    const double dRadiusY = std::max(std::abs(b.y - a.y) / 2.0, 1.0);
    const double dx = std::abs(point.x - (a.x + b.x) / 2.0);
    const double dy = std::abs(point.y - (a.y + b.y) / 2.0);
    if (!bEllipse)
        return std::max(dx - dRadiusX, dy - dRadiusY);

    // This is 1 on the outline. With radii 10 and 5 and a point 15 to the right of the centre, it
    // is 1.5 and the result 15 * (1 - 1 / 1.5) = 5.
    const double dRadii = std::hypot(dx / dRadiusX, dy / dRadiusY);
    return dRadii > 0 ? std::hypot(dx, dy) * (1 - 1 / dRadii) : -std::min(dRadiusX, dRadiusY);
}

} // namespace

bool Stroke::Touches(const VantuPoint& point) const
{
    const double dReach = kEraserRadius + ucLineWidth / 2.0;
    const VantuPoint& first = points.front();

    if (tool == kAnnoToolText) {
        // A character is about half as wide as it is high.
        const VantuPoint last{first.x + static_cast<int32_t>(strText.size()) * ucFontSize / 2, first.y + ucFontSize};
        return DistanceOutside(point, first, last, false) <= kEraserRadius;
    }
    if (tool == kAnnoToolRectangle || tool == kAnnoToolEllipse) {
        const double dOutside = DistanceOutside(point, first, points.back(), tool == kAnnoToolEllipse);
        // Without a fill only the outline can be hit, so depth inside counts as distance too.
        return (ulFillColour ? dOutside : std::abs(dOutside)) <= dReach;
    }
    // The last point is paired with itself, so a stroke of a single point is tested too.
    for (size_t i = 0; i < points.size(); ++i) {
        if (DistanceToSegment(point, points[i], points[std::min(i + 1, points.size() - 1)]) <= dReach)
            return true;
    }
    return false;
}

} // namespace vantu::rux
