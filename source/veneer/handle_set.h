// The handles that the facades have handed out and not yet taken back. A host's handle is outside input: one that
// was never handed out, or was destroyed already, is refused instead of followed.
#pragma once

#include "core/os/condition_variable.h"
#include "core/os/thread_slot.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace vantu {

// One for the whole process, because hosts pass the handles of one engine to another (a room sender to a camera
// receiver). Each entry names the facade that issued the handle, and its kind.
//
// A call counts itself in on its handle for as long as it runs. It takes no lock to do so, and writes nothing but its
// own entry's count, so that it makes calls on different handles wait for nothing: entries stay in the bucket of
// their first handle for the life of the process, and are used again there, so that a call may read any of them at
// any time. The lock serialises issuing, withdrawing and forgetting, which also wait on it; it is never held while
// anything outside the set is called.
//
// Withdrawing a handle for its Destroy refuses every later call at once and then waits for the calls inside to leave,
// so that a call that races the Destroy never meets freed memory, and nothing behind the handle runs once Destroy has
// returned. A Destroy on a thread that is itself inside a call on the handle would wait for itself, and is refused.
class CHandleSet
{
public:
    struct Entry;

    // One call on a handle, from Enter to Leave, on the stack of its thread. The calls of one thread are linked,
    // innermost first, so that a Destroy can tell whether its own thread is inside.
    class CCall
    {
    public:
        CCall() = default;
        CCall(const CCall&) = delete;
        CCall& operator=(const CCall&) = delete;

    private:
        friend class CHandleSet;
        Entry* m_pEntry = nullptr;
        CCall* m_pOuter = nullptr;
    };

    enum class Withdrawal
    {
        kDone,       // The caller may give up one issue of the handle: for the last, all calls on it have left.
        kNotLive,    // It was never handed out, or is being or has been withdrawn.
        kFromInside, // The last issue, and this thread is inside a call on it: nothing changed.
    };

    // What lets go of a handle that is still out when its issuer goes, as its Destroy would: given the handle and the
    // number of its issues, each of which carries a reference.
    using Disposal = void (*)(const void* pHandle, uint32_t ulIssues);

    // A handle that WithdrawAll has taken back, for its issuer to dispose of.
    struct LeftOver
    {
        const void* pHandle;
        uint32_t ulIssues;
        Disposal pfnDispose;
    };

    static CHandleSet& Instance();

    // bRemember is for a handle that the host may pass where an object of its own would do too (an input to feed):
    // once withdrawn or forgotten, it is remembered until its address is issued again, or its storage goes back to the
    // heap (see CRetiredBlocks), so that WasWithdrawn can tell it from the host's objects.
    void Issue(const void* pHandle, const void* pKind, const void* pIssuer, Disposal pfnDispose = nullptr,
               bool bRemember = false);
    // Counts a call in. False for a handle of that kind that the issuer (any issuer, for null) has not handed out.
    [[nodiscard]] bool Enter(const void* pHandle, const void* pKind, const void* pIssuer, CCall& call);
    // For each successful Enter, on the same thread, innermost first.
    void Leave(CCall& call);
    [[nodiscard]] Withdrawal Withdraw(const void* pHandle, const void* pKind, const void* pIssuer);
    // Withdraws, with all their issues, the live handles of the issuer (of that kind, unless it is null) that have a
    // disposal, newest first, each as Withdraw does its last issue; for an issuer that goes while the host still has
    // them. One that this thread is inside a call on stays as it was.
    [[nodiscard]] std::vector<LeftOver> WithdrawAll(const void* pIssuer, const void* pKind = nullptr);
    // Drops the handles of an issuer that goes away with some still out. Calls inside them, which only a host that
    // destroys an engine while it uses it can make, keep their entries until they leave.
    void Forget(const void* pIssuer);
    // Whether the handle, issued to be remembered, is no longer live and its address has not been issued since.
    [[nodiscard]] bool WasWithdrawn(const void* pHandle) const;

private:
    static constexpr size_t kBuckets = 1024;

    CHandleSet();
    ~CHandleSet();

    static size_t BucketOf(const void* pHandle);
    Entry* Claimed(const void* pHandle, const void* pIssuer) const VANTU_REQUIRES(m_cs);
    Entry& Vacancy(const void* pHandle) VANTU_REQUIRES(m_cs);
    [[nodiscard]] Withdrawal TakeBack(Entry& entry) VANTU_REQUIRES(m_cs);
    void Notify(Entry& entry);
    void FreeIfDead(Entry& entry) const VANTU_REQUIRES(m_cs);
    void Remember(const Entry& entry) VANTU_REQUIRES(m_cs);
    // A block of storage that the heap may now give to anything: no address inside it is remembered any more.
    void ForgetBlock(const void* pBlock, size_t cbBlock);

    CCriticalSection m_cs;
    const CThreadSlot m_innermost; // The CCall that this thread is inside, innermost first.
    // The first entry of each bucket; the rest hang from it. Readers take them without the lock.
    std::array<std::atomic<Entry*>, kBuckets> m_buckets{};
    std::vector<std::unique_ptr<Entry>> m_owned VANTU_GUARDED_BY(m_cs);
    uint64_t m_ullIssued VANTU_GUARDED_BY(m_cs) = 0; // Numbers the entries in the order of their first issue.
    std::set<const void*> m_withdrawn VANTU_GUARDED_BY(m_cs);
};

} // namespace vantu
