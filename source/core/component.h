// How a component is declared and created:
//
//   class CFoo final : public CComponent<IFoo, IVideoInput, CVideoInputGuard, CVideoOutputPort>
//   {
//   public:
//       static KvResult CreateInstance(int nSize, IFoo** ppOut) { return CreateComponent<CFoo>(ppOut, nSize); }
//       bool Init(int nSize);
//   };
#pragma once

#include "core/ref_ptr.h"
#include "core/unknown.h"

#include <new>
#include <type_traits>
#include <utility>

namespace vantu {

// Adds interfaces to a component class. Each entry is an interface, or a class that implements one (a port, say).
// To answer an identifier in another way as well, override NonDelegatingQueryInterface and end in this one.
template <class Base, class... Interfaces>
class CImplements : public Base, public Interfaces...
{
public:
    using Base::Base;

    KvResult QueryInterface(const KvIid& iid, void** ppOut) override { return Base::QueryInterface(iid, ppOut); }
    uint32_t AddRef() override { return Base::AddRef(); }
    uint32_t Release() override { return Base::Release(); }

    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override
    {
        KvResult result = kNoInterface;
        const bool bAnswered = (... || Answer<Interfaces>(iid, ppOut, result));
        return bAnswered ? result : Base::NonDelegatingQueryInterface(iid, ppOut);
    }

private:
    template <class Entry>
    [[nodiscard]] bool Answer(const KvIid& iid, void** ppOut, KvResult& result)
    {
        using Interface = typename decltype(Entry::kIid)::Interface;
        if (!(iid == Entry::kIid))
            return false;
        result = AssignInterface<Interface>(static_cast<Entry*>(this), ppOut);
        return true;
    }
};

template <class... Interfaces>
using CComponent = CImplements<CKvUnknown, Interfaces...>;

template <class... Interfaces>
using CAggregatableComponent = CImplements<CKvUnknown2, Interfaces...>;

// Takes a new object (null: out of memory), runs its Init and hands the interface out; on failure the object is gone.
// An Init that returns false gives kFailed; one that returns a KvResult gives that.
// Out is an interface, or the class itself.
template <class T, class Out, class... Args>
[[nodiscard]] KvResult InitComponent(T* pNew, Out** ppOut, Args&&... args)
{
    if (!pNew)
        return kOutOfMemory;
    const RefPtr<IKvUnknown> pCreation(pNew->Unknown());
    if (!ppOut)
        return kInvalidArgument;

    const auto outcome = pNew->Init(std::forward<Args>(args)...);
    if constexpr (std::is_same_v<decltype(outcome), const bool>) {
        if (!outcome)
            return kFailed;
    } else if (Failed(outcome)) {
        return outcome;
    }

    if constexpr (std::is_base_of_v<CKvRefCounted, Out>)
        return AssignInterface<Out>(pNew, reinterpret_cast<void**>(ppOut));
    else
        return pNew->NonDelegatingQueryInterface(Out::kIid, reinterpret_cast<void**>(ppOut));
}

// The body of a CreateInstance whose class needs no constructor arguments. `args` go to Init.
template <class T, class Out, class... Args>
[[nodiscard]] KvResult CreateComponent(Out** ppOut, Args&&... args)
{
    if (!ppOut)
        return kInvalidArgument;
    return InitComponent(new (std::nothrow) T, ppOut, std::forward<Args>(args)...);
}

// A component made by its constructor alone; null when out of memory.
template <class T, class... Args>
RefPtr<T> MakeComponent(Args&&... args)
{
    return RefPtr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

} // namespace vantu
