#pragma once

#include "vantu/video_filters.h"
#include "video/filters/keeping_filter.h"
#include "video/overlay_pictures.h"

namespace vantu {

class CVideoEffector final : public CImplements<CKeepingFilter, IVideoEffector>
{
public:
    [[nodiscard]] static KvResult CreateInstance(IVideoFrameAllocator* pAllocator, IVideoEffector** ppOut);
    CVideoEffector() : CImplements("CVideoEffector") {}

    KvResult AddPicture(uint32_t ulId, const EffectorPicDesc* pPicDesc) override;
    KvResult DelPicture(uint32_t ulId) override;
    KvResult GetPicture(uint32_t ulId, EffectorPicDesc* pPicDesc) override;

private:
    bool NeedsRedrawing(const FrameView&) const VANTU_REQUIRES(m_cs) override { return !m_pictures.IsEmpty(); }
    RefPtr<IVideoFrame> Redraw(const FrameView& frame, uint32_t ulFlags) VANTU_REQUIRES(m_cs) override;

    COverlayPictures<EffectorPicDesc> m_pictures VANTU_GUARDED_BY(m_cs){this, m_szClass};
};

} // namespace vantu
