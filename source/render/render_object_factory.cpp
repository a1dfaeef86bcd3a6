/*
 * Creates back ends by trial: Direct3D candidates are allocated and initialised in turn until one
 * succeeds. The video and sharing calls differ only in the options they pass on and the name they
 * trace under, while the GDI object needs no trial. Null is the sign of failure, even for lack of
 * memory when allocating the object itself, because the allocations use the nothrow form of new.
 */
#include "render/render_object_factory.h"

#include "render/common/render_settings.h"
#include "render/object/render_object_gdi.h"
#include "windows/direct3d/graphics_adapter.h"
#include "windows/render_d3d11/render_object_direct3d11.h"
#include "windows/render_d3d9/render_object_direct3d9ex.h"

#include <new>

namespace vantu {
namespace {

template <class BackEnd>
std::unique_ptr<CRenderObject> TryBackEnd(HWND hWnd, CCscHelper* pCscHelper, const RenderObjectOptions& options)
{
    std::unique_ptr<BackEnd> pObject(new (std::nothrow) BackEnd(hWnd, pCscHelper, options));
    // An object whose Init fails is destroyed on return, so it is gone before the next candidate
    // is tried.
    return pObject && pObject->Init() ? std::move(pObject) : nullptr;
}

std::unique_ptr<CRenderObject> CreateDirect3D(const char* szOperation, HWND hWnd, CCscHelper* pCscHelper,
                                              const RenderObjectOptions& options)
{
    const TraceSite site{nullptr, "CRenderObjectFactory", szOperation};
    if (GetProfRenderMethod()) {
        site.Warning("GetProfRenderMethod method not d3d.");
        return nullptr;
    }
    if (IsRemoteSession()) {
        site.Warning("remote session do not use d3d.");
        return nullptr;
    }

    std::unique_ptr<CRenderObject> pObject;
    // Without either condition the trial starts at 9Ex. A failed Direct3D 11 object leaves pObject
    // null, which lets the same call go on to 9Ex and then 9.
    if (GetProfD3dApi() || IsIntelHDGraphicsWith212016XX())
        pObject = TryBackEnd<CRenderObject_Direct3D11>(hWnd, pCscHelper, options);
    if (!pObject)
        pObject = TryBackEnd<CRenderObject_Direct3D9Ex>(hWnd, pCscHelper, options);
    if (!pObject)
        pObject = TryBackEnd<CRenderObject_Direct3D9>(hWnd, pCscHelper, options);
    return pObject;
}

} // namespace

std::unique_ptr<CRenderObject> CRenderObjectFactory::CreateD3DObject(HWND hWnd, CCscHelper* pCscHelper)
{
    return CreateDirect3D("CreateD3DObject", hWnd, pCscHelper, kVideoOptions);
}

std::unique_ptr<CRenderObject> CRenderObjectFactory::CreateD3DObject_AS(HWND hWnd, CCscHelper* pCscHelper)
{
    return CreateDirect3D("CreateD3DObject_AS", hWnd, pCscHelper, kSharingOptions);
}

std::unique_ptr<CRenderObject> CRenderObjectFactory::CreateGDIObject(HWND hWnd, CCscHelper* pCscHelper)
{
    return std::unique_ptr<CRenderObject>(new (std::nothrow) CRenderObject_GDI(hWnd, pCscHelper));
}

} // namespace vantu
