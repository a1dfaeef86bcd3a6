// The reference-counted bases of every component. Components derive from them through CComponent.
#pragma once

#include "vantu/base.h"

#include <atomic>

namespace vantu {

// Counts the component objects alive in the process, so that the last GContent::Uninit can report leaks.
class CKvBaseObject
{
public:
    CKvBaseObject(const CKvBaseObject&) = delete;
    CKvBaseObject& operator=(const CKvBaseObject&) = delete;

    static uint32_t LiveObjects();

protected:
    CKvBaseObject();
    ~CKvBaseObject();
};

// An object's own IKvUnknown operations, which never go to an outer object.
class INonDelegatingKvUnknown
{
public:
    [[nodiscard]] virtual KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) = 0;
    virtual uint32_t NonDelegatingAddRef() = 0;
    virtual uint32_t NonDelegatingRelease() = 0;
};

// The tail of every QueryInterface.
template <class I>
[[nodiscard]] KvResult AssignInterface(I* pInterface, void** ppOut)
{
    if (!ppOut)
        return kNullPointer;
    *ppOut = pInterface;
    pInterface->AddRef();
    return kOk;
}

// What the plain and the aggregatable base share. The count starts at 0.
class CKvRefCounted : public CKvBaseObject, public INonDelegatingKvUnknown
{
public:
    // Answers only the root identifier.
    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;
    uint32_t NonDelegatingAddRef() final;
    uint32_t NonDelegatingRelease() final;

    // The object's identity, with no reference added.
    virtual IKvUnknown* Unknown() = 0;

    // Hidden by the components that have something to set up.
    [[nodiscard]] static bool Init() { return true; }

protected:
    virtual ~CKvRefCounted() = default;

    // Runs before the destructor, while the object is still whole: the place to stop threads that call virtuals.
    virtual void OnFinalRelease() {}

private:
    std::atomic<uint32_t> m_ulRefs = 0;
};

class CKvUnknown : public CKvRefCounted, public IKvUnknown
{
public:
    KvResult QueryInterface(const KvIid& iid, void** ppOut) override { return NonDelegatingQueryInterface(iid, ppOut); }
    uint32_t AddRef() override { return NonDelegatingAddRef(); }
    uint32_t Release() override { return NonDelegatingRelease(); }

    IKvUnknown* Unknown() final { return this; }
};

// Can be aggregated: its interfaces then stand for the outer object, which owns it through Unknown().
class CKvUnknown2 : public CKvRefCounted
{
public:
    explicit CKvUnknown2(IKvUnknown* pOuter = nullptr) : m_pOuter(pOuter ? pOuter : &m_inner) {}

    [[nodiscard]] KvResult QueryInterface(const KvIid& iid, void** ppOut)
    {
        return m_pOuter->QueryInterface(iid, ppOut);
    }
    uint32_t AddRef() { return m_pOuter->AddRef(); }
    uint32_t Release() { return m_pOuter->Release(); }

    IKvUnknown* Unknown() final { return &m_inner; }

private:
    class CInner final : public IKvUnknown
    {
    public:
        explicit CInner(INonDelegatingKvUnknown& owner) : m_owner(owner) {}

        KvResult QueryInterface(const KvIid& iid, void** ppOut) override;
        uint32_t AddRef() override;
        uint32_t Release() override;

    private:
        INonDelegatingKvUnknown& m_owner;
    };

    CInner m_inner{*this};
    IKvUnknown* const m_pOuter;
};

} // namespace vantu
