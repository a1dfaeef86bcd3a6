#pragma once

#include "core/component.h"
#include "render/common/operation_trace.h"
#include "render/draw/draw_layer.h"
#include "render/model/render_model.h"

namespace vantu {

// The render model over one draw context that stays.
class CRenderContext : public CComponent<IRenderContext>
{
public:
    explicit CRenderContext(RefPtr<IDrawContext> pCtx = nullptr) : m_pCtx(std::move(pCtx)) {}

    KvResult Move(const VantuRect& area) override;
    KvResult CreateRenderFrame(IRenderFrame** ppFrame) override;
    KvResult CreateRenderPicture(IRenderPicture** ppPicture) override;
    KvResult CreateRenderColor(IRenderColor** ppColor) override;
    KvResult FillColor(const VantuRect& rect, const VantuColor& color) override;
    KvResult SetClipping(const VantuRect& rect) override;
    KvResult RenderBegin() override;
    KvResult RenderEnd() override;

    // For the objects.
    KvResult CreateDrawPicture(const DrawPicDesc& desc, IDrawPicture** ppPicture);

protected:
    // Null only after memory ran out while it was being replaced; every operation then fails.
    RefPtr<IDrawContext> m_pCtx;

private:
    template <class Operation, class... Args>
    KvResult Forward(const char* szCaller, const char* szCallee, Operation operation, const Args&... args);
};

} // namespace vantu
