#pragma once

#include <objbase.h>

#include "capture/call_site.h"
#include "core/os/windows/com_ptr.h"

namespace vantu {

// A COM pointer that any thread may use: the thread that stored it gets it directly, the others through the process's
// global interface table.
template <class Interface>
class CGlobalInterface
{
public:
    CGlobalInterface() = default;
    CGlobalInterface(const CGlobalInterface&) = delete;
    CGlobalInterface& operator=(const CGlobalInterface&) = delete;
    ~CGlobalInterface() { Reset("CGlobalInterface::~CGlobalInterface"); }

    explicit operator bool() const { return static_cast<bool>(m_pObject); }

    // Once only.
    [[nodiscard]] bool Set(const CallSite& site, Interface* pObject)
    {
        if (!site.CheckResult(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                               IID_PPV_ARGS(m_pTable.Put())),
                              "pGIT.CoCreateInstance(CLSID_StdGlobalInterfaceTable) failed.  hr=0x%x") ||
            !site.CheckResult(m_pTable->RegisterInterfaceInGlobal(pObject, __uuidof(Interface), &m_dwCookie),
                              "RegisterInterfaceInGlobal failed.  hr=0x%x"))
            return false;
        m_pObject = ComPtr<Interface>(pObject);
        m_dwThread = GetCurrentThreadId();
        return true;
    }

    ComPtr<Interface> Get(const CallSite& site) const
    {
        if (!m_pObject || GetCurrentThreadId() == m_dwThread)
            return m_pObject;
        ComPtr<Interface> pMarshalled;
        // A failure is traced and leaves the pointer null.
        (void)site.CheckResult(m_pTable->GetInterfaceFromGlobal(m_dwCookie, IID_PPV_ARGS(pMarshalled.Put())),
                               "GetInterfaceFromGlobal failed.  hr=0x%x");
        return pMarshalled;
    }

    void Reset(const char* szOperation)
    {
        if (m_pObject)
            m_pTable->RevokeInterfaceFromGlobal(m_dwCookie);
        ReleaseCom(m_pObject, szOperation);
    }

private:
    ComPtr<IGlobalInterfaceTable> m_pTable; // one for the process, and callable from every apartment
    ComPtr<Interface> m_pObject;
    DWORD m_dwCookie = 0;
    DWORD m_dwThread = 0;
};

} // namespace vantu
