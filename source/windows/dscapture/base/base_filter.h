#pragma once

#include <string>
#include <vector>

#include "core/os/lock.h"
#include "windows/dscapture/base/com_object.h"

namespace vantu {

class CBasePin;

// The state, clock and graph membership of a filter. Its pins are members of the derived class and register
// themselves here.
class CBaseFilter : public CComObject<CComRoot, IBaseFilter>
{
public:
    explicit CBaseFilter(const CLSID& classId) : m_classId(classId) {}

    STDMETHODIMP GetClassID(CLSID* pClassId) override { return HandOutValue(m_classId, pClassId); }
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME start) override;
    STDMETHODIMP GetState(DWORD, FILTER_STATE* pState) override { return HandOutValue(m_state.load(), pState); }
    STDMETHODIMP SetSyncSource(IReferenceClock* pClock) override;
    STDMETHODIMP GetSyncSource(IReferenceClock** ppClock) override;
    STDMETHODIMP EnumPins(IEnumPins** ppEnumerator) override;
    STDMETHODIMP FindPin(LPCWSTR szId, IPin** ppPin) override;
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* pInfo) override;
    STDMETHODIMP JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR szName) override;
    STDMETHODIMP QueryVendorInfo(LPWSTR*) override { return E_NOTIMPL; }

    bool IsStopped() const { return m_state == State_Stopped; }
    void AddPin(CBasePin& pin) { m_pins.push_back(&pin); }
    void NotifyEvent(long lEvent, LONG_PTR param1, LONG_PTR param2);

    // Guards state changes and connections. It is taken before the receive lock, never inside it.
    CCriticalSection& StateLock() VANTU_RETURN_CAPABILITY(m_csState) { return m_csState; }
    // Held by the streaming thread while a sample passes through the filter.
    CCriticalSection& ReceiveLock() VANTU_RETURN_CAPABILITY(m_csReceive) { return m_csReceive; }

private:
    void DeactivatePins();

    const CLSID m_classId;
    std::vector<CBasePin*> m_pins;
    CCriticalSection m_csState;
    CCriticalSection m_csReceive;
    std::atomic<FILTER_STATE> m_state = State_Stopped;
    ComPtr<IReferenceClock> m_pClock VANTU_GUARDED_BY(m_csState);
    IFilterGraph* m_pGraph = nullptr; // the graph owns the filter, so no reference is held
    std::wstring m_strName;
};

} // namespace vantu
