/*
 * Gathers changed rectangles in one of two forms: a single pending RECT, or a GDI region once one
 * rectangle cannot describe them. Combine stays with the pending form while a lone new rectangle
 * contains it or lies within it; otherwise AddToRegion moves everything into m_hRegion, and only
 * Reset leads back. GetRegions turns whichever form is in use into m_vecResult.
 */
#include "render/object/ro_regions.h"

#include "core/os/system.h"
#include "render/common/operation_trace.h"
#include "render/common/window_geometry.h"

#include <algorithm>

namespace vantu {
namespace {

// Region data is a header followed by rectangles; a vector of RECT gives it the right alignment.
constexpr size_t kHeaderRects = sizeof(RGNDATAHEADER) / sizeof(RECT);
// The header takes 32 bytes and a RECT 16, so the rectangles begin at index 2 of the vector.
static_assert(kHeaderRects * sizeof(RECT) == sizeof(RGNDATAHEADER));

RGNDATA* AsRegionData(std::vector<RECT>& data)
{
    return reinterpret_cast<RGNDATA*>(data.data());
}

bool Contains(const RECT& outer, const RECT& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

void TraceFailure(const void* pObject, const char* szOperation, const char* szCall)
{
    TraceOwner{pObject, "CRO_Regions"}(szOperation).Error(", %s failed! errorcode = 0x%x.", szCall, LastSystemError());
}

} // namespace

void CRO_Regions::SetBoundRect(const VantuRect& bound)
{
    const RECT rect = VantuRect_2_RECT(bound);
    // Setting the same bound again keeps what was gathered, so it can be repeated for each frame.
    if (!EqualRect(&rect, &m_rcBound)) {
        Reset();
        m_rcBound = rect;
    }
}

void CRO_Regions::Combine(std::span<const VantuRect> rects)
{
    if (rects.empty() || (rects.size() == 1 && !m_hRegion && AbsorbIntoPending(Clipped(rects[0]))))
        return;
    AddToRegion(rects);
}

std::span<const VantuRect> CRO_Regions::GetRegions()
{
    m_vecResult.clear();
    if (m_hRegion)
        ReadRegion();
    else if (!IsRectEmpty(&m_rcPending))
        m_vecResult.push_back(RECT_2_VantuRect(m_rcPending));
    return m_vecResult;
}

void CRO_Regions::Reset()
{
    if (m_hRegion)
        DeleteObject(m_hRegion);
    m_hRegion = nullptr;
    m_rcPending = {};
}

// With (0,0)-(100,100) pending, (10,10)-(20,20) changes nothing and (0,0)-(200,200) takes its
// place, while (50,50)-(150,150) returns false and sends both to a region.
bool CRO_Regions::AbsorbIntoPending(const RECT& rect)
{
    if (IsRectEmpty(&rect) || Contains(m_rcPending, rect))
        return true;
    if (!IsRectEmpty(&m_rcPending) && !Contains(rect, m_rcPending))
        return false;
    m_rcPending = rect;
    return true;
}

void CRO_Regions::AddToRegion(std::span<const VantuRect> rects)
{
    std::vector<RECT> data(kHeaderRects);
    if (!IsRectEmpty(&m_rcPending))
        data.push_back(m_rcPending);
    m_rcPending = {};
    for (const VantuRect& rect : rects) {
        if (const RECT clipped = Clipped(rect); !IsRectEmpty(&clipped))
            data.push_back(clipped);
    }

    const DWORD dwCount = DWORD(data.size() - kHeaderRects);
    // Happens when the bound has clipped everything away; there is then nothing to build a region
    // from.
    if (dwCount == 0)
        return;
    AsRegionData(data)->rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, dwCount, DWORD(dwCount * sizeof(RECT)),
                               m_rcBound};

    const HRGN hAdded = ExtCreateRegion(nullptr, DWORD(data.size() * sizeof(RECT)), AsRegionData(data));
    if (!hAdded) {
        TraceFailure(this, "Combine", "ExtCreateRegion");
    } else if (!m_hRegion) {
        // The handle passes to m_hRegion here, while in the branch below it is only merged and has
        // to be deleted.
        m_hRegion = hAdded;
    } else {
        if (CombineRgn(m_hRegion, m_hRegion, hAdded, RGN_OR) == ERROR)
            TraceFailure(this, "Combine", "CombineRgn");
        DeleteObject(hAdded);
    }
}

void CRO_Regions::ReadRegion()
{
    // The first call only asks for the size, the second fills the buffer.
    const DWORD dwBytes = GetRegionData(m_hRegion, 0, nullptr);
    if (dwBytes == 0)
        return TraceFailure(this, "GetRegions", "GetRegionData");

    std::vector<RECT> data(dwBytes / sizeof(RECT));
    if (GetRegionData(m_hRegion, dwBytes, AsRegionData(data)) == 0)
        return TraceFailure(this, "GetRegions", "GetRegionData[2]");

    for (const RECT& rect : std::span(data).subspan(kHeaderRects))
        m_vecResult.push_back(RECT_2_VantuRect(rect));
}

RECT CRO_Regions::Clipped(const VantuRect& rect) const
{
    RECT clipped = VantuRect_2_RECT(rect);
    // An empty bound means no clipping. A rectangle wholly outside the bound comes out empty, and
    // the callers drop it.
    if (!IsRectEmpty(&m_rcBound))
        IntersectRect(&clipped, &clipped, &m_rcBound);
    return clipped;
}

VantuRect BoundingRect(std::span<const VantuRect> rects)
{
    // UnionRect ignores an empty rectangle, so the start value does not pull the result towards
    // (0, 0). (10,10)-(20,20) and (30,0)-(40,5) give (10,0)-(40,20).
    RECT bound{};
    for (const VantuRect& rect : rects) {
        const RECT edges = VantuRect_2_RECT(rect);
        UnionRect(&bound, &bound, &edges);
    }
    return RECT_2_VantuRect(bound);
}

} // namespace vantu
