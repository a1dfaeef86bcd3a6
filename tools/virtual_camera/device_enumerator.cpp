#include "virtual_camera/device_enumerator.h"

#include "virtual_camera/camera_filter.h"
#include "virtual_camera/free_threaded.h"
#include "windows/dscapture/base/enumerator.h"

namespace vantu {
namespace {

using Cameras = CDeviceEnumeratorOverride::Cameras;

class CCameraMoniker final : public CFreeThreaded<IMoniker, IPropertyBag>
{
public:
    explicit CCameraMoniker(std::shared_ptr<CameraModel> pModel) : m_pModel(std::move(pModel)) {}

    STDMETHODIMP BindToObject(IBindCtx*, IMoniker*, REFIID iid, void** ppObject) override
    {
        m_pModel->CrashOn(CameraFault::kCrashInBind);
        return MakeCameraFilter(m_pModel)->QueryInterface(iid, ppObject);
    }

    STDMETHODIMP BindToStorage(IBindCtx*, IMoniker*, REFIID iid, void** ppObject) override
    {
        return QueryInterface(iid, ppObject);
    }

    STDMETHODIMP GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* pszName) override
    {
        return HandOutString(m_pModel->strDisplayName.c_str(), pszName);
    }

    STDMETHODIMP Read(LPCOLESTR szProperty, VARIANT* pValue, IErrorLog*) override
    {
        const std::wstring_view property = szProperty;
        const bool bPath = property == L"DevicePath" && m_pModel->strDevicePath;
        if (!bPath && property != L"FriendlyName")
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        pValue->vt = VT_BSTR;
        pValue->bstrVal = SysAllocString((bPath ? *m_pModel->strDevicePath : m_pModel->strName).c_str());
        return S_OK;
    }

    STDMETHODIMP Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP IsDirty() override { return E_NOTIMPL; }
    STDMETHODIMP Load(IStream*) override { return E_NOTIMPL; }
    STDMETHODIMP Save(IStream*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Reduce(IBindCtx*, DWORD, IMoniker**, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP ComposeWith(IMoniker*, BOOL, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP Enum(BOOL, IEnumMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP IsEqual(IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP Hash(DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP IsRunning(IBindCtx*, IMoniker*, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) override { return E_NOTIMPL; }
    STDMETHODIMP Inverse(IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP CommonPrefixWith(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP RelativePathTo(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG*, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP IsSystemMoniker(DWORD*) override { return E_NOTIMPL; }

private:
    const std::shared_ptr<CameraModel> m_pModel;
};

// Goes to the system's library directly, because CoCreateInstance would come back here.
HRESULT EnumerateSystemCategory(REFCLSID category, IEnumMoniker** ppEnumerator, DWORD dwFlags)
{
    static const auto s_pfnGetClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"devenum.dll"), "DllGetClassObject")));
    ComPtr<IClassFactory> pFactory;
    ComPtr<ICreateDevEnum> pSystem;
    if (!s_pfnGetClassObject || FAILED(s_pfnGetClassObject(CLSID_SystemDeviceEnum, IID_PPV_ARGS(pFactory.Put()))) ||
        FAILED(pFactory->CreateInstance(nullptr, IID_PPV_ARGS(pSystem.Put()))))
        return E_FAIL;
    return pSystem->CreateClassEnumerator(category, ppEnumerator, dwFlags);
}

// The enumerator, which is also its own class factory.
class CDeviceEnumerator final : public CFreeThreaded<ICreateDevEnum, IClassFactory>
{
public:
    CDeviceEnumerator(std::function<Cameras()> listCameras, HRESULT hrEnumeration)
        : m_listCameras(std::move(listCameras)), m_hrEnumeration(hrEnumeration)
    {}

    STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** ppObject) override
    {
        return QueryInterface(iid, ppObject);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

    STDMETHODIMP CreateClassEnumerator(REFCLSID category, IEnumMoniker** ppEnumerator, DWORD dwFlags) override
    {
        if (category != CLSID_VideoInputDeviceCategory)
            return EnumerateSystemCategory(category, ppEnumerator, dwFlags);
        *ppEnumerator = nullptr;
        if (FAILED(m_hrEnumeration))
            return m_hrEnumeration;
        std::vector<ComPtr<IMoniker>> monikers;
        for (const auto& pModel : m_listCameras())
            monikers.emplace_back(MakeComObject<CCameraMoniker>(pModel).Get());
        if (monikers.empty())
            return S_FALSE;
        return CEnumerator<IEnumMoniker, ComPtr<IMoniker>, IMoniker>::Create(std::move(monikers), ppEnumerator);
    }

private:
    const std::function<Cameras()> m_listCameras;
    const HRESULT m_hrEnumeration;
};

} // namespace

CDeviceEnumeratorOverride::CDeviceEnumeratorOverride(std::function<Cameras()> listCameras, HRESULT hrEnumeration)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const auto pEnumerator = MakeComObject<CDeviceEnumerator>(std::move(listCameras), hrEnumeration);
    CoRegisterClassObject(CLSID_SystemDeviceEnum, static_cast<IClassFactory*>(pEnumerator.Get()), CLSCTX_INPROC_SERVER,
                          REGCLS_MULTIPLEUSE, &m_dwRegistration);
}

CDeviceEnumeratorOverride::~CDeviceEnumeratorOverride()
{
    CoRevokeClassObject(m_dwRegistration);
}

} // namespace vantu
