#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace vantu {

// While it lives, calls to a function of a system library go to a stand-in, in this process only. It overwrites the
// function's first bytes with a jump, so no thread may be inside the function when it begins or ends.
class CFunctionRedirect
{
public:
    template <class Function>
    CFunctionRedirect(const wchar_t* szLibrary, const char* szFunction, Function* pfnStandIn)
        : m_pTarget(reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(szLibrary), szFunction)))
    {
        // mov eax (or rax), stand-in; jmp eax
        size_t length = 0;
        if (sizeof(pfnStandIn) == sizeof(uint64_t))
            m_code[length++] = 0x48;
        m_code[length++] = 0xB8;
        memcpy(&m_code[length], &pfnStandIn, sizeof(pfnStandIn));
        length += sizeof(pfnStandIn);
        m_code[length++] = 0xFF;
        m_code[length] = 0xE0;
        SwapCode();
    }
    CFunctionRedirect(const CFunctionRedirect&) = delete;
    CFunctionRedirect& operator=(const CFunctionRedirect&) = delete;
    ~CFunctionRedirect() { SwapCode(); }

private:
    using Code = std::array<uint8_t, sizeof(void*) == sizeof(uint64_t) ? 12 : 7>;

    void SwapCode()
    {
        DWORD dwProtection = 0;
        VirtualProtect(m_pTarget, sizeof(Code), PAGE_EXECUTE_READWRITE, &dwProtection);
        m_code.swap(*static_cast<Code*>(m_pTarget));
        VirtualProtect(m_pTarget, sizeof(Code), dwProtection, &dwProtection);
        FlushInstructionCache(GetCurrentProcess(), m_pTarget, sizeof(Code));
    }

    void* const m_pTarget;
    Code m_code{};
};

} // namespace vantu
