#include "virtual_camera/camera_filter.h"

#include <chrono>
#include <condition_variable>
#include <thread>

#include "virtual_camera/control_interfaces.h"
#include "windows/dscapture/base/base_pin.h"

namespace vantu {
namespace {

constexpr long kBufferCount = 3;

// A pin that tells the graph builder its category.
template <class Pin>
class CCategoryPin : public CComObject<Pin, IKsPropertySet>
{
public:
    template <class... Arguments>
    CCategoryPin(const GUID& category, Arguments&&... arguments)
        : CComObject<Pin, IKsPropertySet>(arguments...), m_category(category)
    {}

    STDMETHODIMP Get(REFGUID set, DWORD dwId, void*, DWORD, void* pData, DWORD dwSize, DWORD* pdwReturned) override
    {
        if (set != AMPROPSETID_Pin || dwId != AMPROPERTY_PIN_CATEGORY || dwSize < sizeof(GUID))
            return E_PROP_ID_UNSUPPORTED;
        HandOutValue(sizeof(GUID), pdwReturned);
        return HandOutValue(m_category, static_cast<GUID*>(pData));
    }
    STDMETHODIMP Set(REFGUID, DWORD, void*, DWORD, void*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP QuerySupported(REFGUID, DWORD, DWORD*) override { return E_NOTIMPL; }

private:
    const GUID m_category;
};

// A pin that carries no samples. With a peer it stands for the analog wire from a crossbar.
class CIdlePin final : public CCategoryPin<CBasePin>
{
public:
    CIdlePin(CBaseFilter& filter, const wchar_t* szName, PIN_DIRECTION direction, const GUID& category,
             ComPtr<IPin> pPeer = {})
        : CCategoryPin(category, filter, szName, direction)
    {
        m_pPeer = std::move(pPeer);
    }

private:
    bool AcceptsMediaType(const AM_MEDIA_TYPE&) override { return false; }
    std::vector<CMediaType> PreferredMediaTypes() override { return {CameraFormat(MEDIASUBTYPE_YUY2, 2, 2).type}; }
};

class CCapturePin final : public CComObject<CCategoryPin<CBaseOutputPin>, IAMStreamConfig>
{
public:
    CCapturePin(CBaseFilter& filter, CameraModel& model)
        : CComObject(PIN_CATEGORY_CAPTURE, filter, L"Capture"), m_model(model)
    {}

    STDMETHODIMP Connect(IPin* pPeer, const AM_MEDIA_TYPE* pPattern) override
    {
        m_model.CrashOn(CameraFault::kCrashInConnect);
        return CBaseOutputPin::Connect(pPeer, pPattern);
    }

    STDMETHODIMP SetFormat(AM_MEDIA_TYPE* pType) override
    {
        m_format = CMediaType(*pType);
        const std::lock_guard guard(m_model.lock);
        m_model.formatSet = m_format;
        return S_OK;
    }

    STDMETHODIMP GetFormat(AM_MEDIA_TYPE** ppType) override { return PreferredMediaTypes().front().CopyTo(ppType); }

    STDMETHODIMP GetNumberOfCapabilities(int* pnCount, int* pnSize) override
    {
        *pnCount = static_cast<int>(m_model.formats.size());
        *pnSize = m_model.nCapsRecordSize;
        return S_OK;
    }

    STDMETHODIMP GetStreamCaps(int nIndex, AM_MEDIA_TYPE** ppType, BYTE* pCaps) override
    {
        const CameraFormat& format = m_model.formats.at(static_cast<size_t>(nIndex));
        memcpy(pCaps, &format.caps, sizeof(format.caps));
        return format.type.CopyTo(ppType);
    }

