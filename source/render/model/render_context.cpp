/*
 * Passes the render model's calls on to a draw context and creates the render objects that draw
 * through it. Area, colour, clipping and pass operations share Forward, which traces a failure
 * with the names of caller and callee.
 */
#include "render/model/render_context.h"

#include "render/model/render_objects.h"

namespace vantu {

template <class Operation, class... Args>
KvResult CRenderContext::Forward(const char* szCaller, const char* szCallee, Operation operation, const Args&... args)
{
    // The operation is a pointer to a virtual member of IDrawContext, so the call reaches the back
    // end's override. A null context gives kFailed and is traced like any other failure.
    const KvResult result = m_pCtx ? (*m_pCtx.*operation)(args...) : kFailed;
    if (Failed(result))
        TraceObj(kTraceError, this, "%s() m_pCtx->%s failed!", szCaller, szCallee);
    return result;
}

KvResult CRenderContext::Move(const VantuRect& area)
{
    return Forward("CRenderContext::Move", "Move", &IDrawContext::Move, area);
}

KvResult CRenderContext::CreateRenderFrame(IRenderFrame** ppFrame)
{
    return CreateRenderObj<CRenderFrame>(*this, ppFrame);
}

KvResult CRenderContext::CreateRenderPicture(IRenderPicture** ppPicture)
{
    return CreateRenderObj<CRenderPicture>(*this, ppPicture);
}

KvResult CRenderContext::CreateRenderColor(IRenderColor** ppColor)
{
    return CreateRenderObj<CRenderColor>(*this, ppColor);
}

KvResult CRenderContext::FillColor(const VantuRect& rect, const VantuColor& color)
{
    return Forward("CRenderContext::Move", "FillColor", &IDrawContext::FillColor, rect, color);
}

KvResult CRenderContext::SetClipping(const VantuRect& rect)
{
    return Forward("CRenderContext::SetClipping", "SetClipping", &IDrawContext::SetClipping, rect);
}

KvResult CRenderContext::RenderBegin()
{
    return Forward("CRenderContext::RenderBegin", "DrawBegin", &IDrawContext::DrawBegin);
}

KvResult CRenderContext::RenderEnd()
{
    // The result comes back unchanged, so a kCheckDevice from DrawEnd reaches whoever ended the
    // pass.
    return Forward("CRenderContextWin::RenderEnd", "DrawEnd", &IDrawContext::DrawEnd);
}

KvResult CRenderContext::CreateDrawPicture(const DrawPicDesc& desc, IDrawPicture** ppPicture)
{
    // Not traced here, since CDrawObj::MakeDrawObj reports a failure in the name of the object
    // that asked.
    return m_pCtx ? m_pCtx->CreateDrawPicture(desc, ppPicture) : kFailed;
}

} // namespace vantu
