#pragma once

#include <algorithm>
#include <memory>

#include "virtual_camera/camera_model.h"
#include "windows/dscapture/base/com_object.h"
#include "windows/dscapture/base/kernel_streaming.h"

namespace vantu {

// Gives a virtual filter or media source the camera controls and the extension unit of its model, when it has them.
template <class Base>
class CControlInterfaces : public CComObject<Base, IAMCameraControl, IKsControl, IKsTopologyInfo>
{
    using Parent = CComObject<Base, IAMCameraControl, IKsControl, IKsTopologyInfo>;

public:
    template <class... Arguments>
    explicit CControlInterfaces(std::shared_ptr<CameraModel> pModel, const Arguments&... arguments)
        : Parent(arguments...), m_pModel(std::move(pModel))
    {}

    STDMETHODIMP QueryInterface(REFIID iid, void** ppObject) override
    {
        const bool bKernelStreaming = iid == __uuidof(IKsControl) || iid == __uuidof(IKsTopologyInfo);
        if (bKernelStreaming ? !m_pModel->extensionUnit : iid == IID_IAMCameraControl && m_pModel->controls.empty())
            return CComRoot::QueryInterface(iid, ppObject);
        return Parent::QueryInterface(iid, ppObject);
    }

    STDMETHODIMP GetRange(long lProperty, long* plMin, long* plMax, long* plStep, long* plDefault,
                          long* plFlags) override
    {
        return WithControl(lProperty, [&](const CameraControl& control) {
            *plMin = control.lMin;
            *plMax = control.lMax;
            *plStep = control.lStep;
            *plDefault = control.lDefault;
            *plFlags = CameraControl_Flags_Manual;
        });
    }

    STDMETHODIMP Set(long lProperty, long lValue, long lFlags) override
    {
        return WithControl(lProperty, [&](CameraControl& control) {
            control.lValue = lValue;
            m_pModel->controlWrites.push_back({lProperty, lValue, lFlags});
        });
    }

    STDMETHODIMP Get(long lProperty, long* plValue, long* plFlags) override
    {
        return WithControl(lProperty, [&](const CameraControl& control) {
            *plValue = control.lValue;
            *plFlags = CameraControl_Flags_Manual;
        });
    }

    STDMETHODIMP KsProperty(PKSPROPERTY pProperty, ULONG ulPropertySize, void* pData, ULONG ulSize,
                            ULONG* pulReturned) override
    {
        if (ulPropertySize != sizeof(KSP_NODE) || reinterpret_cast<KSP_NODE*>(pProperty)->NodeId != kUnitNode ||
            pProperty->Set != *m_pModel->extensionUnit)
            return E_PROP_SET_UNSUPPORTED;

        const std::lock_guard guard(m_pModel->lock);
        auto* pBytes = static_cast<uint8_t*>(pData);
        *pulReturned = 0;
        switch (pProperty->Flags ^ KSPROPERTY_TYPE_TOPOLOGY) {
        case KSPROPERTY_TYPE_SETSUPPORT: return S_OK;
        case KSPROPERTY_TYPE_SET: m_pModel->extensionValues[pProperty->Id].assign(pBytes, pBytes + ulSize); return S_OK;
        case KSPROPERTY_TYPE_GET: {
            const std::vector<uint8_t>& value = m_pModel->extensionValues[pProperty->Id];
            *pulReturned = std::min(ulSize, static_cast<ULONG>(value.size()));
            std::copy_n(value.begin(), *pulReturned, pBytes);
            return S_OK;
        }
        default: return E_INVALIDARG;
        }
    }
    STDMETHODIMP KsMethod(PKSMETHOD, ULONG, void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP KsEvent(PKSEVENT, ULONG, void*, ULONG, ULONG*) override { return E_NOTIMPL; }

    STDMETHODIMP get_NumNodes(DWORD* pdwCount) override { return HandOutValue(kUnitNode + 1, pdwCount); }
    STDMETHODIMP get_NodeType(DWORD dwNode, GUID* pType) override
    {
        return HandOutValue(dwNode == 0 ? GUID_NULL : kDeviceSpecificNode, pType);
    }
    STDMETHODIMP get_NumCategories(DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Category(DWORD, GUID*) override { return E_NOTIMPL; }
    STDMETHODIMP get_NumConnections(DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ConnectionInfo(DWORD, KSTOPOLOGY_CONNECTION*) override { return E_NOTIMPL; }
    STDMETHODIMP get_NodeName(DWORD, WCHAR*, DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP CreateNodeInstance(DWORD, REFIID, void**) override { return E_NOTIMPL; }

protected:
    const std::shared_ptr<CameraModel> m_pModel;

private:
    // Node 0 is an ordinary one, and node 1 carries some other unit.
    static constexpr DWORD kUnitNode = 2;

    template <class Action>
    HRESULT WithControl(long lProperty, Action action)
    {
        const std::lock_guard guard(m_pModel->lock);
        const auto found = m_pModel->controls.find(lProperty);
        if (found == m_pModel->controls.end())
            return E_PROP_ID_UNSUPPORTED;
        action(found->second);
        return S_OK;
    }
};

} // namespace vantu
