/*
 * Declares a filter that passes samples through in place, together with its two pins. The pins
 * refer back to the filter for its settings and state, and the filter owns them as members, so
 * they share its lifetime. Type checks from both sides end in CheckInputType, and samples arrive
 * in Receive with the receive lock held.
 */
#pragma once

#include "windows/dscapture/base/transform_filter.h"
#include "windows/dscapture/filters/grabber_allocator.h"

namespace vantu {

class CQuonVideoSampleGrabber;

// Offers the upstream filter the allocator whose samples are engine frames.
class CQuonVideoSampleGrabberInputPin final : public CTransformInputPin
{
public:
    explicit CQuonVideoSampleGrabberInputPin(CQuonVideoSampleGrabber& grabber);

    STDMETHODIMP GetAllocator(IMemAllocator** ppAllocator) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly) override;

private:
    CQuonVideoSampleGrabber& m_grabber;
    // Null until the first GetAllocator. NotifyAllocator compares with it to log whether upstream
    // took the offer.
    RefPtr<CGrabberMediaSampleAllocator> m_pOwnAllocator;
};

// Asks the downstream filter to take the input's allocator, so that samples pass without a copy.
class CQuonVideoSampleGrabberOutputPin final : public CTransformOutputPin
{
public:
    explicit CQuonVideoSampleGrabberOutputPin(CQuonVideoSampleGrabber& grabber);

private:
    bool AcceptsMediaType(const AM_MEDIA_TYPE& type) override;
    // Prefers the input's allocator to one from downstream.
    HRESULT DecideAllocator() override;

    CQuonVideoSampleGrabber& m_grabber;
};

// Shows every sample to a callback and passes it on.
class CQuonVideoSampleGrabber final : public CComObject<CTransInPlaceFilter, IQuonVideoSampleGrabber>
{
public:
    CQuonVideoSampleGrabber();

    STDMETHODIMP SetCallback(GrabberCallback pfnCallback, void* pContext) override;
    STDMETHODIMP SetAcceptedMediaType(LONG lWidth, LONG lHeight, const GUID* pSubtypes, ULONG ulCount) override;
    STDMETHODIMP SetFrameAllocator(IVideoFrameAllocator* pAllocator) override;
    STDMETHODIMP GetAcceptedMediaType(LONG* plWidth, LONG* plHeight, REFERENCE_TIME* pTimePerFrame,
                                      GUID* pSubtype) override;

    CBaseInputPin& Input() override { return m_input; }
    CBaseOutputPin& Output() override { return m_output; }
    HRESULT CheckInputType(const AM_MEDIA_TYPE& type) const override;
    // Samples outside the media stream bypass the callback.
    HRESULT Receive(IMediaSample* pSample) VANTU_REQUIRES(ReceiveLock()) override;

    const RefPtr<IVideoFrameAllocator>& FrameAllocator() const { return m_pFrameAllocator; }

private:
    CallSite Site(const char* szOperation) const { return {this, "CQuonVideoSampleGrabber", szOperation}; }
    void Peek(IMediaSample* pSample) VANTU_REQUIRES(ReceiveLock());

    // The pins get a reference to a filter that is still under construction, so their constructors
    // may store it but not use it.
    CQuonVideoSampleGrabberInputPin m_input{*this};
    CQuonVideoSampleGrabberOutputPin m_output{*this};

    // Null means that samples pass unseen. Guarded together with its context, so that a call never
    // mixes an old one with a new one.
    GrabberCallback m_pfnCallback VANTU_GUARDED_BY(ReceiveLock()) = nullptr;
    void* m_pContext VANTU_GUARDED_BY(ReceiveLock()) = nullptr;

    // Changed only while the filter is stopped.
    LONG m_lWidth = 0;
    // Signed like a bitmap height; 0 accepts any.
    LONG m_lHeight = 0;
    std::vector<GUID> m_subtypes;
    // While null, the input pin offers no allocator.
    RefPtr<IVideoFrameAllocator> m_pFrameAllocator;
};

} // namespace vantu
