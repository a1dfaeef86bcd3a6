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

    [[nodiscard]] KvResult Move(const VantuRect& area) override;
    [[nodiscard]] KvResult CreateRenderFrame(IRenderFrame** ppFrame) override;
    [[nodiscard]] KvResult CreateRenderPicture(IRenderPicture** ppPicture) override;
    [[nodiscard]] KvResult CreateRenderColor(IRenderColor** ppColor) override;
    [[nodiscard]] KvResult FillColor(const VantuRect& rect, const VantuColor& color) override;
    [[nodiscard]] KvResult SetClipping(const VantuRect& rect) override;
    [[nodiscard]] KvResult RenderBegin() override;
    [[nodiscard]] KvResult RenderEnd() override;

    // For the objects.
    [[nodiscard]] KvResult CreateDrawPicture(const DrawPicDesc& desc, IDrawPicture** ppPicture);

protected:
    // Null only after memory ran out while it was being replaced; every operation then fails.
    RefPtr<IDrawContext> m_pCtx;

private:
    template <class Operation, class... Args>
    [[nodiscard]] KvResult Forward(const char* szCaller, const char* szCallee, Operation operation,
                                   const Args&... args);
};

} // namespace vantu
