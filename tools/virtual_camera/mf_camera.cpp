#include "virtual_camera/mf_camera.h"

#include "core/arithmetic.h"
#include "virtual_camera/attribute_store.h"
#include "virtual_camera/free_threaded.h"
#include "virtual_camera/function_redirect.h"

namespace vantu {

VANTU_COM_PARENT(IMFActivate, IMFAttributes);

namespace {

class CSourceActivate final : public CAttributeStore<CFreeThreaded<IMFActivate>>
{
public:
    explicit CSourceActivate(std::shared_ptr<MfCameraModel> pModel) : m_pModel(std::move(pModel))
    {
        const CameraModel& camera = *m_pModel->pCamera;
        MFCreateAttributes(m_pAttributes.Put(), 0);
        m_pAttributes->SetString(MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME, camera.strName.c_str());
        m_pAttributes->SetString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK,
                                 WithInterfaceClass(camera.strDevicePath.value_or(L""), kVideoCameraClass).c_str());
    }

    STDMETHODIMP ActivateObject(REFIID iid, void** ppObject) override
    {
        if (!m_pSource)
            m_pSource = MakeMfSource(m_pModel);
        return m_pSource->QueryInterface(iid, ppObject);
    }

    STDMETHODIMP ShutdownObject() override
    {
        if (m_pSource)
            m_pSource->Shutdown();
        return DetachObject();
    }

    STDMETHODIMP DetachObject() override
    {
        m_pSource.Reset();
        return S_OK;
    }

private:
    const std::shared_ptr<MfCameraModel> m_pModel;
    ComPtr<IMFMediaSource> m_pSource;
};

std::mutex g_lock;
std::vector<std::shared_ptr<MfCameraModel>> g_cameras;
std::optional<CFunctionRedirect> g_redirect;

HRESULT WINAPI EnumVirtualSources(IMFAttributes*, IMFActivate*** pppActivates, UINT32* pulCount)
{
    const std::lock_guard guard(g_lock);
    *pppActivates = static_cast<IMFActivate**>(CoTaskMemAlloc(g_cameras.size() * sizeof(IMFActivate*)));
    *pulCount = 0;
    for (const auto& pModel : g_cameras)
        (*pppActivates)[(*pulCount)++] = MakeComObject<CSourceActivate>(pModel).Detach();
    return S_OK;
}

} // namespace

ComPtr<IMFMediaType> MfFormat::MediaType() const
{
    constexpr uint32_t kRateDenominator = 1000;
    ComPtr<IMFMediaType> pType;
    MFCreateMediaType(pType.Put());
    pType->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    pType->SetGUID(MF_MT_SUBTYPE, subtype);
    pType->SetUINT64(MF_MT_FRAME_SIZE, JoinWords(ulHeight, ulWidth));
    pType->SetUINT64(MF_MT_FRAME_RATE, JoinWords(ulRateDenominator, ulMaxRate));
    pType->SetUINT64(MF_MT_FRAME_RATE_RANGE_MAX, JoinWords(kRateDenominator, ulMaxRate));
    pType->SetUINT64(MF_MT_FRAME_RATE_RANGE_MIN, JoinWords(kRateDenominator, ulMinRate));
    if (lStride)
        pType->SetUINT32(MF_MT_DEFAULT_STRIDE, static_cast<UINT32>(*lStride));
    return pType;
}

CVirtualMfCamera::CVirtualMfCamera(std::shared_ptr<MfCameraModel> pModel) : m_pModel(std::move(pModel))
{
    const std::lock_guard guard(g_lock);
    g_cameras.push_back(m_pModel);
    if (!g_redirect)
        g_redirect.emplace(L"mf.dll", "MFEnumDeviceSources", EnumVirtualSources);
}

CVirtualMfCamera::~CVirtualMfCamera()
{
    const std::lock_guard guard(g_lock);
    std::erase(g_cameras, m_pModel);
    if (g_cameras.empty())
        g_redirect.reset();
}

} // namespace vantu
