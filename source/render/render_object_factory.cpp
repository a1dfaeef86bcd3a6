#include "render/render_object_factory.h"

#include "render/object/render_object_gdi.h"

#include <new>

namespace vantu {

std::unique_ptr<CRenderObject> CRenderObjectFactory::CreateD3DObject(HWND, CCscHelper*)
{
    return nullptr;
}

std::unique_ptr<CRenderObject> CRenderObjectFactory::CreateD3DObject_AS(HWND, CCscHelper*)
{
    return nullptr;
}

std::unique_ptr<CRenderObject> CRenderObjectFactory::CreateGDIObject(HWND hWnd, CCscHelper* pCscHelper)
{
    return std::unique_ptr<CRenderObject>(new (std::nothrow) CRenderObject_GDI(hWnd, pCscHelper));
}

} // namespace vantu
