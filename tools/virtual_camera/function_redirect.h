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
        if (kIs64Bit)
            m_code[length++] = kRexW;
        m_code[length++] = kMovImmediateToAx;
        memcpy(&m_code[length], &pfnStandIn, sizeof(pfnStandIn));
        length += sizeof(pfnStandIn);
        m_code[length++] = kJumpIndirect;
        m_code[length] = kModRmAx;
        SwapCode();
    }
    CFunctionRedirect(const CFunctionRedirect&) = delete;
    CFunctionRedirect& operator=(const CFunctionRedirect&) = delete;
    ~CFunctionRedirect() { SwapCode(); }

private:
    static constexpr bool kIs64Bit = sizeof(void*) == sizeof(uint64_t);
    static constexpr uint8_t kRexW = 0x48; // widens the move to 64 bits
    static constexpr uint8_t kMovImmediateToAx = 0xB8;
    static constexpr uint8_t kJumpIndirect = 0xFF;
    static constexpr uint8_t kModRmAx = 0xE0; // with kJumpIndirect: jmp to the address in eax or rax
    using Code = std::array<uint8_t, (kIs64Bit ? 1 : 0) + 1 + sizeof(void*) + 2>;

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
