// The three kinds of things that the render model draws.
#pragma once

#include "render/model/draw_obj.h"

namespace vantu {

template <class Interface>
class CRenderObj : public CComponent<Interface>
{
public:
    [[nodiscard]] KvResult Render() final { return m_drawObj.Render(); }

protected:
    CRenderObj(CRenderContext& context, const char* szClass, const CDrawObj::UpdateNames& names)
        : m_drawObj(context, {this, szClass}, names)
    {}

    CDrawObj m_drawObj;
};

class CRenderFrame : public CRenderObj<IRenderFrame>
{
public:
    explicit CRenderFrame(CRenderContext& context) : CRenderObj(context, kName, {.szData = "UpdateData"}) {}

    [[nodiscard]] KvResult Prepare(IVideoFrame* pFrame, const VideoFrameExtraInfo& extra, RenderAspectRatioMode aspect,
                                   Mirroring mirroring, const VantuRect& dst) final;

private:
    static constexpr const char* kName = "CRenderFrame";

    void Clear();

    // While the frame is held its buffer cannot be reused, so other data has another address.
    RefPtr<IVideoFrame> m_pFrame;
    const uint8_t* m_pData = nullptr;
};

class CRenderPicture : public CRenderObj<IRenderPicture>
{
public:
    explicit CRenderPicture(CRenderContext& context) : CRenderObj(context, "CRenderPicture", {}) {}

    [[nodiscard]] KvResult Prepare(const RenderPicDesc& desc, const PicturePixels& pixels, const VantuRect& area) final;

private:
    BufferPtr m_pBuffer;
};

// Drawn as a picture of one pixel.
class CRenderColor : public CRenderObj<IRenderColor>
{
public:
    explicit CRenderColor(CRenderContext& context)
        : CRenderObj(context, "CRenderColor", {.szVertex = "UpdateDrawObjData"})
    {}

    [[nodiscard]] KvResult Prepare(const VantuColor& color, const VantuRect& rect) final;

private:
    VantuColor m_color{};
};

// The CreateInstance of every kind.
template <class Kind, class Context, class Interface>
[[nodiscard]] KvResult CreateRenderObj(Context& context, Interface** ppOut)
{
    return InitComponent(new (std::nothrow) Kind(context), ppOut);
}

} // namespace vantu
