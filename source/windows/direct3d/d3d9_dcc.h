#pragma once

#include "render/common/expensive_passes.h"
#include "windows/direct3d/d3d9_pass.h"
#include "windows/direct3d/d3d9_shaders.h"
#include "windows/direct3d/d3d9_texture.h"

namespace vantu {

// Doubles a luma texture by directional cubic convolution, in three passes of shader model 3.0. The result stands in
// for the luma texture at the same coordinates. Everything here is in the default pool.
class CD3d9Dcc
{
public:
    // The three targets, for a luma texture of that size.
    [[nodiscard]] bool CreateTargets(const CD3d9Device& device, VantuSize luma, const COperationTrace& trace,
                                     TraceLevel level);
    // Each names szOperation ("Vantu::Class::Operation") should a release fault.
    void FreeTargets(const char* szOperation)
    {
        for (CD3d9Texture& target : m_targets)
            target.Free(szOperation);
    }
    void Free(const char* szOperation)
    {
        FreeTargets(szOperation);
        m_mark.Free(szOperation);
        Invalidate();
    }
    // Needs dynamic textures. Does nothing when the badge exists.
    [[nodiscard]] bool PrepareMark(const CD3d9Device& device, const DccMarkArt& art, const COperationTrace& trace,
                                   TraceLevel level);

    // The luma has changed.
    void Invalidate() { m_bStale = true; }
    bool IsStale() const { return m_bStale; }
    // Inside a scene: runs the passes if the result is stale, and restores the render target and the viewport. Calls
    // around the passes are traced by their lines, those of the passes as `passCalls` says.
    [[nodiscard]] bool Update(const CD3d9Device& device, const CD3d9Shaders& shaders, IDirect3DTexture9* pLuma,
                              const COperationTrace& trace, PassCallTrace passCalls);

    bool HasTargets() const { return bool(m_targets.back()); }
    VantuSize LumaSize() const { return m_targets.front().Size(); }
    IDirect3DTexture9* DoubledLuma() const { return m_targets.back().Get(); }
    const CD3d9Texture& Mark() const { return m_mark; }

private:
    std::array<CD3d9Texture, 3> m_targets;
    CD3d9Texture m_mark;
    bool m_bStale = true;
};

} // namespace vantu
