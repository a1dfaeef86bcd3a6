#pragma once

#include "vantu/base.h"

#include <concepts>
#include <cstddef>
#include <utility>

namespace vantu {

struct PlainRelease
{
    template <class T>
    static void Release(T* p)
    {
        p->Release();
    }
};

// Owns one reference on anything that has AddRef and Release: a component, a frame, a pooled buffer.
template <class T, class Releaser = PlainRelease>
class RefPtr
{
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Adds a reference of its own.
    explicit RefPtr(T* p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.m_p) {}
    RefPtr(RefPtr&& other) noexcept : m_p(other.Detach()) {}
    template <std::derived_from<T> U>
    RefPtr(RefPtr<U, Releaser> other) : m_p(other.Detach())
    {}
    ~RefPtr() { Reset(); }

    RefPtr& operator=(RefPtr other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }

    // Takes over the caller's reference.
    static RefPtr Adopt(T* p)
    {
        RefPtr adopted;
        adopted.m_p = p;
        return adopted;
    }

    void Reset()
    {
        if (T* p = Detach())
            Releaser::Release(p);
    }

    // Gives the reference to the caller.
    [[nodiscard]] T* Detach() { return std::exchange(m_p, nullptr); }

    // Empties the pointer and offers it as an out argument.
    T** Put()
    {
        Reset();
        return &m_p;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const RefPtr& other) const { return m_p == other.m_p; }
    bool operator==(const T* p) const { return m_p == p; }

private:
    T* m_p = nullptr;
};

// Asks an object for the interface of `out`; for callers that trace the result.
template <class I, class Source>
[[nodiscard]] KvResult QueryInto(const Source& pSource, RefPtr<I>& out)
{
    out.Reset();
    return pSource ? pSource->QueryInterface(I::kIid, out.PutVoid()) : kInvalidArgument;
}

// The interface I of an object (a plain pointer or a RefPtr), or null.
template <class I, class Source>
RefPtr<I> Query(const Source& pSource)
{
    RefPtr<I> pOut;
    (void)QueryInto(pSource, pOut); // a failure leaves pOut null, which is the answer
    return pOut;
}

} // namespace vantu
