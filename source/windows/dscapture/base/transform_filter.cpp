#include "windows/dscapture/base/transform_filter.h"

#include <algorithm>
#include <cstring>

#include "windows/dscapture/base/media_sample.h"

namespace vantu {

HRESULT CTransformFilter::Receive(IMediaSample* pSample)
{
    ComPtr<IMediaSample> pOut;
    if (const HRESULT hr = Output().GetDeliveryBuffer(pOut.Put()); FAILED(hr))
        return hr;
    const HRESULT hr = Transform(pSample, pOut.Get());
    if (hr != S_FALSE)
        return FAILED(hr) ? hr : Output().Deliver(pOut.Get());

    if (!std::exchange(m_bReportedDrop, true))
        NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
    return S_OK;
}

HRESULT CTransInPlaceFilter::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES& request)
{
    ALLOCATOR_PROPERTIES upstream{};
    if (const HRESULT hr = Input().Allocator() ? Input().Allocator()->GetProperties(&upstream) : E_UNEXPECTED;
        FAILED(hr))
        return hr;
    upstream.cBuffers = std::max(upstream.cBuffers, request.cBuffers);
    upstream.cbBuffer = std::max(upstream.cbBuffer, request.cbBuffer);
    upstream.cbAlign = std::max(upstream.cbAlign, request.cbAlign);
    return RequireAllocatorProperties(pAllocator, upstream);
}

HRESULT CTransInPlaceFilter::Receive(IMediaSample* pSample)
{
    return UsesTwoAllocators() ? CTransformFilter::Receive(pSample) : Output().Deliver(pSample);
}

HRESULT CTransInPlaceFilter::Transform(IMediaSample* pIn, IMediaSample* pOut)
{
    const LONG lLength = pIn->GetActualDataLength();
    BYTE* pFrom = nullptr;
    BYTE* pTo = nullptr;
    if (FAILED(pIn->GetPointer(&pFrom)) || FAILED(pOut->GetPointer(&pTo)) || FAILED(pOut->SetActualDataLength(lLength)))
        return E_UNEXPECTED;
    memcpy(pTo, pFrom, static_cast<size_t>(lLength));
    return CopySampleAttributes(pIn, pOut);
}

HRESULT CTransformInputPin::EndOfStream()
{
    const CAutoLock lock(m_filter.ReceiveLock());
    return Downstream() ? Downstream()->EndOfStream() : S_OK;
}

HRESULT CTransformInputPin::BeginFlush()
{
    CBaseInputPin::BeginFlush();
    return Downstream() ? Downstream()->BeginFlush() : S_OK;
}

HRESULT CTransformInputPin::EndFlush()
{
    const HRESULT hr = Downstream() ? Downstream()->EndFlush() : S_OK;
    CBaseInputPin::EndFlush();
    return hr;
}

HRESULT CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    return Downstream() ? Downstream()->NewSegment(start, stop, rate) : S_OK;
}

bool CTransformOutputPin::AcceptsMediaType(const AM_MEDIA_TYPE& type)
{
    return std::ranges::any_of(PreferredMediaTypes(), [&](const CMediaType& own) { return own.Equals(type); });
}

std::vector<CMediaType> CTransformOutputPin::PreferredMediaTypes()
{
    if (const auto type = m_transform.Input().IsConnected() ? m_transform.GetMediaType() : std::nullopt)
        return {*type};
    return {};
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES& request)
{
    return m_transform.Input().IsConnected() ? m_transform.DecideBufferSize(pAllocator, request) : E_UNEXPECTED;
}

} // namespace vantu
