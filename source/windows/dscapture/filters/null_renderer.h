#pragma once

#include "windows/dscapture/base/base_pin.h"

namespace vantu {

// Takes samples of any type and drops them at once, without a look at the clock.
class CQuonNullRendererInputPin final : public CBaseInputPin
{
public:
    explicit CQuonNullRendererInputPin(CBaseFilter& filter) : CBaseInputPin(filter, L"In") {}

    // It has none of its own to offer, so that the grabber never copies for its sake.
    STDMETHODIMP GetAllocator(IMemAllocator** ppAllocator) override
    {
        return HandOut(Allocator(), ppAllocator, VFW_E_NO_ALLOCATOR);
    }

    STDMETHODIMP EndOfStream() override
    {
        m_filter.NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(&m_filter)));
        return S_OK;
    }

private:
    bool AcceptsMediaType(const AM_MEDIA_TYPE&) override { return true; }
    HRESULT ProcessSample(IMediaSample*) override { return S_OK; }
};

// The end of the capture graph.
class CQuonNullVideoRenderer final : public CBaseFilter
{
public:
    CQuonNullVideoRenderer() : CBaseFilter(GUID_NULL) {}

private:
    CQuonNullRendererInputPin m_input{*this};
};

} // namespace vantu
