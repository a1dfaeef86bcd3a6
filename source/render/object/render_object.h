#pragma once

#include "render/common/cursor_shape.h"
#include "render/common/orientation.h"
#include "render/common/placement.h"

#include <windows.h>

#include <optional>
#include <span>

namespace vantu {

enum class BltMode
{
    kPlain,
    kCustom, // Direct3D may reduce the picture with its cubic resampler, which keeps text legible.
};

// Where a picture is shown, in coordinates of the render region.
struct PictureLayout
{
    VantuSize area;
    VantuRect source;
    VantuRect destination;
};

// Draws one picture stream into one window, with overlay pictures and, for sharing views, a cursor. It has no lock:
// its owner serialises all calls. Settings show at the next drawing.
//
// The three operations that return bool answer true also when there was nothing to draw or the frame had to be skipped.
// False means that this back end cannot go on and the owner must step down; GDI never says so.
class CRenderObject
{
public:
    virtual ~CRenderObject() = default;

    // dirty is what changed since the last call, relative to raw's region. pCursorSpace is the size of the space in
    // which the cursor's rectangle is given; without it no cursor is drawn.
    [[nodiscard]] virtual bool Render(const RawDesc& raw, std::span<const VantuRect> dirty,
                                      const VantuSize* pCursorSpace) = 0;
    // The background and the pictures only.
    [[nodiscard]] virtual bool RenderBkgnd() = 0;
    // Frees the copy of the frame.
    virtual void ClearRaw() = 0;

    virtual void SetBackgroundColor(COLORREF color) = 0;
    virtual void SetAspectRatio(LayoutMode enlargeMode, LayoutMode shrinkMode) = 0;
    virtual void SetOffset(VantuPoint offset) = 0;
    virtual void SetLayoutCallback(LayoutCallback pfnCallback, void* pContext) = 0;
    virtual void SetMirroring(Mirroring mirroring) = 0;
    virtual void SetPicObject(uint32_t ulId, const RenderPicDesc& desc) = 0;
    virtual void RemovePicObject(uint32_t ulId) = 0;
    // A shape with the id of the present one only moves the cursor.
    virtual void SetCursor(const RenderCursorDesc& shape, const VantuRect& rect) = 0;
    virtual void RemoveCursor() = 0;
    virtual void SetBltMode(BltMode mode) = 0;

    // The part of the client area to draw in. Nothing is drawn until it has a size.
    [[nodiscard]] virtual bool UpdateRenderRegion(const VantuRect& region) = 0;

    // Whether the object must be destroyed on the window's thread.
    virtual bool IsWindowThreadBound() const = 0;
    // The largest texture of a Direct3D 9 device; otherwise (-1, -1).
    virtual VantuSize GetBackBufferSize() const = 0;
    // Nothing while the render region is empty.
    virtual std::optional<PictureLayout> GetPictureRect(VantuSize picture) const = 0;
};

// What a Direct3D render object is built for.
struct RenderObjectOptions
{
    bool bKeepRaw2;  // Always draw through a mip-mapped intermediate picture.
    bool bCustomBlt; // Have the cubic resampler.
    bool bDCC;       // Have the directional cubic upscaling.
};

constexpr RenderObjectOptions kVideoOptions{.bKeepRaw2 = false, .bCustomBlt = false, .bDCC = true};
constexpr RenderObjectOptions kSharingOptions{.bKeepRaw2 = true, .bCustomBlt = true, .bDCC = false};

} // namespace vantu
