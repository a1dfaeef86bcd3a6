/*
 * Turns host calls on a tile into worker commands posted through m_window, from the creation
 * queued in Init to the destruction queued in the destructor, and only traces once the hub is
 * gone.
 */
#include "render/wall/video_wall_sub_renderer.h"

namespace vantu {

bool CVideoWallSubRenderer::Init(CWallHub* pHub, WndId idParent)
{
    if (!pHub)
        return TraceOwner{this, kName}("Init").Error(" NULL == pWallRenderer.");

    // Attach takes no lock, so it must come before RegisterSubRenderer shares the link with the
    // hub. The window starts with an empty rect, until MoveSubRenderer gives it one.
    m_window.Attach(*pHub);
    pHub->RegisterSubRenderer(m_window.Link());
    pHub->Worker().Post_CreateWnd(idParent, this, {});
    return true;
}

CVideoWallSubRenderer::~CVideoWallSubRenderer()
{
    const CAutoLock lock(m_window.Link()->cs);
    if (CWallHub* pHub = m_window.HubFor("Uninit")) {
        // Posting comes before unregistering: once this tile is off the list, the wall no longer
        // waits for it and may go.
        pHub->Worker().Post_DestoryWnd(this);
        pHub->UnregisterSubRenderer(m_window.Link());
    }
}

KvResult CVideoWallSubRenderer::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    // IVideoInput is answered as IVideoWallSubRenderer, so both ids give the same pointer.
    return CImplements::NonDelegatingQueryInterface(iid == IVideoInput::kIid ? IVideoWallSubRenderer::kIid : iid,
                                                    ppOut);
}

KvResult CVideoWallSubRenderer::ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t, const VideoFrameExtraInfo* pExtra)
{
    return m_window.Post(__func__, &CWallWorker::Post_SetFrame, pFrame, pExtra);
}

KvResult CVideoWallSubRenderer::MoveSubRenderer(const VantuRect* pRect)
{
    return pRect ? m_window.Post(__func__, &CWallWorker::Post_MoveWnd, *pRect)
                 : m_window.RefuseEmpty(__func__, "pRect");
}

KvResult CVideoWallSubRenderer::ShowSubRenderer(bool bVisible)
{
    return m_window.Post(__func__, &CWallWorker::Post_ShowWnd, bVisible);
}

KvResult CVideoWallSubRenderer::SetAspectRatio(RenderAspectRatioMode mode)
{
    return m_window.Post(__func__, &CWallWorker::Post_SetAspectRatio, mode);
}

KvResult CVideoWallSubRenderer::SetMirroring(bool bMirrorXAxis, bool bMirrorYAxis)
{
    return m_window.Post(__func__, &CWallWorker::Post_SetMirror, Mirroring{bMirrorXAxis, bMirrorYAxis});
}

KvResult CVideoWallSubRenderer::ClearVideo()
{
    return m_window.Post(__func__, &CWallWorker::Post_ClearVideo);
}

} // namespace vantu
