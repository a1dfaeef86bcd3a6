// Filters with one input and one output.
#pragma once

#include "windows/dscapture/base/base_pin.h"

namespace vantu {

// Makes one output sample from each input sample. The derived class owns the two pins.
class CTransformFilter : public CBaseFilter
{
public:
    using CBaseFilter::CBaseFilter;

    virtual CBaseInputPin& Input() = 0;
    virtual CBaseOutputPin& Output() = 0;

    virtual HRESULT CheckInputType(const AM_MEDIA_TYPE& type) const = 0;
    // What the output offers for the type of the connected input.
    virtual std::optional<CMediaType> GetMediaType() = 0;
    virtual HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES& request) = 0;
    // On the streaming thread, under the receive lock.
    virtual HRESULT Receive(IMediaSample* pSample) VANTU_REQUIRES(ReceiveLock());

protected:
    // S_FALSE drops the sample and keeps the stream going.
    virtual HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) VANTU_REQUIRES(ReceiveLock()) = 0;

private:
    bool m_bReportedDrop = false;
};

// Passes the input's samples on untouched. They are copied only when the downstream pin insists on its own allocator.
class CTransInPlaceFilter : public CTransformFilter
{
public:
    using CTransformFilter::CTransformFilter;

    std::optional<CMediaType> GetMediaType() override { return Input().CurrentMediaType(); }
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES& request) override;
    HRESULT Receive(IMediaSample* pSample) VANTU_REQUIRES(ReceiveLock()) override;

    bool UsesTwoAllocators() { return Input().Allocator() != Output().Allocator(); }

private:
    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) VANTU_REQUIRES(ReceiveLock()) override;
};

class CTransformInputPin : public CBaseInputPin
{
public:
    explicit CTransformInputPin(CTransformFilter& filter) : CBaseInputPin(filter, L"Input"), m_transform(filter) {}

    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

private:
    bool AcceptsMediaType(const AM_MEDIA_TYPE& type) override { return m_transform.CheckInputType(type) == S_OK; }
    // The filter's lock, named as the transform's.
    HRESULT ProcessSample(IMediaSample* pSample) VANTU_REQUIRES(m_transform.ReceiveLock()) override
    {
        return m_transform.Receive(pSample);
    }
    IPin* Downstream() const { return m_transform.Output().Peer(); }

    CTransformFilter& m_transform;
};

class CTransformOutputPin : public CBaseOutputPin
{
public:
    explicit CTransformOutputPin(CTransformFilter& filter) : CBaseOutputPin(filter, L"Output"), m_transform(filter) {}

protected:
    bool AcceptsMediaType(const AM_MEDIA_TYPE& type) override;
    std::vector<CMediaType> PreferredMediaTypes() override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES& request) override;

private:
    CTransformFilter& m_transform;
};

} // namespace vantu
