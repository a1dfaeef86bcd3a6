// Redirects this program's imports and the methods of the system's COM objects, for the rest of the process's life.
#pragma once

#include <cstring>
#include <unknwn.h>

namespace vantu {

// Both return what was there before, or null if the replacement was there already.
void* ReplacePointer(void** ppSlot, void* pReplacement);
void* ReplaceImport(const char* szFunction, void* pReplacement);

// A hook on one method, shared by all objects with the same table of virtual functions.
template <auto Method, class Signature = decltype(Method)>
struct MethodHook;

template <auto Method, class I, class Result, class... Args>
struct MethodHook<Method, Result (STDMETHODCALLTYPE I::*)(Args...)>
{
    using Function = Result(STDMETHODCALLTYPE*)(I*, Args...);

    static inline Function original = nullptr;

    static void Install(I* pObject, Function pfnReplacement)
    {
        // A pointer to a virtual member function starts with the function's offset in the table, plus one.
        const auto method = Method;
        size_t offset = 0;
        std::memcpy(&offset, &method, sizeof(offset));
        void** ppSlot = *reinterpret_cast<void***>(pObject) + offset / sizeof(void*);
        if (void* pPrevious = ReplacePointer(ppSlot, reinterpret_cast<void*>(pfnReplacement)))
            original = reinterpret_cast<Function>(pPrevious);
    }

    // Body::Run(pObject, args...) takes the method's place.
    template <class Body>
    static void Install(I* pObject)
    {
        Install(pObject, Thunk<Body>);
    }

private:
    template <class Body>
    static Result STDMETHODCALLTYPE Thunk(I* pObject, Args... args)
    {
        return Body::Run(pObject, args...);
    }
};

// Clang, which checks the locks of this code, gives the system's methods types that cannot throw; GCC does not.
template <auto Method, class I, class Result, class... Args>
struct MethodHook<Method, Result (STDMETHODCALLTYPE I::*)(Args...) noexcept>
    : MethodHook<Method, Result (STDMETHODCALLTYPE I::*)(Args...)>
{
};

} // namespace vantu
