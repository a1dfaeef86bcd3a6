/*
 * Keeps one list of producer-to-consumer links, matched by address alone, each with the function
 * that undoes it. Add and Remove record and drop links, while CutAll copies those that name a
 * handle, runs their cuts with the lock free, then erases them from the list.
 */
#include "veneer/links.h"

#include <algorithm>
#include <cinttypes>
#include <vector>

namespace vantu {

CLinks& CLinks::Instance()
{
    static CLinks links;
    return links;
}

void CLinks::Add(const void* pProducer, const void* pConsumer, const void* pInput, Cut cut)
{
    // Declared before the lock, so the cut of a duplicate is destroyed only after the lock is
    // released.
    auto pCut = std::make_shared<const Cut>(std::move(cut));
    const CAutoLock lock(m_cs);
    const bool bKnown = std::ranges::any_of(m_links, [&](const Link& link) {
        return link.pProducer == pProducer && link.pConsumer == pConsumer && link.pInput == pInput;
    });
    if (!bKnown)
        m_links.push_back({pProducer, pConsumer, pInput, std::move(pCut)});
}

void CLinks::Remove(const void* pProducer, const void* pConsumer, const void* pInput)
{
    std::list<Link> gone; // Let go of after the lock: a cut holds references on both ends.
    const CAutoLock lock(m_cs);
    for (auto it = m_links.begin(); it != m_links.end();) {
        // Taken before the splice, which moves the node into gone, where stepping on would leave
        // m_links.
        const auto next = std::next(it);
        if (it->pProducer == pProducer && (!pConsumer || it->pConsumer == pConsumer) &&
            (!pInput || it->pInput == pInput))
            gone.splice(gone.end(), m_links, it);
        it = next;
    }
}

void CLinks::CutAll(const TraceSite& site, const void* hHandle)
{
    std::vector<Link> cuts;
    {
        const CAutoLock lock(m_cs);
        for (const Link& link : m_links) {
            if (link.Names(hHandle))
                cuts.push_back(link);
        }
    }
    for (const Link& link : cuts) {
        site.Error("STILL CONNECTED! handle = 0x%" PRIxPTR ", peer = 0x%" PRIxPTR ". DO FORCE Disconnect.",
                   TraceHandle(hHandle), TraceHandle(link.pProducer == hHandle ? link.pConsumer : link.pProducer));
        (*link.pCut)();
    }

    std::list<Link> gone;
    const CAutoLock lock(m_cs);
    for (auto it = m_links.begin(); it != m_links.end();) {
        const auto next = std::next(it);
        // Compares the shared cut, not the three addresses: a link removed and added again
        // meanwhile has a new cut and stays listed.
        const bool bCut = std::ranges::any_of(cuts, [&](const Link& link) { return link.pCut == it->pCut; });
        if (bCut)
            gone.splice(gone.end(), m_links, it);
        it = next;
    }
}

} // namespace vantu
