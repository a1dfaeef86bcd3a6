// Memory that a COM call allocates for its caller.
#pragma once

#include <objbase.h>

#include <utility>

namespace vantu {

// Owns such memory, and frees it with CoTaskMemFree when it goes.
template <class T>
class CCoTaskMemory
{
public:
    CCoTaskMemory() = default;
    explicit CCoTaskMemory(T* p) : m_p(p) {}
    CCoTaskMemory(const CCoTaskMemory&) = delete;
    CCoTaskMemory& operator=(const CCoTaskMemory&) = delete;
    ~CCoTaskMemory() { CoTaskMemFree(m_p); }

    T* Get() const { return m_p; }
    // For a call that allocates: frees what was held before.
    T** Put()
    {
        CoTaskMemFree(std::exchange(m_p, nullptr));
        return &m_p;
    }

private:
    T* m_p = nullptr;
};

} // namespace vantu
