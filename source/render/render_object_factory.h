#pragma once

#include "render/common/csc_helper.h"
#include "render/object/render_object.h"

#include <memory>

namespace vantu {

// Chooses a window's back end. It keeps no state, so any thread may call it. pCscHelper must outlive the object.
class CRenderObjectFactory
{
public:
    // The first of Direct3D 11 (where the settings or the driver ask for it), 9Ex and 9 that initialises. Null when the
    // settings ask for GDI, in a remote session, or when there is no Direct3D. No device is made yet.
    static std::unique_ptr<CRenderObject> CreateD3DObject(HWND hWnd, CCscHelper* pCscHelper);
    // The same for a sharing view.
    static std::unique_ptr<CRenderObject> CreateD3DObject_AS(HWND hWnd, CCscHelper* pCscHelper);
    // Null only when memory runs out.
    static std::unique_ptr<CRenderObject> CreateGDIObject(HWND hWnd, CCscHelper* pCscHelper);
};

// The method to step down to; nothing below GDI.
constexpr std::optional<RenderMethod> GetNextLevelMethodMode(RenderMethod mode)
{
    return mode == kRenderMethodDirect3D ? std::optional(kRenderMethodGdi) : std::nullopt;
}

} // namespace vantu
