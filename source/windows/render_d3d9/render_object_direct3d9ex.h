#pragma once

#include "windows/render_d3d9/render_object_direct3d9.h"

namespace vantu {

// Draws exactly like its base, but watches the device the 9Ex way (CD3d9ExWindowDevice).
class CRenderObject_Direct3D9Ex final : public CRenderObject_Direct3D9
{
public:
    CRenderObject_Direct3D9Ex(HWND hWnd, CCscHelper* pCscHelper, const RenderObjectOptions& options)
        : CRenderObject_Direct3D9(hWnd, pCscHelper, options, D3d9Kind::kEx)
    {}
};

} // namespace vantu