    HRESULT Active() override
    {
        if (m_model.fault == CameraFault::kFailToRun)
            return E_FAIL;
        if (const HRESULT hr = CBaseOutputPin::Active(); FAILED(hr))
            return hr;
        const std::lock_guard guard(m_model.lock);
        m_model.sender = [this](auto picture, auto ppWritten, auto pNewType) {
            return Send(picture, ppWritten, pNewType);
        };
        m_bPlaying = true;
        if (m_model.painter)
            m_player = std::thread([this] { Play(); });
        return S_OK;
    }

    void Inactive() override
    {
        CBaseOutputPin::Inactive();
        {
            const std::lock_guard guard(m_model.lock);
            if (std::exchange(m_bPlaying, false))
                m_model.sender = nullptr;
        }
        m_cvStopped.notify_all();
        if (m_player.joinable())
            m_player.join();
    }

private:
    // Once a format has been set it is the only one.
    std::vector<CMediaType> PreferredMediaTypes() override
    {
        if (m_format)
            return {*m_format};
        std::vector<CMediaType> types;
        for (const CameraFormat& format : m_model.formats)
            types.push_back(format.type);
        return types;
    }

    bool AcceptsMediaType(const AM_MEDIA_TYPE& type) override
    {
        return std::ranges::any_of(PreferredMediaTypes(), [&](const CMediaType& own) { return own.Equals(type); });
    }

    HRESULT DecideAllocator() override
    {
        return m_model.bOwnAllocator ? TrySystemAllocator() : CBaseOutputPin::DecideAllocator();
    }

    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES&) override
    {
        return RequireAllocatorProperties(pAllocator, {kBufferCount, static_cast<long>(CurrentMediaType().lSampleSize),
                                                       m_model.lBufferAlignment, m_model.lBufferPrefix});
    }

    HRESULT Send(std::span<const uint8_t> picture, const uint8_t** ppWritten, const CMediaType* pNewType = nullptr)
    {
        ComPtr<IMediaSample> pSample;
        BYTE* pBuffer = nullptr;
        if (FAILED(GetDeliveryBuffer(pSample.Put())) || FAILED(pSample->GetPointer(&pBuffer)) ||
            FAILED(pSample->SetActualDataLength(static_cast<LONG>(picture.size()))) ||
            (pNewType && FAILED(pSample->SetMediaType(const_cast<CMediaType*>(pNewType)))))
            return E_FAIL;
        std::ranges::copy(picture, pBuffer);
        pSample->SetSyncPoint(TRUE);
        HandOutValue(pBuffer, ppWritten);
        return Deliver(pSample.Get());
    }

    // A picture that is late delays the later ones, so that no number is left out and none come in a burst.
    void Play()
    {
        using Clock = std::chrono::steady_clock;
        const std::chrono::nanoseconds interval(VideoHeaderOf(CurrentMediaType())->TimePerFrameOrDefault() * 100);
        Clock::time_point due = Clock::now();
        // One block for all the pictures: a new one for each would leave the heap full of holes.
        std::vector<uint8_t> picture;
        for (uint32_t ulNumber = 0;; ++ulNumber) {
            m_model.painter(CurrentMediaType(), ulNumber, picture);
            due = std::max(due, Clock::now());
            {
                std::unique_lock guard(m_model.lock);
                if (m_cvStopped.wait_until(guard, due, [this] { return !m_bPlaying; }))
                    return;
            }
            Send(picture, nullptr);
            due += interval;
        }
    }

    CameraModel& m_model;
    std::optional<CMediaType> m_format;
    bool m_bPlaying = false; // under the model's lock
    std::condition_variable_any m_cvStopped;
    std::thread m_player;
};

class CCrossbarFilter final : public CComObject<CBaseFilter, IAMCrossbar>
{
public:
    explicit CCrossbarFilter(const std::vector<CrossbarInput>& inputs) : CComObject(GUID_NULL), m_inputs(inputs)
    {
        for (size_t pin = 0; pin < inputs.size(); ++pin)
            m_pins.push_back(std::make_unique<CIdlePin>(*this, L"In", PINDIR_INPUT, GUID_NULL));
        m_pins.push_back(std::make_unique<CIdlePin>(*this, L"Out", PINDIR_OUTPUT, GUID_NULL));
    }

