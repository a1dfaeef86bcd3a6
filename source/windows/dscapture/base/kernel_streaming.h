// The kernel-streaming interfaces through which a USB camera's extension units are reached.
#pragma once

#include <dshow.h>

#include <ks.h>
#include <ksmedia.h>
#include <ksproxy.h>

// MinGW's headers lack this interface, and the identifiers of the other two.
struct IKsTopologyInfo : IUnknown
{
    STDMETHOD(get_NumCategories)(DWORD* pdwCount) = 0;
    STDMETHOD(get_Category)(DWORD dwIndex, GUID* pCategory) = 0;
    STDMETHOD(get_NumConnections)(DWORD* pdwCount) = 0;
    STDMETHOD(get_ConnectionInfo)(DWORD dwIndex, KSTOPOLOGY_CONNECTION* pConnection) = 0;
    STDMETHOD(get_NodeName)(DWORD dwNode, WCHAR* szName, DWORD dwCapacity, DWORD* pdwLength) = 0;
    STDMETHOD(get_NumNodes)(DWORD* pdwCount) = 0;
    STDMETHOD(get_NodeType)(DWORD dwNode, GUID* pType) = 0;
    STDMETHOD(CreateNodeInstance)(DWORD dwNode, REFIID iid, void** ppObject) = 0;
};

__CRT_UUID_DECL(IKsTopologyInfo, 0x720D4AC0, 0x7533, 0x11D0, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00)
__CRT_UUID_DECL(IKsControl, 0x28F54685, 0x06FD, 0x11D2, 0xB2, 0x7A, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96)
__CRT_UUID_DECL(IAMExtTransport, 0xA03CD5F0, 0x3045, 0x11CF, 0x8C, 0x44, 0x00, 0xAA, 0x00, 0x6B, 0x68, 0x14)

namespace vantu {

inline constexpr GUID kDeviceSpecificNode{0x941C7AC0, 0xC559, 0x11D0, {0x8A, 0x2B, 0x00, 0xA0, 0xC9, 0x25, 0x5A, 0xC1}};

} // namespace vantu
