/*
 * Applies a change by first erasing the strokes it takes away and then, for an added stroke,
 * appending the new one.
 */
#include "ruxshare/annotation/drawing.h"

namespace vantu::rux {

bool CDrawing::Removes(const DrawingChange& change, const Stroke& stroke)
{
    switch (change.kind) {
    case DrawingChange::Kind::Add:
    case DrawingChange::Kind::Remove: return stroke.ulUserId == change.ulUserId && stroke.ulId == change.ulStrokeId;
    case DrawingChange::Kind::ClearUser: return stroke.ulUserId == change.ulUserId;
    case DrawingChange::Kind::ClearOthers: return stroke.ulUserId != change.ulUserId;
    case DrawingChange::Kind::ClearAll: break;
    }
    return true;
}

bool CDrawing::Apply(const DrawingChange& change)
{
    // An Add erases its predecessor here too, so replacing a stroke in a full drawing pushes no
    // other out.
    const size_t removed =
        std::erase_if(m_strokes, [&](const StrokePtr& pStroke) { return Removes(change, *pStroke); });
    if (change.kind != DrawingChange::Kind::Add)
        return removed > 0;

    if (m_strokes.size() == kMaxStrokes)
        m_strokes.erase(m_strokes.begin());
    // A replaced stroke moves to the end and counts as the newest.
    m_strokes.push_back(change.pStroke);
    return true;
}

} // namespace vantu::rux
