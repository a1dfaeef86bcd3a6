// The connections that the facades have made from one handle to another. The host is to disconnect a handle before
// it destroys it; where it has not, the Destroy, and the engine's teardown of what the host left, disconnect first
// what the handle feeds and what feeds it, with a trace. So no producer still holds a component whose unit has gone,
// and would deliver into callbacks that went with it, and no producer is left feeding what the host can no longer name.
#pragma once

#include "core/os/lock.h"
#include "core/trace.h"

#include <functional>
#include <list>
#include <memory>

namespace vantu {

// One for the whole process, because a handle of one engine feeds a handle of another (a room receiver a camera's
// sender). A link names its producer and its consumer by their handles; a consumer that is the host's own input is
// named by its address, which no Destroy names. It names the input too, as a producer may feed several of one consumer
// (the ports of a mixer).
//
// A link's cut holds references on the components that it disconnects, and touches no unit: the Destroys of both ends
// may run it at once, and each returns only once the two are apart. Each waits there for nothing but a delivery in
// progress. The lock is a leaf, held only to add, copy or erase; a cut and a link's last release run outside it.
class CLinks
{
public:
    // Disconnects the two, and does nothing once they are apart.
    using Cut = std::function<void()>;

    static CLinks& Instance();

    // Once a connect has succeeded; a second of the same three changes nothing.
    void Add(const void* pProducer, const void* pConsumer, const void* pInput, Cut cut);
    // Once a disconnect has succeeded. A null consumer stands for whatever the producer feeds, for a producer whose
    // disconnect lets go of its one consumer, whichever that is; a null input for any input of the consumer.
    void Remove(const void* pProducer, const void* pConsumer, const void* pInput = nullptr);
    // For a Destroy, once no call can reach the handle any more and before anything behind it goes: cuts each link
    // that names it, with an error trace at the site.
    void CutAll(const TraceSite& site, const void* hHandle);

private:
    struct Link
    {
        const void* pProducer;
        const void* pConsumer;
        const void* pInput;
        std::shared_ptr<const Cut> pCut; // shared with a Destroy that is cutting it

        bool Names(const void* pHandle) const { return pProducer == pHandle || pConsumer == pHandle; }
    };

    CLinks() = default;

    CCriticalSection m_cs;
    std::list<Link> m_links VANTU_GUARDED_BY(m_cs);
};

} // namespace vantu
