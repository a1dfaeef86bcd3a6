#pragma once

#include "capture/call_site.h"
#include "windows/dscapture/base/base_allocator.h"
#include "windows/dscapture/filters/filter_interfaces.h"

namespace vantu {

// Gives the camera samples whose memory is an engine frame. A sample takes a fresh frame each time it goes out, so a
// frame that a consumer keeps is never written again.
class CGrabberMediaSampleAllocator final : public CComObject<CBaseAllocator, IGrabberMediaSampleAllocator>
{
public:
    explicit CGrabberMediaSampleAllocator(RefPtr<IVideoFrameAllocator> pFrames)
        : m_pVideoFrameAllocator(std::move(pFrames))
    {}

    STDMETHODIMP SetUBSize(LONG lSize) override;
    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) override;
    STDMETHODIMP GetBuffer(IMediaSample** ppSample, REFERENCE_TIME* pStart, REFERENCE_TIME* pStop,
                           DWORD dwFlags) override;
    STDMETHODIMP ReleaseBuffer(IMediaSample* pSample) override;

private:
    CallSite Site(const char* szOperation) const { return {this, "CGrabberMediaSampleAllocator", szOperation}; }
    HRESULT Alloc() VANTU_REQUIRES(m_csSamples) override;
    [[nodiscard]] bool CheckAlignment(const ALLOCATOR_PROPERTIES& request) const;
    LONG CutToBound(const char* szField, LONG lRequested) const;
    // Needs no lock: the properties cannot change while a sample is out.
    RefPtr<IVideoFrame> CreateVideoFrame() VANTU_NO_THREAD_SAFETY_ANALYSIS;

    const RefPtr<IVideoFrameAllocator> m_pVideoFrameAllocator;
    LONG m_lUBSize = 0;
};

} // namespace vantu
