/*
 * Runs three chained render passes that turn a luma texture into one of twice the width and
 * height, and keeps the result until it is marked stale. CreateTargets must succeed before Update,
 * which sizes its constants by the first target and draws each pass into its own. The badge
 * texture is separate and made once.
 */
#include "windows/direct3d/d3d9_dcc.h"

#include "render/common/placement.h"
#include "windows/direct3d/d3d9_pass.h"

namespace vantu {
namespace {

bool DrawInto(const CD3d9Device& device, const CD3d9Texture& target, const D3d9Pass& pass, const COperationTrace& trace)
{
    // GetSurfaceLevel adds a reference, which the ComPtr drops on return.
    ComPtr<IDirect3DSurface9> pSurface;
    return CheckAtLine(trace, target->GetSurfaceLevel(0, pSurface.Put())) &&
           CheckAtLine(trace, device->SetRenderTarget(0, pSurface.Get())) &&
           DrawPass(device, pass, {EdgesOf(RectOf(target.Size()))}, trace);
}

} // namespace

bool CD3d9Dcc::CreateTargets(const CD3d9Device& device, VantuSize luma, const COperationTrace& trace, TraceLevel level)
{
    const std::string strOperation = trace.QualifiedName();
    FreeTargets(strOperation.c_str());
    Invalidate();
    const auto create = [&](CD3d9Texture& target, VantuSize size, const char* szRole, const char* szDescCall) {
        return target.Create(device, {size, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8}, trace, level, szRole, szDescCall);
    };
    // The first two targets match the luma and the last doubles it: 640 x 360 gives 1280 x 720.
    // HasTargets looks at the last one alone, so a failure frees them all.
    if (create(m_targets[0], luma, " dcc diff", "GetLevelDesc m_d3dsdDCCTexturesMid") &&
        create(m_targets[1], luma, " dcc yHalfDiag", "GetLevelDesc") &&
        create(m_targets[2], {2 * luma.width, 2 * luma.height}, " dcc yFinal", "GetLevelDesc"))
        return true;
    FreeTargets(strOperation.c_str());
    return false;
}

bool CD3d9Dcc::PrepareMark(const CD3d9Device& device, const DccMarkArt& art, const COperationTrace& trace,
                           TraceLevel level)
{
    if (m_mark)
        return true;

    const VantuSize size = CalcTextureSize(art.Size(), device.Caps(), false);
    const std::vector<uint32_t> texels = art.Texels(size);
    if (m_mark.Create(device, {size, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8}, trace, level, " dcc mark",
                      "GetLevelDesc m_d3dsdDCCMark") &&
        m_mark.Write(PictureView::Contiguous(ColorSpace::kBGRA, texels.data(), size.width, size.height), trace,
                     "m_pDCCTextureMark"))
        return true;
    // A texture that was created but not filled must go, or the check at the top would take it for
    // a finished badge.
    m_mark.Free(trace.QualifiedName().c_str());
    return false;
}

bool CD3d9Dcc::Update(const CD3d9Device& device, const CD3d9Shaders& shaders, IDirect3DTexture9* pLuma,
                      const COperationTrace& trace, PassCallTrace passCalls)
{
    if (!m_bStale)
        return true;

    const std::array<float, 4> param = DccConstants(LumaSize());
    const auto run = [&](size_t pass, IDirect3DTexture9* pFirst, IDirect3DTexture9* pSecond) {
        return DrawInto(device, m_targets[pass],
                        {shaders[kD3d9DccShaders[pass]], {pFirst, pSecond}, D3DTEXF_POINT, false, param, passCalls},
                        trace);
    };

    ComPtr<IDirect3DSurface9> pKeptTarget;
    D3DVIEWPORT9 keptViewport{};
    if (!CheckAtLine(trace, device->GetRenderTarget(0, pKeptTarget.Put())) ||
        !CheckAtLine(trace, device->GetViewport(&keptViewport)))
        return false;
    // The second pass needs the luma as well as the first result, the third just the second
    // result. No pass reads the target it draws into.
    if (!run(0, pLuma, nullptr) || !run(1, pLuma, m_targets[0].Get()) || !run(2, m_targets[1].Get(), nullptr))
        return false;
    // Cleared once all three passes are drawn, so a failed pass is tried again at the next Update.
    m_bStale = false;
    // The viewport comes second because SetRenderTarget resets it to the full size of the new
    // target.
    return CheckAtLine(trace, device->SetRenderTarget(0, pKeptTarget.Get())) &&
           CheckAtLine(trace, device->SetViewport(&keptViewport));
}

} // namespace vantu
