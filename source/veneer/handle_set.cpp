#include "veneer/handle_set.h"

#include "core/memory/retired_blocks.h"

#include <algorithm>
#include <utility>

namespace vantu {
namespace {

// An entry's state: the calls inside it, whether it takes new ones, and whether the last to leave must say so.
constexpr uint32_t kLive = 1U << 31;
constexpr uint32_t kWatched = 1U << 30;
constexpr uint32_t kCallMask = kWatched - 1;

constexpr size_t kCacheLine = 64;

uint32_t CallsIn(uint32_t ulState)
{
    return ulState & kCallMask;
}

} // namespace

struct CHandleSet::Entry
{
    explicit Entry(Entry* pNextInBucket) : pNext(pNextInBucket) {}

    // Written under the lock while no call can count in; read by every call that passes this entry in its bucket.
    alignas(kCacheLine) std::atomic<const void*> pHandle = nullptr;
    std::atomic<const void*> pIssuer = nullptr;
    std::atomic<const void*> pKind = nullptr;
    Entry* const pNext;

    // Under the lock.
    bool bInUse = false;
    bool bRemember = false;
    uint32_t ulIssues = 0;                 // A component may be handed out again, with a reference each time.
    uint64_t ullIssued = 0;                // When it was first handed out.
    Disposal pfnDispose = nullptr;         // For an issuer that goes first.
    CConditionVariable* pcvLeft = nullptr; // While it is withdrawn: woken as the last call leaves.

    // Written by the calls on this handle alone, so on a line of its own.
    alignas(kCacheLine) std::atomic<uint32_t> ulState = 0;

    bool Is(const void* pWanted, const void* pWantedKind, const void* pWantedIssuer) const
    {
        return pHandle.load(std::memory_order_relaxed) == pWanted &&
               pKind.load(std::memory_order_relaxed) == pWantedKind &&
               (!pWantedIssuer || pIssuer.load(std::memory_order_relaxed) == pWantedIssuer);
    }

    bool TryCountIn()
    {
        uint32_t ulSeen = ulState.load(std::memory_order_relaxed);
        do {
            if (!(ulSeen & kLive))
                return false;
        } while (
            !ulState.compare_exchange_weak(ulSeen, ulSeen + 1, std::memory_order_acquire, std::memory_order_relaxed));
        return true;
    }
};

CHandleSet& CHandleSet::Instance()
{
    static CHandleSet set;
    return set;
}

CHandleSet::CHandleSet()
{
    CRetiredBlocks::Instance().SetForget(
        [](const void* pBlock, size_t cbBlock) { Instance().ForgetBlock(pBlock, cbBlock); });
}

// The retired blocks were made first, within this constructor, and so outlast it.
CHandleSet::~CHandleSet()
{
    CRetiredBlocks::Instance().SetForget(nullptr);
}

size_t CHandleSet::BucketOf(const void* pHandle)
{
    // Units and components are blocks of the heap: their low bits tell little apart.
    constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
    constexpr int kBucketBits = 10;
    static_assert(size_t{1} << kBucketBits == kBuckets);
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(pHandle) * kGolden) >> (64 - kBucketBits));
}

// The entry of a handle that is live or is being withdrawn. One that was forgotten with calls inside is not: a new
// issue of its address takes another entry.
CHandleSet::Entry* CHandleSet::Claimed(const void* pHandle, const void* pIssuer) const
{
    for (Entry* pEntry = m_buckets[BucketOf(pHandle)].load(std::memory_order_relaxed); pEntry; pEntry = pEntry->pNext) {
        const bool bClaimed =
            pEntry->bInUse && ((pEntry->ulState.load(std::memory_order_relaxed) & kLive) || pEntry->pcvLeft);
        if (bClaimed && pEntry->pHandle.load(std::memory_order_relaxed) == pHandle &&
            pEntry->pIssuer.load(std::memory_order_relaxed) == pIssuer)
            return pEntry;
    }
    return nullptr;
}

CHandleSet::Entry& CHandleSet::Vacancy(const void* pHandle)
{
    std::atomic<Entry*>& head = m_buckets[BucketOf(pHandle)];
    for (Entry* pEntry = head.load(std::memory_order_relaxed); pEntry; pEntry = pEntry->pNext) {
        if (!pEntry->bInUse)
            return *pEntry;
    }
    Entry& entry = *m_owned.emplace_back(std::make_unique<Entry>(head.load(std::memory_order_relaxed)));
    head.store(&entry, std::memory_order_release);
    return entry;
}

