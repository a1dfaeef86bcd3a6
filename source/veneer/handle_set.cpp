#include "veneer/handle_set.h"

namespace vantu {
namespace {

bool IsLive(const CHandleSet::Entry& entry, const void* pKind)
{
    return entry.pKind == pKind && !entry.pcvLeft;
}

} // namespace

CHandleSet& CHandleSet::Instance()
{
    static CHandleSet set;
    return set;
}

CHandleSet::Key CHandleSet::KeyOf(const void* pHandle, const void* pIssuer)
{
    return {reinterpret_cast<uintptr_t>(pHandle), reinterpret_cast<uintptr_t>(pIssuer)};
}

void CHandleSet::Issue(const void* pHandle, const void* pKind, const void* pIssuer)
{
    const CAutoLock lock(m_cs);
    const auto [it, bNew] = m_entries.try_emplace(KeyOf(pHandle, pIssuer), Entry{pKind});
    if (bNew)
        return;
    // Handed out again, perhaps while its last Destroy waits: that Destroy now leaves it live.
    ++it->second.ulIssues;
    if (it->second.pcvLeft)
        it->second.pcvLeft->Wake();
}

CHandleSet::Entry* CHandleSet::Find(const void* pHandle, const void* pKind, const void* pIssuer)
{
    if (pIssuer) {
        const auto it = m_entries.find(KeyOf(pHandle, pIssuer));
        return it != m_entries.end() && IsLive(it->second, pKind) ? &it->second : nullptr;
    }
    const uintptr_t handle = reinterpret_cast<uintptr_t>(pHandle);
    for (auto it = m_entries.lower_bound({handle, 0}); it != m_entries.end() && it->first.first == handle; ++it) {
        if (IsLive(it->second, pKind))
            return &it->second;
    }
    return nullptr;
}

CHandleSet::Entry* CHandleSet::Enter(const void* pHandle, const void* pKind, const void* pIssuer)
{
    const CAutoLock lock(m_cs);
    Entry* const pEntry = Find(pHandle, pKind, pIssuer);
    if (pEntry)
        ++pEntry->ulCalls;
    return pEntry;
}

void CHandleSet::Leave(Entry& entry)
{
    const CAutoLock lock(m_cs);
    if (--entry.ulCalls == 0 && entry.pcvLeft)
        entry.pcvLeft->Wake();
}

bool CHandleSet::Withdraw(const void* pHandle, const void* pKind, const void* pIssuer)
{
    const CAutoLock lock(m_cs);
    const auto it = m_entries.find(KeyOf(pHandle, pIssuer));
    if (it == m_entries.end() || !IsLive(it->second, pKind))
        return false;
    Entry& entry = it->second;
    if (--entry.ulIssues > 0)
        return true;

    CConditionVariable cvLeft;
    entry.pcvLeft = &cvLeft;
    cvLeft.WaitUntil(m_cs, [&entry]() VANTU_NO_THREAD_SAFETY_ANALYSIS { // m_cs is held while it tests.
        return entry.ulCalls == 0 || entry.ulIssues > 0;
    });
    entry.pcvLeft = nullptr;
    if (entry.ulIssues == 0)
        m_entries.erase(it);
    return true;
}

void CHandleSet::Forget(const void* pIssuer)
{
    const CAutoLock lock(m_cs);
    const uintptr_t issuer = reinterpret_cast<uintptr_t>(pIssuer);
    std::erase_if(m_entries, [issuer](const auto& item) { return item.first.second == issuer; });
}

} // namespace vantu
