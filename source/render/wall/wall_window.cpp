/*
 * Gives the wall and its sub renderers one way to post commands for a window, refusing null
 * arguments first and holding the link's lock while the hub is in use.
 */
#include "render/wall/wall_window.h"

#include "render/wall/video_wall_sub_renderer.h"

namespace vantu {

CWallWindow::CWallWindow(WndId id, const char* szClass) : m_trace{id, szClass}, m_pLink(std::make_shared<WallLink>())
{
    m_pLink->id = id;
}

KvResult CWallWindow::SetBackgroundColor(const VantuColor* pcolor) const
{
    return pcolor ? Post(__func__, &CWallWorker::Post_SetBgClr, *pcolor) : RefuseEmpty(__func__, "pcolor");
}

KvResult CWallWindow::AddPicture(const char* szOperation, PictureLayer layer, uint32_t ulId,
                                 const RenderPicDesc* pDesc) const
{
    if (!pDesc)
        return RefuseEmpty(szOperation, "pPicDesc");

    const CAutoLock lock(m_pLink->cs);
    CWallHub* const pHub = HubFor(szOperation);
    if (!pHub)
        return kOk;
    // Copied under the link's lock, which keeps the hub and its pool from going meanwhile. If the
    // copy fails, nothing is posted.
    std::optional<PicturePixels> pixels = pHub->DuplicateBitmap2SimpleBuffer(pDesc->bitMap);
    if (!m_trace(szOperation).Step(pixels.has_value(), "DuplicateBitmap2SimpleBuffer"))
        return kFailed;
    pHub->Worker().Post_AddPic(m_pLink->id, layer, ulId, *pDesc, std::move(*pixels));
    return kOk;
}

KvResult CWallWindow::SetPicture(const char* szOperation, PictureLayer layer, uint32_t ulId,
                                 const RenderPicDesc* pDesc) const
{
    // Only the description is sent: unlike AddPicture, this copies no pixels.
    return pDesc ? Post(szOperation, &CWallWorker::Post_SetPic, layer, ulId, *pDesc)
                 : RefuseEmpty(szOperation, "pPicDesc");
}

KvResult CWallWindow::CreateSubRenderer(IVideoWallSubRenderer** ppSubRenderer) const
{
    const CAutoLock lock(m_pLink->cs);
    // A null hub is passed on for the new tile's Init to refuse, so a detached window makes no
    // tile. The lock is held until the tile is registered, so the wall cannot detach this window
    // halfway.
    return CVideoWallSubRenderer::CreateInstance(m_pLink->pHub, m_pLink->id, ppSubRenderer);
}

KvResult CWallWindow::RefuseEmpty(const char* szOperation, const char* szArgument) const
{
    return m_trace(szOperation).Refuse("%s is empty.", szArgument);
}

CWallHub* CWallWindow::HubFor(const char* szOperation) const
{
    if (!m_pLink->pHub)
        m_trace(szOperation).Error(" wall renderer detached!");
    // The pointer may be used only while the caller still holds the link's lock.
    return m_pLink->pHub;
}

} // namespace vantu