void CHandleSet::Issue(const void* pHandle, const void* pKind, const void* pIssuer, Disposal pfnDispose, bool bRemember)
{
    const CAutoLock lock(m_cs);
    m_withdrawn.erase(pHandle);
    if (Entry* pEntry = Claimed(pHandle, pIssuer)) {
        // Handed out again, perhaps while its last Destroy waits: that Destroy now leaves it live.
        ++pEntry->ulIssues;
        if (pEntry->pcvLeft)
            pEntry->pcvLeft->Wake();
        return;
    }
    Entry& entry = Vacancy(pHandle);
    entry.bInUse = true;
    entry.bRemember = bRemember;
    entry.ulIssues = 1;
    entry.ullIssued = ++m_ullIssued;
    entry.pfnDispose = pfnDispose;
    entry.pHandle.store(pHandle, std::memory_order_relaxed);
    entry.pIssuer.store(pIssuer, std::memory_order_relaxed);
    entry.pKind.store(pKind, std::memory_order_relaxed);
    entry.ulState.store(kLive, std::memory_order_release); // A call that counts in sees the names above.
}

bool CHandleSet::Enter(const void* pHandle, const void* pKind, const void* pIssuer, CCall& call)
{
    for (Entry* pEntry = m_buckets[BucketOf(pHandle)].load(std::memory_order_acquire); pEntry; pEntry = pEntry->pNext) {
        if (!pEntry->Is(pHandle, pKind, pIssuer) || !pEntry->TryCountIn())
            continue;
        // Counted in, the entry cannot be used again; but it may have been between the look and the count.
        call.m_pEntry = pEntry;
        call.m_pOuter = static_cast<CCall*>(m_innermost.Get());
        m_innermost.Set(&call);
        if (pEntry->Is(pHandle, pKind, pIssuer))
            return true;
        Leave(call);
    }
    return false;
}

void CHandleSet::Leave(CCall& call)
{
    m_innermost.Set(call.m_pOuter);
    Entry& entry = *call.m_pEntry;
    const uint32_t ulBefore = entry.ulState.fetch_sub(1, std::memory_order_acq_rel);
    if (CallsIn(ulBefore) == 1 && (ulBefore & kWatched))
        Notify(entry);
}

// The last call has left an entry that a Destroy waits on, or that was forgotten while calls were inside. The entry
// may meanwhile serve another handle: a wake it did not need costs its Destroy one more look.
void CHandleSet::Notify(Entry& entry)
{
    const CAutoLock lock(m_cs);
    if (entry.pcvLeft)
        entry.pcvLeft->Wake();
    else
        FreeIfDead(entry);
}

void CHandleSet::FreeIfDead(Entry& entry) const
{
    const uint32_t ulState = entry.ulState.load(std::memory_order_acquire);
    if (!entry.bInUse || (ulState & kLive) || CallsIn(ulState) > 0 || entry.pcvLeft)
        return;
    entry.bInUse = false;
    entry.bRemember = false;
    entry.ulIssues = 0;
    entry.pfnDispose = nullptr;
    entry.pHandle.store(nullptr, std::memory_order_relaxed);
    entry.pIssuer.store(nullptr, std::memory_order_relaxed);
    entry.pKind.store(nullptr, std::memory_order_relaxed);
    entry.ulState.store(0, std::memory_order_relaxed); // Nothing counts in without kLive.
}

CHandleSet::Withdrawal CHandleSet::Withdraw(const void* pHandle, const void* pKind, const void* pIssuer)
{
    const CAutoLock lock(m_cs);
    Entry* const pEntry = Claimed(pHandle, pIssuer);
    if (!pEntry || pEntry->pcvLeft || pEntry->pKind.load(std::memory_order_relaxed) != pKind)
        return Withdrawal::kNotLive;
    Entry& entry = *pEntry;
    if (entry.ulIssues > 1) {
        --entry.ulIssues;
        return Withdrawal::kDone;
    }
    return TakeBack(entry);
}

