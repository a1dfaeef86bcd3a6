// What the wrappers of run-time libraries share. A wrapper offers the library's entry points as members of the same
// names, which are valid while a reference on it is held (core/global_share.h).
#pragma once

#include "core/os/library.h"
#include "core/trace.h"

namespace vantu {

// A library in the engine's own folder. One missing entry point rejects it. One that loaded completely stays in the
// process, also after Uninit: each load costs what the C++ and thread libraries linked into it keep, on 32 bits a
// thread local storage index too, of which a process has some 1,000. Only its entry points go while it is not
// referenced.
class CCompanionLibrary
{
public:
    static constexpr bool kKept = false;

protected:
    explicit CCompanionLibrary(const char* szWrapper) : m_site{this, szWrapper, "Init"} {}

    [[nodiscard]] bool Load(const char* szFileName);
    // Once every entry point is resolved. True.
    bool KeepLoaded() const
    {
        m_library.Pin();
        return true;
    }
    void Free() { m_library.Free(); }

    template <class Function>
    [[nodiscard]] bool Resolve(const char* szName, Function*& pfnOut, const char* szTracedAs = nullptr)
    {
        return m_library.Resolve(szName, pfnOut) || Missing(szTracedAs ? szTracedAs : szName);
    }

private:
    bool Missing(const char* szName) const;

    const TraceSite m_site;
    CLibrary m_library;
};

// One of the system's libraries, found by its bare name.
class CSystemLibrary
{
public:
    CSystemLibrary(const char* szWrapper, const char* szFileName)
        : m_site{this, szWrapper, "Init"}, m_szFileName(szFileName)
    {}

    [[nodiscard]] bool Load();
    void Free() { m_library.Free(); }

    // A missing entry point is traced at the given level: a warning for one that the wrapper can do without.
    template <class Function>
    [[nodiscard]] bool Resolve(const char* szName, Function*& pfnOut, TraceLevel level = kTraceError)
    {
        return m_library.Resolve(szName, pfnOut) || Missing(szName, level);
    }

private:
    bool Missing(const char* szName, TraceLevel level) const;

    const TraceSite m_site;
    const char* const m_szFileName;
    CLibrary m_library;
};

// Clears a wrapper's table of entry points.
template <class EntryPoints>
void Forget(EntryPoints& entryPoints)
{
    entryPoints = {};
}

} // namespace vantu
