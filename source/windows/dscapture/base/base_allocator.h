#pragma once

#include <memory>
#include <vector>

#include "core/os/condition_variable.h"
#include "windows/dscapture/base/media_sample.h"

namespace vantu {

// A fixed set of samples; GetBuffer blocks while all of them are out. Each sample that is out keeps the allocator
// alive.
class CBaseAllocator : public CComObject<CComRoot, IMemAllocator>
{
public:
    STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* pProperties) override;
    STDMETHODIMP Commit() override;
    STDMETHODIMP Decommit() override;
    STDMETHODIMP GetBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStart, REFERENCE_TIME* pStop,
                           DWORD dwFlags) override;
    STDMETHODIMP ReleaseBuffer(IMediaSample* pSample) override;

protected:
    // Called by Commit, under the lock, when no sample is out. The base checks the properties and deletes the old
    // samples; a derived class then makes new ones with AddSample.
    virtual HRESULT Alloc() VANTU_REQUIRES(m_csSamples);
    void AddSample(std::unique_ptr<CMediaSample> pSample) VANTU_REQUIRES(m_csSamples);

    CCriticalSection m_csSamples; // guards all that follows
    ALLOCATOR_PROPERTIES m_properties VANTU_GUARDED_BY(m_csSamples){};
    bool m_bCommitted VANTU_GUARDED_BY(m_csSamples) = false;
    std::vector<std::unique_ptr<CMediaSample>> m_samples VANTU_GUARDED_BY(m_csSamples);
    std::vector<IMediaSample*> m_freeSamples VANTU_GUARDED_BY(m_csSamples);

private:
    CConditionVariable m_cvFreeSample;
};

} // namespace vantu