// The last issue of a live entry: refuses every later call at once, and waits for the calls inside to leave.
CHandleSet::Withdrawal CHandleSet::TakeBack(Entry& entry)
{
    for (const CCall* pCall = static_cast<const CCall*>(m_innermost.Get()); pCall; pCall = pCall->m_pOuter) {
        if (pCall->m_pEntry == &entry)
            return Withdrawal::kFromInside;
    }

    entry.ulIssues = 0;
    Remember(entry); // before a call that no longer counts in can look
    (void)entry.ulState.fetch_or(kWatched, std::memory_order_relaxed);
    (void)entry.ulState.fetch_and(~kLive, std::memory_order_relaxed);
    CConditionVariable cvLeft;
    entry.pcvLeft = &cvLeft;
    cvLeft.WaitUntil(
        m_cs, [&entry] { return CallsIn(entry.ulState.load(std::memory_order_acquire)) == 0 || entry.ulIssues > 0; });
    entry.pcvLeft = nullptr;
    if (entry.ulIssues > 0) {
        (void)entry.ulState.fetch_or(kLive, std::memory_order_release);
        (void)entry.ulState.fetch_and(~kWatched, std::memory_order_relaxed);
    } else {
        FreeIfDead(entry);
    }
    return Withdrawal::kDone;
}

std::vector<CHandleSet::LeftOver> CHandleSet::WithdrawAll(const void* pIssuer, const void* pKind)
{
    const CAutoLock lock(m_cs);
    const auto isLeftOver = [&](const Entry& entry) VANTU_REQUIRES(m_cs) {
        return entry.bInUse && (entry.ulState.load(std::memory_order_relaxed) & kLive) && !entry.pcvLeft &&
               entry.pfnDispose && entry.pIssuer.load(std::memory_order_relaxed) == pIssuer &&
               (!pKind || entry.pKind.load(std::memory_order_relaxed) == pKind);
    };
    // Picked out first, as m_owned may grow while a withdrawal waits.
    std::vector<Entry*> issued;
    for (const std::unique_ptr<Entry>& pEntry : m_owned) {
        if (isLeftOver(*pEntry))
            issued.push_back(pEntry.get());
    }
    std::ranges::sort(issued, std::ranges::greater{}, &Entry::ullIssued);

    std::vector<LeftOver> left;
    for (Entry* pEntry : issued) {
        Entry& entry = *pEntry;
        if (!isLeftOver(entry)) // another thread's Destroy has taken it meanwhile
            continue;
        const LeftOver leftOver{entry.pHandle.load(std::memory_order_relaxed), entry.ulIssues, entry.pfnDispose};
        const uint32_t ulIssues = std::exchange(entry.ulIssues, 1);
        if (TakeBack(entry) == Withdrawal::kFromInside)
            entry.ulIssues = ulIssues;
        else if (entry.ulIssues == 0) // not handed out anew while it waited
            left.push_back(leftOver);
    }
    return left;
}

void CHandleSet::Forget(const void* pIssuer)
{
    const CAutoLock lock(m_cs);
    for (const std::unique_ptr<Entry>& pEntry : m_owned) {
        Entry& entry = *pEntry;
        if (!entry.bInUse || entry.pIssuer.load(std::memory_order_relaxed) != pIssuer)
            continue;
        // A Destroy that waits on it takes it back itself.
        entry.ulIssues = 0;
        Remember(entry);
        (void)entry.ulState.fetch_or(kWatched, std::memory_order_relaxed);
        (void)entry.ulState.fetch_and(~kLive, std::memory_order_relaxed);
        FreeIfDead(entry);
    }
}

void CHandleSet::ForgetBlock(const void* pBlock, size_t cbBlock)
{
    const auto* const pFirst = static_cast<const char*>(pBlock);
    const CAutoLock lock(m_cs);
    m_withdrawn.erase(m_withdrawn.lower_bound(pFirst), m_withdrawn.lower_bound(pFirst + cbBlock));
}

bool CHandleSet::WasWithdrawn(const void* pHandle) const
{
    const CAutoLock lock(m_cs);
    return m_withdrawn.contains(pHandle);
}

// For an entry that stops being live. One that is not live any more may already name another handle's address.
void CHandleSet::Remember(const Entry& entry)
{
    if (entry.bRemember && (entry.ulState.load(std::memory_order_relaxed) & kLive))
        m_withdrawn.insert(entry.pHandle.load(std::memory_order_relaxed));
}

} // namespace vantu
