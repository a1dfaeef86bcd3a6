#pragma once

#include "ruxshare/annotation/stroke.h"
#include "ruxshare/common/gdi.h"

#include <optional>

namespace vantu::rux {

// Logical point p lies at offset + p * fScale on a surface of this size.
struct Viewport
{
    VantuSize size{};
    float fScale = 1;
    VantuPoint offset{};

    bool operator==(const Viewport&) const = default;
};

struct Scene
{
    uint32_t ulBackground = 0; // 0xAARRGGBB
    std::vector<StrokePtr> strokes;
    std::optional<Stroke> draft;
};

// Draws scenes with GDI+, as premultiplied pixels. The window thread's.
class CPainter
{
public:
    CPainter();
    CPainter(const CPainter&) = delete;
    CPainter& operator=(const CPainter&) = delete;
    ~CPainter();

    // Null on failure. Only the strokes that have been added since the last call are drawn, if that is all that
    // changed.
    const CDib* Paint(const Scene& scene, const Viewport& viewport);
    [[nodiscard]] bool SaveAsPng(const CDib& picture, const wchar_t* szPath) const;

private:
    ULONG_PTR m_token = 0;
    Viewport m_viewport;
    Scene m_painted; // What m_finished shows.
    CDib m_finished;
    CDib m_withDraft;
};

} // namespace vantu::rux
