#pragma once

#include <cstdint>

namespace vantu {

// One joinable thread. Its owner serialises Create and Join. An owner stops its thread by setting a flag under its own
// lock, waking it, and joining outside the lock.
class CSimpleThread
{
public:
    using Function = uint32_t (*)(void* pArgument);

    CSimpleThread() = default;
    ~CSimpleThread() { Join(); }
    CSimpleThread(const CSimpleThread&) = delete;
    CSimpleThread& operator=(const CSimpleThread&) = delete;

    // Joins the previous thread first. False, traced, when no thread could be started.
    [[nodiscard]] bool Create(Function pfnBody, void* pArgument);

    // Runs a member function: m_threadWorking.Create<&CFoo::Thread_Working>(this).
    template <auto Body, class Owner>
    [[nodiscard]] bool Create(Owner* pOwner)
    {
        const Function pfnBody = [](void* pArgument) -> uint32_t {
            (static_cast<Owner*>(pArgument)->*Body)();
            return 0;
        };
        return Create(pfnBody, pOwner);
    }

    void Join();

    // True from a successful Create until Join, even when the body has returned.
    bool IsCreated() const { return m_handle != 0; }

private:
    uintptr_t m_handle = 0;
    Function m_pfnBody = nullptr;
    void* m_pArgument = nullptr;
};

uintptr_t CurrentThreadId();

} // namespace vantu
