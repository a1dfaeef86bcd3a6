#include "veneer/links.h"

#include <algorithm>
#include <vector>

namespace vantu {

CLinks& CLinks::Instance()
{
    static CLinks links;
    return links;
}

void CLinks::Add(const void* pProducer, const void* pConsumer, Cut cut)
{
    const CAutoLock lock(m_cs);
    const bool bKnown = std::ranges::any_of(
        m_links, [&](const Link& link) { return link.pProducer == pProducer && link.pConsumer == pConsumer; });
    if (!bKnown)
        m_links.push_back({pProducer, pConsumer, std::move(cut)});
}

void CLinks::Remove(const void* pProducer, const void* pConsumer)
{
    std::list<Link> gone; // Let go of after the lock: a cut holds a reference on the consumer.
    const CAutoLock lock(m_cs);
    for (auto it = m_links.begin(); it != m_links.end();) {
        const auto next = std::next(it);
        const bool bThis = it->pProducer == pProducer && (!pConsumer || it->pConsumer == pConsumer);
        if (bThis && !it->bCutting) // one that a Destroy is cutting is that Destroy's to erase
            gone.splice(gone.end(), m_links, it);
        it = next;
    }
}

void CLinks::CutAll(const TraceSite& site, const void* hHandle)
{
    std::vector<std::list<Link>::iterator> mine;
    {
        const CAutoLock lock(m_cs);
        for (auto it = m_links.begin(); it != m_links.end(); ++it) {
            if (it->Names(hHandle) && !it->bCutting) {
                it->bCutting = true;
                mine.push_back(it);
            }
        }
    }
    // Only this thread touches a link that it has marked, and no other erases it.
    for (const auto it : mine) {
        site.Error("STILL CONNECTED! handle = 0x%x, peer = 0x%x. DO FORCE Disconnect.", TraceAddress(hHandle),
                   TraceAddress(it->pProducer == hHandle ? it->pConsumer : it->pProducer));
        it->cut();
    }

    std::list<Link> gone;
    const CAutoLock lock(m_cs);
    for (const auto it : mine)
        gone.splice(gone.end(), m_links, it);
    for (size_t i = 0; i < m_nWaiting; ++i)
        m_cvCut.Wake();
    ++m_nWaiting;
    m_cvCut.WaitUntil(m_cs, [&]() VANTU_REQUIRES(m_cs) {
        return std::ranges::none_of(m_links, [&](const Link& link) { return link.Names(hHandle); });
    });
    --m_nWaiting;
}

} // namespace vantu
