#pragma once

namespace vantu {

// A library loaded at run time. Names end in ".dll"; the native build maps that to ".so".
// On failure of a Load or of Resolve, LastSystemError says why.
class CLibrary
{
public:
    CLibrary() = default;
    ~CLibrary() { Free(); }
    CLibrary(const CLibrary&) = delete;
    CLibrary& operator=(const CLibrary&) = delete;

    // From the engine's own folder, wherever the host lies.
    [[nodiscard]] bool LoadFromModuleFolder(const char* szFileName);
    // By the system's search order.
    [[nodiscard]] bool LoadByName(const char* szFileName);
    // Only when the process has it loaded already.
    [[nodiscard]] bool AttachIfLoaded(const char* szFileName);
    void Free();
    // Keeps the loaded library in the process until it ends, whatever Free does.
    void Pin() const;

    template <class Function>
    [[nodiscard]] bool Resolve(const char* szName, Function*& pfnOut) const
    {
        pfnOut = reinterpret_cast<Function*>(Symbol(szName));
        return pfnOut != nullptr;
    }

private:
    void* Symbol(const char* szName) const;

    void* m_hModule = nullptr;
};

} // namespace vantu
