#pragma once

#include "render/render_object_holder.h"
#include "sharing/view/raw_picture.h"
#include "sharing/view/remote_cursor.h"
#include "sharing/view/view_geometry.h"

namespace vantu {

// Where the annotation window goes: over the part of the picture that the view shows.
struct AnnoPlacement
{
    VantuRect visible; // In the view.
    float fScale;      // View pixels to a logical pixel.
    VantuPoint offset; // Of the drawn picture from the visible part.
};

// What the sharer shows: its picture, the logical size of its content and its cursor, and their drawing by the view's
// render object. The view calls it under its lock. Traces are the view's.
class CViewContent
{
public:
    explicit CViewContent(const void* pOwner) : m_pOwner(pOwner), m_picture(pOwner) {}

    bool HasPicture() const { return m_picture.Get() != nullptr; }
    VantuSize PictureSize() const { return m_picture.Size(); }
    bool HasLogicalSize() const { return m_logicalSize.width > 0 && m_logicalSize.height > 0; }
    const VantuSize& LogicalSize() const { return m_logicalSize; }
    const CRemoteCursor& Cursor() const { return m_cursor; }
    // Of the cursor, in pixels of the picture.
    VantuRect CursorRectInPicture() const { return m_cursor.CursorRectInPicture(m_logicalSize, m_picture.Size()); }

    // A checked frame: makes the raw buffer suit it and takes its logical size. bResized tells that the picture or the
    // logical size changed. After a failure there is no picture.
    [[nodiscard]] bool PrepareRawBuffer(const TraceSite& site, const ASFrame& frame, bool& bResized);
    // What of the frame must be copied and drawn; valid until the next call.
    std::span<const VantuRect> ChooseRegions(const ASFrame& frame) { return m_picture.ChooseRegions(frame); }
    [[nodiscard]] bool FillRawBuffer(const TraceSite& site, const ASFrame& frame);
    // Forgets the picture, the cursor and the logical size, also in the render object.
    void Forget(CRenderObjectHolder& renderer);
    void ForgetPicture() { m_picture.Forget(); }

    // Without its bits, or out of memory, the drawn cursor goes as well.
    [[nodiscard]] KvResult UpdateCursor(const TraceSite& site, const ASCursor& cursor, CRenderObjectHolder& renderer);
    // When a shape is known.
    void SetDrawnCursor(CRenderObjectHolder& renderer) const;

    // Only the regions, or all; the background alone without a picture.
    void Draw(CRenderObjectHolder& renderer, std::span<const VantuRect> regions = {}) const;
    // Nothing without a picture.
    std::optional<PictureLayout> Layout(const CRenderObjectHolder& renderer) const;
    // From pixels of the picture into the logical coordinates of the content.
    VantuRect ToLogical(const VantuRect& rect) const { return Rescale(rect, m_picture.Size(), m_logicalSize); }
    std::optional<AnnoPlacement> PlaceAnnoWindow(const CRenderObjectHolder& renderer) const;
    // The picture as a bitmap, with the cursor drawn over it when it is wanted and can be placed.
    [[nodiscard]] KvResult Snapshot(CRenderObjectHolder& renderer, bool bBlendCursor, BitmapHandle* phBitmap) const;

private:
    const void* const m_pOwner;
    CRawPicture m_picture;
    VantuSize m_logicalSize{};
    CRemoteCursor m_cursor;
};

} // namespace vantu
