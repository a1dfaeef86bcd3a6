#pragma once

#include "core/os/condition_variable.h"
#include "render/wall/inner_wnd.h"
#include "vantu/video_wall.h"

namespace vantu {

// One for each kind of command, which is known by the record's address.
struct CmdKind
{
    const char* szName;
    bool bCoalesced; // It only replaces a window's state, so a newer one makes an older one pointless.
};

// One change, on its way to the worker. Commands are linked through themselves, so queueing one cannot fail.
class ICmd
{
public:
    ICmd(const CmdKind& kind, WndId idWnd) : m_kind(kind), m_idWnd(idWnd) {}

    virtual void OnCmd() = 0;
    // The queue is done with the command, whether it ran or not, and will not touch it again.
    virtual void Dispose() = 0;

    const CmdKind& Kind() const { return m_kind; }
    WndId GetWnd() const { return m_idWnd; }

protected:
    ~ICmd() = default;

private:
    friend class CCmdList;

    const CmdKind& m_kind;
    const WndId m_idWnd;
    ICmd* m_pNext = nullptr;
};

// Owns commands, oldest first.
class CCmdList
{
public:
    CCmdList() = default;
    CCmdList(CCmdList&& other) noexcept;
    ~CCmdList();

    bool IsEmpty() const { return !m_pFirst; }
    void Append(ICmd& cmd);
    // Hands over the first command of the same kind and window, or null.
    ICmd* RemoveTwinOf(const ICmd& cmd);
    // Leaves the list empty.
    void Run();

private:
    ICmd* Unlink(ICmd* pPrevious);

    ICmd* m_pFirst = nullptr;
    ICmd* m_pLast = nullptr;
};

// Everything that the worker waits for, under the queue lock. Any thread may call it; one takes the batches.
class CCmdQueue
{
public:
    void Post(ICmd& cmd);

    void SetStrategy(RenderStrategy strategy);
    RenderStrategy Strategy() const;
    void RequestUpdate();
    void Stop();

    // Waits until there are commands or, with bCanRender, a pass is due. Nothing once stopped.
    std::optional<CCmdList> WaitForBatch(bool bCanRender);
    CCmdList TakeAll();

private:
    CCriticalSection m_cs;
    CConditionVariable m_cv;
    CCmdList m_cmds VANTU_GUARDED_BY(m_cs);
    RenderStrategy m_strategy VANTU_GUARDED_BY(m_cs) = kRenderContinuously;
    bool m_bUpdate VANTU_GUARDED_BY(m_cs) = false;
    bool m_bStop VANTU_GUARDED_BY(m_cs) = false;
};

} // namespace vantu
