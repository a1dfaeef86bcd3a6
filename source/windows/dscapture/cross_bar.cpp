#include "windows/dscapture/cross_bar.h"

#include <algorithm>
#include <iterator>

#include "windows/dscapture/device_base.h"

namespace vantu {
namespace {

const wchar_t* CrossbarPinTypeName(long lType)
{
    static constexpr const wchar_t* kVideoNames[] = {L"Video Tuner",
                                                     L"Video Composite",
                                                     L"S-Video",
                                                     L"Video RGB",
                                                     L"Video YRYBY",
                                                     L"Video Serial Digital",
                                                     L"Video Parallel Digital",
                                                     L"Video SCSI",
                                                     L"Video AUX",
                                                     L"Video 1394",
                                                     L"Video USB",
                                                     L"Video Decoder",
                                                     L"Video Encoder"};
    static constexpr const wchar_t* kAudioNames[] = {
        L"Audio Tuner", L"Audio Line", L"Audio Microphone", L"Audio AES/EBU Digital", L"Audio S/PDIF", L"Audio SCSI",
        L"Audio AUX",   L"Audio 1394", L"Audio USB",        L"Audio Decoder"};

    if (const ULONG ulVideo = static_cast<ULONG>(lType) - PhysConn_Video_Tuner; ulVideo < std::size(kVideoNames))
        return kVideoNames[ulVideo];
    if (const ULONG ulAudio = static_cast<ULONG>(lType) - PhysConn_Audio_Tuner; ulAudio < std::size(kAudioNames))
        return kAudioNames[ulAudio];
    return L"Unknown Type";
}

std::vector<ComPtr<IPin>> ListPins(IBaseFilter* pFilter)
{
    std::vector<ComPtr<IPin>> pins;
    if (ComPtr<IEnumPins> pPins; SUCCEEDED(pFilter->EnumPins(pPins.Put()))) {
        for (ComPtr<IPin> pPin; pPins->Next(1, pPin.Put(), nullptr) == S_OK;)
            pins.push_back(pPin);
    }
    return pins;
}

ComPtr<IPin> FindAnalogVideoInputPin(IBaseFilter* pFilter)
{
    for (const ComPtr<IPin>& pPin : ListPins(pFilter)) {
        const auto pProperties = ComQuery<IKsPropertySet>(pPin);
        PIN_DIRECTION direction = PINDIR_OUTPUT;
        GUID category{};
        DWORD dwReturned = 0;
        if (pProperties && SUCCEEDED(pPin->QueryDirection(&direction)) && direction == PINDIR_INPUT &&
            SUCCEEDED(pProperties->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category,
                                       sizeof(category), &dwReturned)) &&
            category == PIN_CATEGORY_ANALOGVIDEOIN)
            return pPin;
    }
    return nullptr;
}

// A crossbar lists its inputs before its outputs.
HRESULT GetCrossbarIndexFromIPin(IAMCrossbar* pCrossbar, IBaseFilter* pFilter, IPin* pOutput, long& lIndex)
{
    long lOutputs = 0;
    long lInputs = 0;
    const std::vector<ComPtr<IPin>> pins = ListPins(pFilter);
    const auto found = std::find(pins.begin(), pins.end(), pOutput);
    if (found == pins.end() || FAILED(pCrossbar->get_PinCounts(&lOutputs, &lInputs)))
        return E_FAIL;
    lIndex = static_cast<long>(found - pins.begin()) - lInputs;
    return S_OK;
}

HRESULT GetPinType(IAMCrossbar* pCrossbar, bool bInput, long lPin, long& lType)
{
    long lRelated = 0;
    return pCrossbar->get_CrossbarPinInfo(bInput, lPin, &lRelated, &lType);
}

} // namespace

void CCrossBarPort::ProcessCrossBar(IBaseFilter* pCaptureFilter)
{
    const CallSite site = CrossBarSite("ProcessCrossBar");
    const ComPtr<IPin> pAnalogInput = FindAnalogVideoInputPin(pCaptureFilter);
    if (!pAnalogInput) {
        site.Info("can not found analog video input pin.");
        return;
    }

    ComPtr<IPin> pUpstream;
    PIN_INFO info{};
    if (!site.CheckResult(pAnalogInput->ConnectedTo(pUpstream.Put()), "ConnectedTo failed.   hr=0x%x.") ||
        !site.CheckResult(pUpstream->QueryPinInfo(&info), "QueryPinInfo failed.   hr=0x%x."))
        return;
    const auto pFilter = ComPtr<IBaseFilter>::Adopt(info.pFilter);
    ComPtr<IAMCrossbar> pCrossbar;
    if (site.CheckResult(pFilter->QueryInterface(IID_PPV_ARGS(pCrossbar.Put())),
                         "Failed to QI IAMCrossbar failed.   hr=0x%x.") &&
        site.CheckResult(GetCrossbarIndexFromIPin(pCrossbar.Get(), pFilter.Get(), pUpstream.Get(), m_lOutput),
                         "GetCrossbarIndexFromIPin failed.   hr=0x%x.") &&
        ListVideoInputs(pCrossbar.Get()))
        m_pCrossbar = pCrossbar;
}

