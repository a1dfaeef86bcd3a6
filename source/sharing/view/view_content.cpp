#include "sharing/view/view_content.h"

#include "core/os/windows/module.h"
#include "core/rect.h"

namespace vantu {

bool CViewContent::PrepareRawBuffer(const TraceSite& site, const ASFrame& frame, bool& bResized)
{
    const VantuSize oldSize = m_picture.Size();
    if (!m_picture.PrepareRawBuffer(frame)) {
        site.Error("PrepareRawBuffer failed!");
        return false;
    }

    const VantuSize oldLogical = std::exchange(m_logicalSize, ToSize(frame.logicalSize));
    if (m_logicalSize != oldLogical)
        site.Info("Image logical size be changed! (%u,%u)->(%u,%u).", oldLogical.width, oldLogical.height,
                  m_logicalSize.width, m_logicalSize.height);
    bResized = m_logicalSize != oldLogical || m_picture.Size() != oldSize;
    return true;
}

bool CViewContent::FillRawBuffer(const TraceSite& site, const ASFrame& frame)
{
    if (!m_picture.FillRawBuffer(frame)) {
        site.Error("FillRawBuffer failed!");
        return false;
    }
    return true;
}

void CViewContent::Forget(CRenderObjectHolder& renderer)
{
    renderer.RemoveCursor();
    m_cursor.Forget();
    m_logicalSize = {};
    m_picture.Forget();
    renderer.ClearRaw();
}

KvResult CViewContent::UpdateCursor(const TraceSite& site, const ASCursor& cursor, CRenderObjectHolder& renderer)
{
    if (!m_cursor.HasShape(cursor.ulId) && !CRemoteCursor::IsDrawable(cursor.info)) {
        site.Error("invalid argument. the bits do not cover the shape.");
        return kInvalidArgument;
    }
    if (!m_cursor.UpdateCursorBuffer({m_pOwner, "CASView", "UpdateCursorBuffer"}, cursor, ModuleHandle())) {
        renderer.RemoveCursor();
        site.Error("UpdateCursorBuffer failed!");
        return kFailed;
    }
    return kOk;
}

void CViewContent::SetDrawnCursor(CRenderObjectHolder& renderer) const
{
    if (m_cursor.HasShape())
        renderer.SetCursor(m_cursor.Shape(), m_cursor.CursorRect());
}

void CViewContent::Draw(CRenderObjectHolder& renderer, std::span<const VantuRect> regions) const
{
    // The holder steps down and traces by itself; what not even GDI can draw stays undrawn.
    if (const RawDesc* const pRaw = m_picture.Get())
        (void)renderer.Render(*pRaw, regions, HasLogicalSize() ? &m_logicalSize : nullptr);
    else
        (void)renderer.RenderBkgnd();
}

std::optional<PictureLayout> CViewContent::Layout(const CRenderObjectHolder& renderer) const
{
    return HasPicture() ? renderer.GetPictureRect(m_picture.Size()) : std::nullopt;
}

std::optional<AnnoPlacement> CViewContent::PlaceAnnoWindow(const CRenderObjectHolder& renderer) const
{
    const std::optional<PictureLayout> layout = Layout(renderer);
    if (!layout)
        return std::nullopt;

    const VantuRect& rcDrawn = layout->destination;
    const VantuRect rcVisible = IntersectRectXYWH(rcDrawn, RectOf(layout->area)).value_or(VantuRect{});
    const int64_t llLogicalWidth = int64_t{layout->source.width} * m_logicalSize.width / m_picture.Size().width;
    if (llLogicalWidth <= 0)
        return std::nullopt;
    return AnnoPlacement{rcVisible,
                         static_cast<float>(rcDrawn.width) / static_cast<float>(llLogicalWidth),
                         {rcDrawn.x - rcVisible.x, rcDrawn.y - rcVisible.y}};
}

KvResult CViewContent::Snapshot(CRenderObjectHolder& renderer, bool bBlendCursor, BitmapHandle* phBitmap) const
{
    if (!bBlendCursor || !m_cursor.HasShape() || !HasLogicalSize())
        return renderer.Snapshot(m_picture.Get(), nullptr, phBitmap);

    const SnapshotCursor cursor{m_cursor.Shape(), CursorRectInPicture()};
    return renderer.Snapshot(m_picture.Get(), &cursor, phBitmap);
}

} // namespace vantu
