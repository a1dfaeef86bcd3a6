#pragma once

#include <cstdint>

namespace vantu {

// A pointer that each thread has of its own, null until the thread sets it. The system's slots are cheap to read,
// where the compiler's thread_local is not: MinGW-w64 emulates it through the threads library, several calls a read.
class CThreadSlot
{
public:
    CThreadSlot();
    ~CThreadSlot();
    CThreadSlot(const CThreadSlot&) = delete;
    CThreadSlot& operator=(const CThreadSlot&) = delete;

    void* Get() const;
    void Set(void* pValue) const;

private:
    uintptr_t m_index;
};

} // namespace vantu
