/*
 * Keeps one draw picture in step with what a render object wants to show. Prepare compares the new
 * description and placement with the remembered ones, then makes a new picture or updates only
 * what changed; Render draws the result. After Discard the next Prepare starts with a new picture.
 */
#include "render/model/draw_obj.h"

namespace vantu {

KvResult CDrawObj::Prepare(const Content& content)
{
    const COperationTrace trace = m_trace("Prepare");
    // Both members must be stored before the choice below, because MakeDrawObj and
    // UpdateDrawObjVertex read them instead of content.
    const bool bOtherPicture = std::exchange(m_desc, content.desc) != content.desc;
    const bool bMoved = std::exchange(m_placement, content.placement) != content.placement;
    const bool bPrepared = !m_pDrawPic || bOtherPicture ? trace.Step(MakeDrawObj(content), "MakeDrawObj")
                                                        : Update(content, content.bDataChanged, bMoved, trace);
    return bPrepared ? kOk : kFailed;
}

KvResult CDrawObj::Render() const
{
    // Having no picture counts as success.
    const KvResult result = m_pDrawPic ? m_pDrawPic->Draw() : kOk;
    return m_trace("Render").Step(Succeeded(result), "m_pDrawPic->Draw") ? kOk : result;
}

bool CDrawObj::MakeDrawObj(const Content& content)
{
    const COperationTrace trace = m_trace("MakeDrawObj");
    return trace.Step(Succeeded(m_context.CreateDrawPicture(m_desc, m_pDrawPic.Put())), "pCtx->CreateDrawPicture") &&
           Update(content, true, true, trace);
}

bool CDrawObj::Update(const Content& content, bool bData, bool bVertex, const COperationTrace& trace) const
{
    // Data goes first; if it fails, the placement is not sent.
    return (!bData || trace.Step(UpdateDrawObjData(content), "UpdateDrawObjData")) &&
           (!bVertex || trace.Step(UpdateDrawObjVertex(), "UpdateDrawObjVertex"));
}

bool CDrawObj::UpdateDrawObjData(const Content& content) const
{
    // The flags apply to the data that follows, so they must be set before UpdateData.
    if (content.ulFlags)
        (void)m_pDrawPic->UpdateDataExtraFlag(*content.ulFlags); // its result is not checked: only the data's is
    return m_trace(m_names.szData).Step(Succeeded(m_pDrawPic->UpdateData(content.pData)), "m_pDrawPic->UpdateData");
}

bool CDrawObj::UpdateDrawObjVertex() const
{
    return m_trace(m_names.szVertex).Step(Succeeded(m_pDrawPic->UpdateVertex(m_placement)), "m_pDrawPic->UpdateVertex");
}

} // namespace vantu