    IPin* Output() const { return m_pins.back().get(); }

    STDMETHODIMP get_PinCounts(long* plOutputs, long* plInputs) override
    {
        *plOutputs = 1;
        return HandOutValue(static_cast<long>(m_inputs.size()), plInputs);
    }

    STDMETHODIMP CanRoute(long lOutput, long lInput) override
    {
        return lOutput == 0 && Input(lInput).bRoutable ? S_OK : S_FALSE;
    }

    STDMETHODIMP Route(long lOutput, long lInput) override
    {
        return CanRoute(lOutput, lInput) == S_OK ? HandOutValue(lInput, &m_lRouted) : S_FALSE;
    }

    STDMETHODIMP get_IsRoutedTo(long, long* plInput) override
    {
        *plInput = m_lRouted;
        return m_lRouted < 0 ? S_FALSE : S_OK;
    }

    STDMETHODIMP get_CrossbarPinInfo(BOOL bInput, long lPin, long* plRelated, long* plType) override
    {
        *plRelated = -1;
        return HandOutValue(bInput ? Input(lPin).lPhysicalType : long{PhysConn_Video_VideoDecoder}, plType);
    }

private:
    const CrossbarInput& Input(long lPin) const { return m_inputs.at(static_cast<size_t>(lPin)); }

    const std::vector<CrossbarInput> m_inputs;
    std::vector<std::unique_ptr<CIdlePin>> m_pins;
    long m_lRouted = -1;
};

class CCameraFilter final : public CComObject<CControlInterfaces<CBaseFilter>, ISpecifyPropertyPages>
{
public:
    explicit CCameraFilter(std::shared_ptr<CameraModel> pModel) : CComObject(std::move(pModel), GUID_NULL)
    {
        ++m_pModel->nLiveFilters;
        if (!m_pModel->crossbarInputs.empty()) {
            m_analogInput.emplace(*this, L"Analog Video In", PINDIR_INPUT, PIN_CATEGORY_ANALOGVIDEOIN,
                                  ComPtr<IPin>(MakeComObject<CCrossbarFilter>(m_pModel->crossbarInputs)->Output()));
        }
    }

    ~CCameraFilter() override
    {
        m_capture.Inactive();
        --m_pModel->nLiveFilters;
        m_pModel->CrashOn(CameraFault::kCrashInRelease);
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** ppObject) override
    {
        if (iid == IID_ISpecifyPropertyPages && !m_pModel->bPropertyPages)
            return CComRoot::QueryInterface(iid, ppObject);
        // The tape transport of a DV camera is only asked for, never used.
        const bool bTransport = iid == __uuidof(IAMExtTransport) && m_pModel->bDigitalVideo;
        return CComObject::QueryInterface(bTransport ? IID_IUnknown : iid, ppObject);
    }

    STDMETHODIMP JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR szName) override
    {
        m_pModel->CrashOn(CameraFault::kCrashInJoinGraph);
        return CBaseFilter::JoinFilterGraph(pGraph, szName);
    }

    STDMETHODIMP GetPages(CAUUID* pPages) override
    {
        *pPages = {1, static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)))};
        return HandOutValue(CLSID_CameraControlPropertyPage, pPages->pElems);
    }

private:
    CCapturePin m_capture{*this, *m_pModel};
    // For a filter without a preview pin the graph builder may insert a tee, which copies.
    CIdlePin m_preview{*this, L"Preview", PINDIR_OUTPUT, PIN_CATEGORY_PREVIEW};
    std::optional<CIdlePin> m_analogInput;
};

} // namespace

ComPtr<IBaseFilter> MakeCameraFilter(std::shared_ptr<CameraModel> pModel)
{
    return ComPtr<IBaseFilter>(MakeComObject<CCameraFilter>(std::move(pModel)).Get());
}

} // namespace vantu
