#include "sharing/view/library_viewer.h"

namespace vantu {

bool CLibraryViewer::Start(const TraceSite& site)
{
    if (!m_pRuxShareWrapper.Rob(site))
        return false;

    const rux_init_param initParam{.sink = this};
    const rux_viewer_start startParam;
    const ruxret result = m_pRuxShareWrapper->rux_create_viewer(RuxOut(m_pruxviewer));
    return CheckRux(site, "m_pRuxShareWrapper->rux_create_viewer", result) &&
           CheckPresent(site, "m_pruxviewer", m_pruxviewer.get()) &&
           CheckRux(site, "m_pruxviewer->init", m_pruxviewer->init(&initParam)) &&
           CheckRux(site, "m_pruxviewer->start", m_pruxviewer->start(&startParam));
}

void CLibraryViewer::Stop()
{
    if (m_pruxviewer) {
        m_pruxviewer->stop();
        m_pruxviewer->uninit();
        m_pruxviewer.reset();
    }
    m_pRuxShareWrapper.Rel();
}

RuxPtr<rux_annotation> CLibraryViewer::FetchAnnoObject(const TraceSite& site) const
{
    RuxPtr<rux_annotation> pAnnotation;
    if (CheckPresent(site, "_asSharingViewer", m_pruxviewer.get())) {
        void* pUnused = nullptr;
        m_pruxviewer->get_annotation(RuxOut(pAnnotation), &pUnused);
        (void)CheckPresent(site, "_asAnnoter", pAnnotation.get()); // Only traced: the caller sees the null.
    }
    return pAnnotation;
}

RuxPtr<rux_recorder> CLibraryViewer::GetRecorder() const
{
    RuxPtr<rux_recorder> pRecorder;
    m_pruxviewer->get_recorder(RuxOut(pRecorder));
    return pRecorder;
}

} // namespace vantu
