/*
 * Carries commands from any thread to the one that takes batches. Post links a command into the
 * list under the queue lock and wakes the waiter; WaitForBatch hands over the whole list, which
 * Run then executes outside that lock. Each command taken from the list is disposed of once,
 * whether it ran, was replaced, or was still there when its list was destroyed.
 */
#include "render/wall/cmd_queue.h"

#include "core/trace.h"

namespace vantu {

// Emptying the source is what leaves the queue's own list usable after WaitForBatch and TakeAll
// move from it.
CCmdList::CCmdList(CCmdList&& other) noexcept
    : m_pFirst(std::exchange(other.m_pFirst, nullptr)), m_pLast(std::exchange(other.m_pLast, nullptr))
{}

CCmdList::~CCmdList()
{
    while (m_pFirst)
        Unlink(nullptr)->Dispose();
}

void CCmdList::Append(ICmd& cmd)
{
    (m_pLast ? m_pLast->m_pNext : m_pFirst) = &cmd;
    m_pLast = &cmd;
}

ICmd* CCmdList::RemoveTwinOf(const ICmd& cmd)
{
    for (ICmd *pPrevious = nullptr, *pCmd = m_pFirst; pCmd; pPrevious = std::exchange(pCmd, pCmd->m_pNext)) {
        if (&pCmd->Kind() == &cmd.Kind() && pCmd->GetWnd() == cmd.GetWnd())
            return Unlink(pPrevious);
    }
    return nullptr;
}

void CCmdList::Run()
{
    while (m_pFirst) {
        // Unlinked before it runs, because its link must not be read after Dispose.
        ICmd* const pCmd = Unlink(nullptr);
        pCmd->OnCmd();
        pCmd->Dispose();
    }
}

// Takes out the command after pPrevious, or the first.
ICmd* CCmdList::Unlink(ICmd* pPrevious)
{
    ICmd*& pLink = pPrevious ? pPrevious->m_pNext : m_pFirst;
    ICmd* const pCmd = std::exchange(pLink, pLink->m_pNext);
    if (pCmd == m_pLast)
        m_pLast = pPrevious;
    return pCmd;
}

void CCmdQueue::Post(ICmd& cmd)
{
    ICmd* pReplaced = nullptr;
    {
        const CAutoLock lock(m_cs);
        // With A1, B1 queued, a newer A2 of A1's kind and window gives B1, A2: the replacement
        // goes to the end, not into the old place.
        if (cmd.Kind().bCoalesced)
            pReplaced = m_cmds.RemoveTwinOf(cmd);
        m_cmds.Append(cmd);
        m_cv.Wake();
    }
    // Done after the lock is released, so Dispose never runs under it.
    if (pReplaced) {
        TraceObj(kTraceInfo, this, "REMOVE_PREV_CMD %s, idWnd = %p", pReplaced->Kind().szName, pReplaced->GetWnd());
        pReplaced->Dispose();
    }
}

void CCmdQueue::SetStrategy(RenderStrategy strategy)
{
    const CAutoLock lock(m_cs);
    m_strategy = strategy;
    m_cv.Wake();
}

RenderStrategy CCmdQueue::Strategy() const
{
    const CAutoLock lock(m_cs);
    return m_strategy;
}

void CCmdQueue::RequestUpdate()
{
    const CAutoLock lock(m_cs);
    m_bUpdate = true;
    m_cv.Wake();
}

void CCmdQueue::Stop()
{
    const CAutoLock lock(m_cs);
    m_bStop = true;
    m_cv.Wake();
}

std::optional<CCmdList> CCmdQueue::WaitForBatch(bool bCanRender)
{
    const CAutoLock lock(m_cs);
    m_cv.WaitUntil(m_cs, [&]() VANTU_REQUIRES(m_cs) {
        return m_bStop || !m_cmds.IsEmpty() || (bCanRender && (m_strategy == kRenderContinuously || m_bUpdate));
    });
    // Stopping wins over queued commands, which stay in the list for TakeAll.
    if (m_bStop)
        return std::nullopt;
    m_bUpdate = false;
    return std::move(m_cmds);
}

CCmdList CCmdQueue::TakeAll()
{
    const CAutoLock lock(m_cs);
    return std::move(m_cmds);
}

} // namespace vantu
