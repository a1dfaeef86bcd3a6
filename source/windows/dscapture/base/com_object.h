// Reference counting and QueryInterface for objects of the platform's COM kind.
#pragma once

#include <dshow.h>

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include "core/os/windows/com_ptr.h"

namespace vantu {

// The interface that another one derives from; QueryInterface answers for both.
template <class Interface>
struct ComParent
{
    using Type = IUnknown;
};

#define VANTU_COM_PARENT(Interface, Parent)                                                                            \
    template <>                                                                                                        \
    struct ComParent<Interface>                                                                                        \
    {                                                                                                                  \
        using Type = Parent;                                                                                           \
    }

VANTU_COM_PARENT(IBaseFilter, IMediaFilter);
VANTU_COM_PARENT(IMediaFilter, IPersist);
VANTU_COM_PARENT(IMediaSample2, IMediaSample);

template <class Interface>
bool IsComInterface(REFIID iid)
{
    if constexpr (std::is_same_v<Interface, IUnknown>)
        return iid == __uuidof(IUnknown);
    else
        return iid == __uuidof(Interface) || IsComInterface<typename ComParent<Interface>::Type>(iid);
}

// Adds interfaces to Base, which does the reference counting: CComRoot, or a class built with this template.
template <class Base, class... Interfaces>
class CComObject : public Base, public Interfaces...
{
public:
    using Base::Base;

    STDMETHODIMP QueryInterface(REFIID iid, void** ppObject) override
    {
        if (!ppObject)
            return E_POINTER;
        // Base is asked first, so that IUnknown is the same pointer at every level.
        if (SUCCEEDED(Base::QueryInterface(iid, ppObject)))
            return S_OK;
        return (Answer<Interfaces>(iid, ppObject) || ...) ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return Base::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return Base::Release(); }

private:
    template <class Interface>
    [[nodiscard]] bool Answer(REFIID iid, void** ppObject)
    {
        if (!IsComInterface<Interface>(iid))
            return false;
        *ppObject = static_cast<Interface*>(this);
        AddRef();
        return true;
    }
};

// A count that starts at 0 and deletes the object when it gets back there.
class CComRoot
{
public:
    CComRoot() = default;
    CComRoot(const CComRoot&) = delete;
    CComRoot& operator=(const CComRoot&) = delete;
    virtual ~CComRoot() = default;

    static HRESULT QueryInterface(REFIID, void** ppObject)
    {
        *ppObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() { return ++m_ulReferences; }
    ULONG Release()
    {
        const ULONG ulLeft = --m_ulReferences;
        if (ulLeft == 0)
            OnFinalRelease();
        return ulLeft;
    }

protected:
    virtual void OnFinalRelease() { delete this; }

private:
    std::atomic<ULONG> m_ulReferences = 0;
};

// Empty when memory has run out.
template <class Object, class... Arguments>
RefPtr<Object> MakeComObject(Arguments&&... arguments)
{
    return RefPtr<Object>(new (std::nothrow) Object(std::forward<Arguments>(arguments)...));
}

// Stores an object in a COM out pointer with a reference for the caller; hrIfNull is the result when there is none.
template <class Interface>
HRESULT HandOut(std::type_identity_t<Interface>* pObject, Interface** ppOut, HRESULT hrIfNull = E_OUTOFMEMORY)
{
    if (!ppOut)
        return E_POINTER;
    *ppOut = pObject;
    if (!pObject)
        return hrIfNull;
    pObject->AddRef();
    return S_OK;
}

// Stores a value in a COM out pointer.
template <class Value>
HRESULT HandOutValue(const std::type_identity_t<Value>& value, Value* pOut)
{
    if (!pOut)
        return E_POINTER;
    *pOut = value;
    return S_OK;
}

// Copies text into memory that the caller frees with CoTaskMemFree.
inline HRESULT HandOutString(const wchar_t* szText, wchar_t** pszOut)
{
    if (!pszOut)
        return E_POINTER;
    const size_t size = (wcslen(szText) + 1) * sizeof(wchar_t);
    *pszOut = static_cast<wchar_t*>(CoTaskMemAlloc(size));
    if (!*pszOut)
        return E_OUTOFMEMORY;
    memcpy(*pszOut, szText, size);
    return S_OK;
}

} // namespace vantu
