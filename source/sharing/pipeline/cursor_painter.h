#pragma once

#include "core/memory/aligned_mem.h"
#include "video/video_process.h"

namespace vantu {

// Blends a BGRA cursor onto an I420 or BGR24 canvas, at its own size only, and clipped. It traces in its owner's name.
class CCursorPainter
{
public:
    CCursorPainter(const void* pOwner, const char* szClass) : m_pOwner(pOwner), m_szClass(szClass) {}

    // A cursor that would have to be scaled is left out, which is no failure.
    [[nodiscard]] bool Paint(const PictureView& cursor, const VantuRect& rcTarget, const PictureView& canvas);
    void FreeBuffer() { m_memWork.Free(); }

private:
    [[nodiscard]] bool BlendOntoI420(const TraceSite& site, const PictureView& cursor, const VantuPoint& from,
                                     const VantuRect& rcVisible, const PictureView& canvas);

    const void* const m_pOwner;
    const char* const m_szClass;
    CVideoProcess m_process;
    CHeapMem m_memWork;
};

} // namespace vantu
