#pragma once

#include "core/os/lock.h"
#include "core/ref_ptr.h"
#include "vantu/video_mixer.h"

#include <atomic>
#include <list>
#include <vector>

namespace vantu {

// What one input port contributes to the mix.
struct MixerLayer
{
    MixerInputPortDesc desc{};
    RefPtr<IVideoFrame> pFrame;
};

// What a mixer and its ports have in common. They share its ownership, so a port that is still connected to a producer
// can safely outlive the mixer. The mixer draws from a snapshot, and so never holds a producer up.
class CMixerLayers
{
public:
    using Handle = std::list<MixerLayer>::iterator;

    // The mixer's address is only for traces.
    explicit CMixerLayers(const void* pMixer) : m_pMixer(pMixer) {}

    Handle RegisterInputPort(const void* pInputPort);
    void UnregisterInputPort(const void* pInputPort, Handle layer);

    // A port reads and writes its layer under this lock.
    const CCriticalSection& Lock() const VANTU_RETURN_CAPABILITY(m_cs) { return m_cs; }
    bool IsEmpty() const;
    // A snapshot, lowest first.
    std::vector<MixerLayer> Shown() const;

    // Also for changes to the mixer's own part of the picture.
    void MarkChanged() { m_bChanged = true; }
    bool TakeChanged() { return m_bChanged.exchange(false); }

private:
    const void* const m_pMixer;
    std::atomic<bool> m_bChanged = true;
    CCriticalSection m_cs;
    std::list<MixerLayer> m_listLayers VANTU_GUARDED_BY(m_cs);
};

} // namespace vantu
