#include "render/object/render_object_base_imp.h"

namespace vantu {

CRenderObjectBaseImp::~CRenderObjectBaseImp()
{
    const COperationTrace trace = TraceOwner{this, "CRenderObjectBaseImp"}("~CRenderObjectBaseImp");
    if (!m_mapPicObjs.empty())
        trace.Error(" !m_mapPicObjs.size().");
    if (m_pCursorObj)
        trace.Error(" !m_pCursorObj.");
}

void CRenderObjectBaseImp::SetAspectRatio(LayoutMode enlargeMode, LayoutMode shrinkMode)
{
    m_layout.enlargeMode = enlargeMode;
    m_layout.shrinkMode = shrinkMode;
}

void CRenderObjectBaseImp::SetLayoutCallback(LayoutCallback pfnCallback, void* pContext)
{
    m_layout.pfnCallback = pfnCallback;
    m_layout.pCallbackContext = pContext;
}

void CRenderObjectBaseImp::SetPicObject(uint32_t ulId, const RenderPicDesc& desc)
{
    PicObject& picture = m_mapPicObjs[ulId];
    if (picture.desc.bitMap != desc.bitMap)
        picture.pRef.reset();
    picture.desc = desc;
}

void CRenderObjectBaseImp::SetCursor(const RenderCursorDesc& shape, const VantuRect& rect)
{
    if (m_pCursorObj && m_pCursorObj->shape.ulId == shape.ulId)
        m_pCursorObj->rect = rect;
    else
        m_pCursorObj = std::make_unique<CursorObject>(CursorObject{shape, rect, nullptr});
}

bool CRenderObjectBaseImp::UpdateRenderRegion(const VantuRect& region)
{
    m_renderRegion = region;
    return true;
}

std::optional<PictureLayout> CRenderObjectBaseImp::GetPictureRect(VantuSize picture) const
{
    if (!HasRenderRegion())
        return std::nullopt;
    return PictureLayout{SizeOf(m_renderRegion), RectOf(picture), CalcLayout(m_layout, picture, Area())};
}

VantuRect CRenderObjectBaseImp::FrameDestination(const RawDesc& raw) const
{
    return CalcDrawRect(m_layout, SizeOf(raw.region), raw.rotation, Area());
}

std::optional<VantuRect> CRenderObjectBaseImp::CursorRectInBuffer(const RawDesc& raw,
                                                                  const VantuSize* pCursorSpace) const
{
    if (!m_pCursorObj || !pCursorSpace)
        return std::nullopt;
    const VantuRect rect = ScaleRectBySizeRatio(*pCursorSpace, SizeOf(raw.region), m_pCursorObj->rect);
    if (rect.width <= 0 || rect.height <= 0)
        return std::nullopt;
    const VantuRect placement = GetEvenSize(raw.region, raw.type).placement;
    return VantuRect{placement.x + rect.x, placement.y + rect.y, rect.width, rect.height};
}

void CRenderObjectBaseImp::AddDirtyRects(const RawDesc& raw, std::span<const VantuRect> dirty)
{
    m_regions.SetBoundRect(raw.WholeRegion());
    m_regions.Combine(dirty);
}

void CRenderObjectBaseImp::MarkAllDirty(const RawDesc& raw)
{
    const VantuRect whole = raw.WholeRegion();
    m_regions.Reset();
    m_regions.Combine({&whole, 1});
}

void CRenderObjectBaseImp::FreeBackEndObjects()
{
    if (m_pCursorObj)
        m_pCursorObj->pRef.reset();
    for (auto& [ulId, picture] : m_mapPicObjs)
        picture.pRef.reset();
}

void CRenderObjectBaseImp::RemovePicturesAndCursor()
{
    m_pCursorObj.reset();
    m_mapPicObjs.clear();
}

} // namespace vantu