bool CCrossBarPort::ListVideoInputs(IAMCrossbar* pCrossbar)
{
    const CallSite site = CrossBarSite("ProcessCrossBar");
    long lOutputs = 0;
    long lInputs = 0;
    long lType = 0;
    if (!site.CheckResult(pCrossbar->get_PinCounts(&lOutputs, &lInputs), "get_PinCounts failed.   hr=0x%x."))
        return false;
    if (const HRESULT hr = GetPinType(pCrossbar, false, m_lOutput, lType); hr != S_OK) {
        site.Error("get_CrossbarPinInfo(FALSE) failed.   hr=0x%lx.", hr);
        return false;
    }
    for (long lInput = 0; lInput < lInputs; ++lInput) {
        if (const HRESULT hr = GetPinType(pCrossbar, true, lInput, lType); hr != S_OK) {
            site.Error("get_CrossbarPinInfo(TRUE) failed.   hr=0x%lx.", hr);
            return false;
        }
        if (lType < PhysConn_Audio_Tuner && pCrossbar->CanRoute(m_lOutput, lInput) == S_OK)
            m_inputs.push_back(lInput);
    }
    return true;
}

KvResult CCrossBarPort::GetCrossBarInput(uint32_t ulIndex, char* szName, uint32_t* pulLen)
{
    return ulIndex < m_inputs.size() ? GetPinName("GetCrossBarInput", true, m_inputs[ulIndex], szName, pulLen)
                                     : kFailed;
}

KvResult CCrossBarPort::GetCrossBarOutput(uint32_t ulIndex, char* szName, uint32_t* pulLen)
{
    return ulIndex == 0 ? GetPinName("GetCrossBarOutput", false, m_lOutput, szName, pulLen) : kFailed;
}

KvResult CCrossBarPort::GetPinName(const char* szOperation, bool bInput, long lPin, char* szName, uint32_t* pulLen)
{
    long lType = 0;
    if (const HRESULT hr = GetPinType(m_pCrossbar.Get(), bInput, lPin, lType); FAILED(hr)) {
        CrossBarSite(szOperation)
            .Error("get_CrossbarPinInfo %ld(%s) failed.   hr=0x%lx.", lPin, bInput ? "in" : "out", hr);
        return kFailed;
    }
    return CopyNameOut(CrossBarSite(szOperation), CrossbarPinTypeName(lType), szName, pulLen);
}

KvResult CCrossBarPort::ConnectCrossBar(uint32_t ulInput, uint32_t ulOutput)
{
    if (ulOutput != 0 || ulInput >= m_inputs.size())
        return kFailed;
    const HRESULT hr = m_pCrossbar->Route(m_lOutput, m_inputs[ulInput]);
    if (hr != S_OK)
        CrossBarSite("ConnectCrossBar")
            .Error("Route %ld(out) <-> %ld(in) failed.   hr=0x%lx.", m_lOutput, m_inputs[ulInput], hr);
    return ToResult(hr == S_OK);
}

KvResult CCrossBarPort::GetCrossBarConnectedTo(uint32_t* pulInput, uint32_t* pulOutput)
{
    if (!pulInput || !pulOutput)
        return kInvalidArgument;
    long lRouted = -1;
    const HRESULT hr = m_pCrossbar->get_IsRoutedTo(m_lOutput, &lRouted);
    if (hr == S_FALSE)
        return kNothingDone;
    if (FAILED(hr)) {
        CrossBarSite("GetCrossBarConnectedTo").Error("get_IsRoutedTo %ld(out) failed.   hr=0x%lx.", m_lOutput, hr);
        return kFailed;
    }
    const auto found = std::ranges::find(m_inputs, lRouted);
    if (found == m_inputs.end())
        return kFailed;
    *pulInput = static_cast<uint32_t>(found - m_inputs.begin());
    *pulOutput = 0;
    return kOk;
}

} // namespace vantu
