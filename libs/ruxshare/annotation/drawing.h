#pragma once

#include "ruxshare/annotation/annotation_data.h"

namespace vantu::rux {

// Everybody's strokes, oldest first. Participants who apply the same changes hold the same drawing.
class CDrawing
{
public:
    // Beyond this the oldest stroke makes room, so that a peer cannot use up the memory.
    static constexpr size_t kMaxStrokes = 2048;

    // False when it changed nothing.
    bool Apply(const DrawingChange& change);

    const std::vector<StrokePtr>& Strokes() const { return m_strokes; }

    // Whether the change takes that stroke away.
    static bool Removes(const DrawingChange& change, const Stroke& stroke);

private:
    std::vector<StrokePtr> m_strokes;
};

} // namespace vantu::rux
