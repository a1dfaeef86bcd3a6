#pragma once

#include "render/common/csc_helper.h"
#include "render/common/raw_desc.h"

#include <span>

namespace vantu {

// Copies or converts rectangles of a frame into a buffer, inside the fault guard. The buffer's colour space chooses the
// operation (Blt_To_BGR_X8R8G8B8, Blt_To_YUV420Planar, ...). Each call returns false only after a fault; a pair of
// layouts that has no routine is traced and copies nothing.
class CPictureCopier
{
public:
    // Without a helper, YUV is not converted to RGB. pOwner is named in the traces.
    CPictureCopier(CCscHelper* pCscHelper, const void* pOwner) : m_pCscHelper(pCscHelper), m_pOwner(pOwner) {}

    // rect has been aligned to the chroma. Where that took it past the last row of a 4:2:2 picture of odd height, the
    // last row is repeated.
    [[nodiscard]] bool Blt(const RawDesc& raw, const BltRect& rect, const PictureView& buffer) const;

    // Blt of a subsampled frame into its own layout, repeating the right and bottom edges over pad more pixels.
    [[nodiscard]] bool BltPadded(const RawDesc& raw, const BltRect& rect, const PictureView& buffer,
                                 VantuSize pad) const;

    // Blt of every dirty rectangle into a buffer sized by GetEvenSize, up to the first fault.
    [[nodiscard]] bool BltDirtyRects(const RawDesc& raw, std::span<const VantuRect> dirty, RawBufferType bufferType,
                                     const PictureView& buffer) const;

private:
    [[nodiscard]] bool Convert(RawBufferType sourceType, const PictureView& src, const PictureView& dst) const;

    CCscHelper* m_pCscHelper;
    const void* m_pOwner;
};

} // namespace vantu
