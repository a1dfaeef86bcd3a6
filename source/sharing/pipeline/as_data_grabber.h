#pragma once

#include "sharing/pipeline/as_filter.h"
#include "sharing/pipeline/cursor_image.h"
#include "vantu/sharing_filters.h"

namespace vantu {

// Shows every frame and cursor to an observer, then passes it on unchanged.
class CASDataGrabber final : public CASFilter<CASOutputPort>
{
public:
    [[nodiscard]] static KvResult CreateInstance(IASDataCB_RealTime* pCB, IKvUnknown** ppOut);
    CASDataGrabber() : CASFilter("CASDataGrabber") {}
    [[nodiscard]] bool Init(IASDataCB_RealTime* pCB);

private:
    [[nodiscard]] KvResult OnCursor(const TraceSite& site, const ASCursor& cursor) override;
    [[nodiscard]] KvResult OnFrame(const TraceSite& site, const ASFrame& frame) override;
    // Another producer may use the same id for another shape.
    void OnLock() override { m_cursor.Clear(); }

    IASDataCB_RealTime* m_pCB = nullptr;
    CCursorImage m_cursor;
};

} // namespace vantu
