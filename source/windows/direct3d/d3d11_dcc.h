#pragma once

#include "render/common/expensive_passes.h"
#include "windows/direct3d/d3d11_planes.h"

namespace vantu {

// Draws a 4:2:0 frame with its luma doubled by directional cubic convolution, and a badge over it. The device was made
// with bDcc. Assign an empty object to free everything.
class CD3d11Dcc
{
public:
    // The targets and constants for a luma texture of that size, and the badge. The buffers are traced on behalf of the
    // device's owner.
    [[nodiscard]] bool Create(const CD3d11Device& device, VantuSize luma, const DccMarkArt& art,
                              const COperationTrace& trace);
    // The same in three steps, for owners that trace each of them: the textures first, then the buffers of the passes
    // and of the badge, whose failures are traced as trace's szCall.
    [[nodiscard]] bool CreateTextures(const CD3d11Device& device, VantuSize luma, const DccMarkArt& art,
                                      const COperationTrace& trace);
    [[nodiscard]] bool CreatePassBuffers(const CD3d11Device& device, const COperationTrace& trace,
                                         const char* szQuadCall, const char* szConstantsCall);
    [[nodiscard]] bool CreateMarkBuffers(const CD3d11Device& device, const COperationTrace& trace, const char* szCall);
    // The badge for a frame shown at destination; it turns with the frame.
    [[nodiscard]] bool PlaceMark(const CD3d11Device& device, const RectF& destination, const Xform& xform);

    // The luma has changed: the next Draw runs the three passes.
    void Invalidate() { m_bStale = true; }
    // Into the current target, whose viewport and scissor rectangle it keeps.
    void Draw(const CD3d11Device& device, const CD3d11Planes& planes, const CD3d11Quad& quad);

    explicit operator bool() const { return bool(m_mark); }
    VantuSize LumaSize() const { return m_targets.front().Size(); }
    // Empties it, naming szOperation ("Vantu::Class::Operation") should a release fault.
    void Free(const char* szOperation)
    {
        for (CD3d11Texture& target : m_targets)
            target.Free(szOperation);
        m_constants.Free(szOperation);
        m_passQuad.Free(szOperation);
        m_markQuad.Free(szOperation);
        m_mark.Free(szOperation);
        *this = {};
    }

private:
    void RunPasses(const CD3d11Device& device, ID3D11ShaderResourceView* pLuma) const;

    std::array<CD3d11Texture, 3> m_targets;
    CD3d11Quad m_passQuad;
    CD3d11Buffer m_constants;
    CD3d11Texture m_mark;
    CD3d11Quad m_markQuad;
    bool m_bStale = true;
};

} // namespace vantu
