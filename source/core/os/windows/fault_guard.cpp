// GCC has no __try, so the guard's frame is written by hand: a thunk calls the body, and its handler unwinds to a
// landing point inside the thunk, which then returns the exception's code in place of 0.
#include "core/os/fault_guard.h"

#include <malloc.h>
#include <windows.h>

extern "C" {
DWORD VantuGuardThunk(void (*pfnBody)(void*), void* pContext);
void VantuGuardLanding();
}

namespace {

constexpr DWORD kUnwinding = 0x2 | 0x4; // The exception record's flags during an unwind or an exit unwind.

} // namespace

#if defined(_WIN64)

// The unwinder restores the registers that a callee must keep, and puts the code into rax.
asm(R"(
    .text
    .globl VantuGuardThunk, VantuGuardLanding
    .seh_proc VantuGuardThunk
VantuGuardThunk:
    .seh_handler VantuGuardHandler, @except
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    movq %rcx, %rax
    movq %rdx, %rcx
    call *%rax
    xorl %eax, %eax
VantuGuardLanding:
    addq $40, %rsp
    ret
    .seh_endproc
)");

extern "C" EXCEPTION_DISPOSITION VantuGuardHandler(EXCEPTION_RECORD* pRecord, void* pFrame, CONTEXT* pContext,
                                                   DISPATCHER_CONTEXT* pDispatcher)
{
    if (!(pRecord->ExceptionFlags & kUnwinding)) {
        RtlUnwindEx(pFrame, reinterpret_cast<void*>(VantuGuardLanding), pRecord,
                    reinterpret_cast<void*>(uintptr_t{pRecord->ExceptionCode}), pContext, pDispatcher->HistoryTable);
    }
    return ExceptionContinueSearch;
}

#else

// The thunk saves the registers that a callee must keep and links a record into the thread's handler chain. The handler
// lets the frames above that record clean up, and then continues on the record's own stack.
asm(R"(
    .text
    .globl _VantuGuardThunk
_VantuGuardThunk:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl $_VantuGuardHandler
    pushl %fs:0
    movl %esp, %fs:0
    pushl 32(%esp)
    call *32(%esp)
    addl $4, %esp
    xorl %eax, %eax
_VantuGuardLanding:
    popl %fs:0
    addl $4, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret

_VantuGuardHandler:
    movl 4(%esp), %ecx
    testl $6, 4(%ecx)
    jz 1f
    movl $1, %eax
    ret
1:  pushl (%ecx)
    pushl $0
    pushl %ecx
    pushl $2f
    pushl 24(%esp)
    call _RtlUnwind@16
2:  popl %eax
    movl 8(%esp), %esp
    cld
    jmp _VantuGuardLanding
)");
static_assert(kUnwinding == 6 && ExceptionContinueSearch == 1, "the handler above spells these out");

#endif

namespace vantu {

bool RunGuarded(void (*pfnBody)(void* pContext), void* pContext)
{
    const DWORD dwException = VantuGuardThunk(pfnBody, pContext);
    if (dwException == EXCEPTION_STACK_OVERFLOW)
        _resetstkoflw();
    return dwException == 0;
}

} // namespace vantu
