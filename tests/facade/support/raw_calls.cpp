#include "facade/support/raw_calls.h"

#include <tuple>

namespace vantu::test {

RawReturn CallSlotWith(void* pObject, size_t nSlot, const Words& words)
{
    void* const pfnSlot = (*static_cast<void***>(pObject))[nSlot];
#if defined(__i386__)
    // Pushes all the words, sees how many the callee has popped, and drops the rest.
    static_assert(kMaxWords == 10);
    uintptr_t result = reinterpret_cast<uintptr_t>(pfnSlot);
    const void* pWordsThenPopped = words.data();
    asm volatile("mov %%esp, %%esi\n"
                 "and $-16, %%esp\n"
                 "sub $8, %%esp\n"
                 ".irp offset, 36, 32, 28, 24, 20, 16, 12, 8, 4, 0\n"
                 "push \\offset(%%edx)\n"
                 ".endr\n"
                 "mov %%esp, %%edi\n"
                 "call *%%eax\n"
                 "mov %%esp, %%edx\n"
                 "sub %%edi, %%edx\n"
                 "mov %%esi, %%esp\n"
                 : "+a"(result), "+c"(pObject), "+d"(pWordsThenPopped)
                 :
                 : "esi", "edi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
    return {static_cast<KvResult>(result), reinterpret_cast<uintptr_t>(pWordsThenPopped) / sizeof(uintptr_t)};
#else
    const auto call = [&](auto... word) __attribute__((no_sanitize("undefined")))
    {
        return reinterpret_cast<KvResult (*)(void*, decltype(word)...)>(pfnSlot)(pObject, word...);
    };
    return {std::apply(call, words), std::nullopt};
#endif
}

} // namespace vantu::test
