#pragma once

#include "core/ref_ptr.h"
#include "vantu/content.h"
#include "vantu/session.h"
#include "vantu/veneer.h"

#include <atomic>

namespace vantu {

// What an engine shares with its facades and their units, all of which it outlives.
template <class SinkType, class SessionType>
struct CVeneer_SharedData
{
    using Sink = SinkType;
    using Session = SessionType;

    CVeneer_SharedData(Sink* pHostSink, GContent& content, const void* pOwner)
        : m_sink(pHostSink ? *pHostSink : m_nobody), m_pContent(&content), m_pEngine(pOwner)
    {}

    bool HasHostSink() const { return &m_sink != &m_nobody; }

    // Stands in for a null sink, and drops everything.
    struct Nobody final : Sink
    {
    } m_nobody;

    Sink& m_sink;
    GContent* const m_pContent;
    // The engine as the host has it, which names it to a Destroy and to the host's sink calls that it makes.
    const void* const m_pEngine;
    RefPtr<Session> m_pSession;
    std::atomic<bool> m_bRtcpEnabled = true;
};

using CVeneer_VideoSharedData = CVeneer_SharedData<VideoEngineSink, IVideoSession>;
using CVeneer_VideoSharedData2 = CVeneer_SharedData<VideoEngine2Sink, IVideoSession2>;
using CVeneer_ASSharedData = CVeneer_SharedData<ASEngineSink, IASSession>;

} // namespace vantu
