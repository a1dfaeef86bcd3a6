/*
 * Gives a viewer one shared context and hands out annotation and recorder objects built on it. The
 * context exists from init to uninit, and the two getters work only between start and stop.
 */
#include "ruxshare/viewer.h"

#include "ruxshare/annotation/annotation.h"
#include "ruxshare/control/recorder.h"

namespace vantu::rux {

ruxret CViewer::init(const rux_init_param* pParam)
{
    if (m_pContext || !pParam || pParam->size != sizeof(*pParam))
        return rux_error;
    m_pContext = std::make_shared<CContext>();
    return rux_ok;
}

ruxret CViewer::uninit()
{
    // The destructor comes here too, so this must work when init never ran or uninit already did.
    stop();
    if (m_pContext)
        m_pContext->Stop();
    m_pContext.reset();
    return rux_ok;
}

ruxret CViewer::start(const rux_viewer_start* pParam)
{
    if (!m_pContext || !pParam)
        return rux_error;
    if (pParam->size != sizeof(*pParam))
        return rux_invalid_role;
    m_bStarted = true;
    return rux_ok;
}

ruxret CViewer::stop()
{
    m_bStarted = false;
    return rux_ok;
}

ruxret CViewer::get_annotation(rux_annotation** ppAnnotation, void**)
{
    return m_bStarted ? CreateObject<CAnnotation>(ppAnnotation, m_pContext) : rux_error;
}

ruxret CViewer::get_recorder(rux_recorder** ppRecorder)
{
    return m_bStarted ? CreateObject<CRecorder>(ppRecorder, m_pContext) : rux_error;
}

} // namespace vantu::rux
