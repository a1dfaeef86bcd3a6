#pragma once

#include "render/draw/draw_ctx_gdi.h"

namespace vantu {

// A picture of any format, held as a 32-bit bitmap.
class CDrawPic_GDI final : public CComponent<IDrawPicture>
{
public:
    [[nodiscard]] static KvResult CreateInstance(const DrawPicDesc& desc, CDrawCtx_GDI& ctx, IDrawPicture** ppOut)
    {
        return InitComponent(new (std::nothrow) CDrawPic_GDI(desc, ctx), ppOut);
    }
    [[nodiscard]] bool Init();

    [[nodiscard]] KvResult UpdateData(const uint8_t* pData) override;
    [[nodiscard]] KvResult UpdateDataExtraFlag(uint32_t) override { return kOk; }
    [[nodiscard]] KvResult UpdateVertex(const DrawPicPlacement& placement) override;
    [[nodiscard]] KvResult Draw() override;

private:
    CDrawPic_GDI(const DrawPicDesc& desc, CDrawCtx_GDI& ctx) : m_desc(desc), m_ctx(ctx) {}

    [[nodiscard]] bool DoCreate(CGdiSurface& bitmap, VantuSize size) const;
    bool IsUpright() const { return m_placement.rotation == Rotation::k0 && m_placement.mirroring == Mirroring{}; }
    [[nodiscard]] bool Turn();
    void DrawFrom(const CGdiSurface& bitmap, const VantuRect& source) const;

    const TraceOwner m_trace{this, "CDrawPic_GDI"};
    const DrawPicDesc m_desc;
    CDrawCtx_GDI& m_ctx;
    DrawPicPlacement m_placement{}; // The source is in the bitmap, and the destination is not mirrored.
    CGdiSurface m_bitmap;
    // AlphaBlend does not mirror, and not every GDI turns a StretchBlt, so those pictures are drawn from a copy.
    CGdiSurface m_turned;
    bool m_bTurnedIsStale = true;
};

} // namespace vantu
