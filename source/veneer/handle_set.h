// The handles that the facades have handed out and not yet taken back. A host's handle is outside input: one that
// was never handed out, or was destroyed already, is refused instead of followed.
#pragma once

#include "core/os/condition_variable.h"

#include <cstdint>
#include <map>
#include <utility>

namespace vantu {

// One for the whole process, because hosts pass the handles of one engine to another (a room sender to a camera
// receiver). Each entry names the facade that issued the handle, and its kind.
//
// The lock guards the entries and nothing else: it is taken on its own and never held while anything is called.
// A call counts itself in on its handle for as long as it runs. Withdrawing a handle for its Destroy refuses every
// later call at once and then waits for the calls inside to leave, so that a call that races the Destroy never meets
// freed memory, and nothing behind the handle runs once Destroy has returned. A Destroy from a sink that a call on the
// same handle raised would therefore wait for itself.
class CHandleSet
{
public:
    // One handle: how often it was handed out, and the calls on it now.
    struct Entry
    {
        const void* pKind;
        uint32_t ulIssues = 1; // A component may be handed out again, with a reference each time.
        uint32_t ulCalls = 0;
        CConditionVariable* pcvLeft = nullptr; // While it is withdrawn: woken as the calls leave.
    };

    static CHandleSet& Instance();

    void Issue(const void* pHandle, const void* pKind, const void* pIssuer);
    // Counts a call in. Null for a handle of that kind that the issuer (any issuer, for null) has not handed out.
    [[nodiscard]] Entry* Enter(const void* pHandle, const void* pKind, const void* pIssuer);
    void Leave(Entry& entry);
    // False for a handle that is not live. True when the caller may give up one issue of it: for the last, once all
    // calls on it have left.
    [[nodiscard]] bool Withdraw(const void* pHandle, const void* pKind, const void* pIssuer);
    // Drops the handles of an issuer that goes away with some still out. Its engine's teardown must not race calls
    // on its facades, so none is inside.
    void Forget(const void* pIssuer);

private:
    using Key = std::pair<uintptr_t, uintptr_t>; // The handle, then its issuer.

    static Key KeyOf(const void* pHandle, const void* pIssuer);
    Entry* Find(const void* pHandle, const void* pKind, const void* pIssuer) VANTU_REQUIRES(m_cs);

    CCriticalSection m_cs;
    std::map<Key, Entry> m_entries VANTU_GUARDED_BY(m_cs);
};

} // namespace vantu
