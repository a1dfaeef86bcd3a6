#pragma once

#include "core/memory/simple_buffer_pool.h"
#include "render/wall/wall_worker.h"

namespace vantu {

class CWallHub;

// A window's way to its wall. A sub renderer and its wall share it, since either may go first.
struct WallLink
{
    CCriticalSection cs;                           // Held for the whole of every use of pHub.
    CWallHub* pHub VANTU_GUARDED_BY(cs) = nullptr; // Null once detached.
    WndId id = nullptr;
};

// What a wall and its sub renderers have in common. Locks nest in this order: a link's, then the list's or the queue's.
class CWallHub
{
public:
    CWallHub(CWallWorker& worker, const TraceOwner& trace) : m_worker(worker), m_trace(trace) {}

    CWallWorker& Worker() const { return m_worker; }
    // A copy, so that the host may delete the bitmap at once.
    std::optional<PicturePixels> DuplicateBitmap2SimpleBuffer(BitmapHandle hBitmap);

    void RegisterSubRenderer(std::shared_ptr<WallLink> pLink);
    // The caller's last use of the hub: nothing waits for a sub renderer that is off the list.
    void UnregisterSubRenderer(const std::shared_ptr<WallLink>& pLink);
    // Waits out the calls in progress on them.
    void DetachSubRenderers();

private:
    std::shared_ptr<WallLink> TakeSubRenderer();

    CWallWorker& m_worker;
    const TraceOwner m_trace;
    CSimpleBufferPool m_pool;
    CCriticalSection m_csSubRenderers;
    std::vector<std::shared_ptr<WallLink>> m_subRenderers VANTU_GUARDED_BY(m_csSubRenderers);
};

} // namespace vantu
