#include "windows/dscapture/base/base_filter.h"

#include "windows/dscapture/base/base_pin.h"
#include "windows/dscapture/base/enumerator.h"

namespace vantu {

HRESULT CBaseFilter::Stop()
{
    const CAutoLock lock(m_csState);
    if (m_state.exchange(State_Stopped) != State_Stopped)
        DeactivatePins();
    // No sample is inside the filter once Stop has returned.
    const CAutoLock waitForSample(m_csReceive);
    return S_OK;
}

HRESULT CBaseFilter::Pause()
{
    const CAutoLock lock(m_csState);
    if (IsStopped()) {
        for (CBasePin* pPin : m_pins) {
            if (const HRESULT hr = pPin->IsConnected() ? pPin->Active() : S_OK; FAILED(hr)) {
                DeactivatePins();
                return hr;
            }
        }
    }
    m_state = State_Paused;
    return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME)
{
    const CAutoLock lock(m_csState);
    if (const HRESULT hr = IsStopped() ? Pause() : S_OK; FAILED(hr))
        return hr;
    m_state = State_Running;
    return S_OK;
}

void CBaseFilter::DeactivatePins()
{
    for (CBasePin* pPin : m_pins)
        pPin->Inactive();
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock* pClock)
{
    const CAutoLock lock(m_csState);
    m_pClock = ComPtr<IReferenceClock>(pClock);
    return S_OK;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock** ppClock)
{
    const CAutoLock lock(m_csState);
    return HandOut(m_pClock.Get(), ppClock, S_OK);
}

HRESULT CBaseFilter::EnumPins(IEnumPins** ppEnumerator)
{
    std::vector<ComPtr<IPin>> pins;
    for (CBasePin* pPin : m_pins)
        pins.emplace_back(pPin);
    return CEnumerator<IEnumPins, ComPtr<IPin>, IPin>::Create(std::move(pins), ppEnumerator);
}

HRESULT CBaseFilter::FindPin(LPCWSTR szId, IPin** ppPin)
{
    const auto found =
        std::ranges::find_if(m_pins, [&](const CBasePin* pPin) { return szId && wcscmp(pPin->Name(), szId) == 0; });
    return HandOut(found != m_pins.end() ? *found : nullptr, ppPin, VFW_E_NOT_FOUND);
}

HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO* pInfo)
{
    if (!pInfo)
        return E_POINTER;
    lstrcpynW(pInfo->achName, m_strName.c_str(), MAX_FILTER_NAME);
    return HandOut(m_pGraph, &pInfo->pGraph, S_OK);
}

HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR szName)
{
    const CAutoLock lock(m_csState);
    m_pGraph = pGraph;
    m_strName = szName ? szName : L"";
    return S_OK;
}

void CBaseFilter::NotifyEvent(long lEvent, LONG_PTR param1, LONG_PTR param2)
{
    if (const auto pSink = ComQuery<IMediaEventSink>(m_pGraph))
        pSink->Notify(lEvent, param1, param2);
}

} // namespace vantu
