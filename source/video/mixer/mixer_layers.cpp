/*
 * Keeps the list of layers that input ports write and the mixer reads, and flags each change to
 * the set of ports so that a new mix is made.
 */
#include "video/mixer/mixer_layers.h"

#include "core/trace.h"

namespace vantu {

CMixerLayers::Handle CMixerLayers::RegisterInputPort(const void* pInputPort)
{
    TraceObj(kTraceInfo, m_pMixer, "CVideoMixer::RegisterInputPort() pInputPort = 0x%p.", pInputPort);
    const CAutoLock lock(m_cs);
    MarkChanged();
    // List iterators survive the insertion and removal of other elements, so a port can keep its
    // handle until it unregisters. New layers go on top.
    return m_listLayers.emplace(m_listLayers.end());
}

void CMixerLayers::UnregisterInputPort(const void* pInputPort, Handle layer)
{
    TraceObj(kTraceInfo, m_pMixer, "CVideoMixer::UnregisterInputPort() pInputPort = 0x%p.", pInputPort);
    const CAutoLock lock(m_cs);
    MarkChanged();
    m_listLayers.erase(layer);
}

bool CMixerLayers::IsEmpty() const
{
    const CAutoLock lock(m_cs);
    return m_listLayers.empty();
}

std::vector<MixerLayer> CMixerLayers::Shown() const
{
    std::vector<MixerLayer> shown;
    const CAutoLock lock(m_cs);
    for (const MixerLayer& layer : m_listLayers) {
        // The copy holds its own reference to the frame, so drawing can go on after the lock is
        // released.
        if (layer.desc.bShow)
            shown.push_back(layer);
    }
    return shown;
}

} // namespace vantu
