#include "windows/render_d3d9/raw2_target.h"

#include <algorithm>
#include <string>

namespace vantu {
namespace {

struct AdapterModel
{
    DWORD dwVendorId;
    DWORD dwDeviceId;
    DWORD dwSubSysId;
    DWORD dwRevision;

    bool operator==(const AdapterModel&) const = default;
};

constexpr AdapterModel kNoMipMaps[] = {
    {0x1002, 0x6760, 0x161B103C, 0},
    {0x1002, 0x68A0, 0x043A1028, 0},
    {0x1002, 0x68D9, 0xE142174B, 0},
    {0x1002, 0x6898, 0x0B001002, 0},
};

bool IsDeniedMipMaps(const CD3d9Device& device)
{
    D3DADAPTER_IDENTIFIER9 id{};
    return SUCCEEDED(device.Direct3D()->GetAdapterIdentifier(device.Adapter(), 0, &id)) &&
           std::ranges::count(kNoMipMaps, AdapterModel{id.VendorId, id.DeviceId, id.SubSysId, id.Revision}) != 0;
}

} // namespace

bool CD3d9Raw2Target::PrepareRaw2Buffer(const CD3d9Device& device, VantuSize size, bool bMipMaps,
                                        const TraceOwner& owner)
{
    const COperationTrace trace = owner("PrepareRaw2Buffer");
    const std::string strOperation = trace.QualifiedName();
    const D3DFORMAT format = device.BackBufferFormat();
    if (m_pSurface) {
        const VantuSize old = m_texture.Size();
        if (old != size)
            trace.Info(", Raw2 size change! (%d,%d)->(%d,%d).", old.width, old.height, size.width, size.height);
        else if (m_texture.Format() != format)
            trace.Info(", rgb format unmatch! (%d)->(%d).", m_texture.Format(), format);
        else
            return true;
    }

    Free(strOperation.c_str());
    if (bMipMaps && IsDeniedMipMaps(device)) {
        trace.Warning(" do not use mm!");
        bMipMaps = false;
    }
    const char* szKind = bMipMaps ? "(mm)" : "";
    const DWORD dwUsage = D3DUSAGE_RENDERTARGET | (bMipMaps ? D3DUSAGE_AUTOGENMIPMAP : 0);
    if (const HRESULT hr = m_texture.SafeCreateTexture(device, {size, dwUsage, format}).hr; FAILED(hr)) {
        return trace.Error(", CreateTexture %s failed! format = %d,width = %d,height = %d,errorcode = 0x%x.", szKind,
                           format, size.width, size.height, TraceCode(hr));
    }
    trace.Info(", Raw2 Texture %s is created! width = %d,height = %d.", szKind, size.width, size.height);
    if (trace.Check(m_texture->GetSurfaceLevel(0, m_pSurface.Put()), "GetSurfaceLevel") &&
        m_texture.ReadDesc(trace, "Raw2 GetDesc"))
        return true;
    Free(strOperation.c_str());
    return false;
}

} // namespace vantu
