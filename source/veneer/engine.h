#pragma once

#include "veneer/facade.h"
#include "veneer/handle_set.h"
#include "veneer/shared_data.h"
#include "veneer/steps.h"
#include "veneer/unit.h"

#include <new>

namespace vantu {

// What the three engines have in common: a count on the API object, a session, and the packets' way to the sink.
// It comes first among an engine's bases, so that it is built before the facades and outlasts them.
template <class Interface, class SharedData>
class CEngine : public Interface, public IRtpTransport
{
public:
    using Sink = typename SharedData::Sink;

    KvResult EnableRtcp(bool bEnable) override
    {
        m_data.m_bRtcpEnabled = bEnable;
        return kOk;
    }

    KvResult IsRtcpEnabled() override { return m_data.m_bRtcpEnabled ? kOk : kNothingDone; }

    // The session refuses a null datagram, also while RTCP is off.
    KvResult ReceiveRTCPPacket(const uint8_t* pData, uint32_t ulDataLen) override
    {
        return m_data.m_bRtcpEnabled || !pData ? m_data.m_pSession->ReceiveRTCPPacket(pData, ulDataLen) : kOk;
    }

    // On the threads of the channels that send, which the engine's teardown waits for.
    KvResult SendRtpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen) override
    {
        const CRaising raising(m_data.m_pEngine);
        return m_data.m_sink.SendRtpPacket(ulSSRC, pData, ulLen);
    }

    KvResult SendRtcpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen, uint32_t ulParam1,
                            uint32_t ulParam2) override
    {
        if (!m_data.m_bRtcpEnabled)
            return kOk;
        const CRaising raising(m_data.m_pEngine);
        return m_data.m_sink.SendRtcpPacket(ulSSRC, pData, ulLen, ulParam1, ulParam2);
    }

protected:
    using SessionFactory = KvResult (GContent::*)(IRtpTransport*, typename SharedData::Session**);

    CEngine(Sink* pSink, GContent& content) : m_data(pSink, content, static_cast<Interface*>(this)) {}

    ~CEngine() override
    {
        CHandleSet::Instance().Forget(static_cast<Interface*>(this)); // Its entry as a handle of the root.
        m_data.m_pSession.Reset();
        if (m_bInited)
            (void)m_data.m_pContent->Uninit(); // teardown goes on whatever it answers
    }

    [[nodiscard]] bool InitSession(const char* szClass, const char* szFactoryCall, SessionFactory factory)
    {
        CSteps step({this, szClass, "Init"});
        m_bInited = step("m_pContent->Init", m_data.m_pContent->Init());
        return m_bInited && step(szFactoryCall, (m_data.m_pContent->*factory)(this, m_data.m_pSession.Put()));
    }

    SharedData m_data;

private:
    bool m_bInited = false;
};

// The site is the root's Create, which traces what the engine's Init does not.
template <class Engine, class Interface>
[[nodiscard]] KvResult CreateEngine(const TraceSite& site, typename Engine::Sink* pSink, GContent& content,
                                    Interface** ppEngine)
{
    if (!ppEngine) {
        TraceEmptyOut(site);
        return kInvalidArgument;
    }
    auto* pEngine = new (std::nothrow) Engine(pSink, content);
    if (!pEngine) {
        site.Error("out of memory!");
        return kOutOfMemory;
    }
    if (!pEngine->Init()) {
        delete pEngine;
        return kFailed;
    }
    *ppEngine = pEngine;
    return kOk;
}

} // namespace vantu
