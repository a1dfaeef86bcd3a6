// The changes to a drawing that participants send each other; docs/wire-formats.md has the layout.
#pragma once

#include "ruxshare/annotation/stroke.h"

#include <optional>
#include <span>

namespace vantu::rux {

constexpr uint8_t kAnnotationVersion = 1;

struct DrawingChange
{
    enum class Kind : uint8_t
    {
        Add, // Replaces a stroke of the same user and id.
        Remove,
        ClearAll,
        ClearUser,
        ClearOthers,
    };

    static DrawingChange Adding(const StrokePtr& pStroke)
    {
        return {Kind::Add, pStroke->ulUserId, pStroke->ulId, pStroke};
    }
    static DrawingChange Removing(const Stroke& stroke) { return {Kind::Remove, stroke.ulUserId, stroke.ulId}; }

    Kind kind;
    uint32_t ulUserId = 0;
    uint32_t ulStrokeId = 0;
    StrokePtr pStroke; // For Add.
};

std::vector<uint8_t> WriteDrawingChange(const DrawingChange& change);
std::optional<DrawingChange> ReadDrawingChange(std::span<const uint8_t> data);

} // namespace vantu::rux
