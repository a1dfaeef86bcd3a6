#pragma once

#include "vantu/base.h"

#include <windows.h>

#include <span>
#include <vector>

namespace vantu {

// Gathers the parts of a frame that have changed since they were last copied. One rectangle, the usual case, costs no
// GDI region.
class CRO_Regions
{
public:
    CRO_Regions() = default;
    CRO_Regions(const CRO_Regions&) = delete;
    CRO_Regions& operator=(const CRO_Regions&) = delete;
    ~CRO_Regions() { Reset(); }

    // Everything is clipped to the bound. A new bound forgets what was gathered.
    void SetBoundRect(const VantuRect& bound);
    void Combine(std::span<const VantuRect> rects);
    // Rectangles that do not overlap; valid until the next call.
    std::span<const VantuRect> GetRegions();
    void Reset();

private:
    [[nodiscard]] bool AbsorbIntoPending(const RECT& rect);
    void AddToRegion(std::span<const VantuRect> rects);
    void ReadRegion();
    RECT Clipped(const VantuRect& rect) const;

    RECT m_rcBound{};
    RECT m_rcPending{}; // In use only while there is no region.
    HRGN m_hRegion = nullptr;
    std::vector<VantuRect> m_vecResult;
};

VantuRect BoundingRect(std::span<const VantuRect> rects);

} // namespace vantu
