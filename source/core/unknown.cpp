/*
 * Keeps the number of live objects, each object's own reference count, and the inner interface
 * through which an aggregated object is still queried and counted by itself. The last release runs
 * the final hook and then deletes the object.
 */
#include "core/unknown.h"

namespace vantu {
namespace {

std::atomic<uint32_t> g_ulLiveObjects = 0;

} // namespace

CKvBaseObject::CKvBaseObject()
{
    ++g_ulLiveObjects;
}

CKvBaseObject::~CKvBaseObject()
{
    --g_ulLiveObjects;
}

uint32_t CKvBaseObject::LiveObjects()
{
    return g_ulLiveObjects;
}

KvResult CKvRefCounted::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    if (!ppOut)
        return kNullPointer;
    if (iid == IKvUnknown::kIid)
        return AssignInterface(Unknown(), ppOut);
    *ppOut = nullptr;
    return kNoInterface;
}

uint32_t CKvRefCounted::NonDelegatingAddRef()
{
    return ++m_ulRefs;
}

uint32_t CKvRefCounted::NonDelegatingRelease()
{
    // The decremented value itself is tested: reading the member again could see another thread's
    // change, and two threads might both find 0 or neither.
    if (const uint32_t ulRefs = --m_ulRefs; ulRefs != 0)
        return ulRefs;

    // A reference taken and dropped during the teardown must not reach zero a second time.
    m_ulRefs = 1;
    OnFinalRelease();
    delete this;
    return 0;
}

KvResult CKvUnknown2::CInner::QueryInterface(const KvIid& iid, void** ppOut)
{
    return m_owner.NonDelegatingQueryInterface(iid, ppOut);
}

uint32_t CKvUnknown2::CInner::AddRef()
{
    return m_owner.NonDelegatingAddRef();
}

uint32_t CKvUnknown2::CInner::Release()
{
    return m_owner.NonDelegatingRelease();
}

} // namespace vantu
