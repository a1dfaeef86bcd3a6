#include "windows/dscapture/base/base_allocator.h"

namespace vantu {

HRESULT CBaseAllocator::GetProperties(ALLOCATOR_PROPERTIES* pProperties)
{
    const CAutoLock lock(m_csSamples);
    return HandOutValue(m_properties, pProperties);
}

HRESULT CBaseAllocator::Commit()
{
    const CAutoLock lock(m_csSamples);
    // While samples of the last run are out the properties cannot have changed, so the old set is still right.
    if (!m_bCommitted && m_freeSamples.size() == m_samples.size()) {
        if (const HRESULT hr = Alloc(); FAILED(hr))
            return hr;
    }
    m_bCommitted = true;
    return S_OK;
}

HRESULT CBaseAllocator::Decommit()
{
    const CAutoLock lock(m_csSamples);
    m_bCommitted = false;
    m_cvFreeSample.Wake();
    return S_OK;
}

HRESULT CBaseAllocator::GetBuffer(IMediaSample** ppSample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD dwFlags)
{
    if (!ppSample)
        return E_POINTER;
    *ppSample = nullptr;

    const CAutoLock lock(m_csSamples);
    while (m_bCommitted && m_freeSamples.empty()) {
        if (dwFlags & AM_GBF_NOWAIT)
            return VFW_E_TIMEOUT;
        m_cvFreeSample.Sleep(m_csSamples);
    }
    if (!m_bCommitted) {
        m_cvFreeSample.Wake(); // the next waiter
        return VFW_E_NOT_COMMITTED;
    }

    HandOut(m_freeSamples.back(), ppSample);
    m_freeSamples.pop_back();
    AddRef();
    return S_OK;
}

HRESULT CBaseAllocator::ReleaseBuffer(IMediaSample* pSample)
{
    {
        const CAutoLock lock(m_csSamples);
        m_freeSamples.push_back(pSample);
        m_cvFreeSample.Wake();
    }
    Release();
    return S_OK;
}

HRESULT CBaseAllocator::Alloc()
{
    if (m_properties.cBuffers <= 0 || m_properties.cbBuffer <= 0 || m_properties.cbAlign <= 0)
        return VFW_E_SIZENOTSET;
    m_freeSamples.clear();
    m_samples.clear();
    return S_OK;
}

void CBaseAllocator::AddSample(std::unique_ptr<CMediaSample> pSample)
{
    m_freeSamples.push_back(pSample.get());
    m_samples.push_back(std::move(pSample));
}

} // namespace vantu
