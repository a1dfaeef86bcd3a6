/*
 * Turns down the software adapter by its description, and looks through all Direct3D 9 adapters
 * for Intel graphics with a certain driver. The search makes a temporary Direct3D object and needs
 * no device. If it cannot be carried out, it traces why and answers false, just as when nothing is
 * found.
 */
#include "windows/direct3d/graphics_adapter.h"

#include "core/global_share.h"
#include "core/libraries/windows/direct3d_wrappers.h"
#include "core/os/windows/com_ptr.h"

#include <cstring>

namespace vantu {
namespace {

constexpr WORD kIntelDriverProduct = 21;

bool IsIntelWithThatDriver(const D3DADAPTER_IDENTIFIER9& identifier)
{
    return HIWORD(identifier.DriverVersion.HighPart) == kIntelDriverProduct &&
           (std::strstr(identifier.Description, "Intel(R) HD Graphics") ||
            std::strstr(identifier.Description, "Intel(R) Iris(TM) Graphics"));
}

bool IntelTestFailed(const char* szText)
{
    Trace(kTraceError, "IsIntelHDGraphicsWith212016XX()%s", szText);
    return false;
}

} // namespace

bool CheckAdapterDescription(const TraceOwner& owner, const char* szDescription)
{
    // The comparison ignores case, and the trace is reached only on a match.
    return _stricmp(szDescription, "Microsoft Basic Render Driver") != 0 ||
           owner("CheckAdapter").Error(", Do not use Microsoft Basic Render Driver.");
}

bool IsIntelHDGraphicsWith212016XX()
{
    CSharedService<CD3d9Wrapper> wrapper;
    if (!wrapper.Rob())
        return IntelTestFailed(" CGlobalShare::GetGlobalShare().Rob_CD3d9Wrapper failed!");
    if (!wrapper->CanInvoke_Direct3DCreate9())
        return IntelTestFailed(" false == pD3d9Wrapper->CanInvoke_Direct3DCreate9().");

    // Declared after the wrapper and so destroyed before it, which releases the object while the
    // wrapper is still held.
    ComPtr<IDirect3D9> pD3D9;
    if (!Guarded([&, ppD3D9 = pD3D9.Put()] { *ppD3D9 = wrapper->Direct3DCreate9(D3D_SDK_VERSION); }))
        return IntelTestFailed(" SafeDirect3DCreate9() occur an exception!");
    if (!pD3D9)
        return IntelTestFailed(", SafeDirect3DCreate9 failed!");

    for (UINT uAdapter = 0; uAdapter < pD3D9->GetAdapterCount(); ++uAdapter) {
        D3DADAPTER_IDENTIFIER9 identifier{};
        // An adapter whose identifier cannot be read is passed over, and the search goes on.
        if (SUCCEEDED(pD3D9->GetAdapterIdentifier(uAdapter, 0, &identifier)) && IsIntelWithThatDriver(identifier)) {
            Trace(kTraceWarning, "IsIntelHDGraphicsWith212016XX(), Found!");
            return true;
        }
    }
    return false;
}

} // namespace vantu
