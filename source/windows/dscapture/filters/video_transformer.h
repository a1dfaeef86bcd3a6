#pragma once

#include "capture/mjpg_process.h"
#include "windows/dscapture/base/transform_filter.h"
#include "windows/dscapture/filters/filter_interfaces.h"

namespace vantu {

// Decodes MJPG to I420, straight into the sample grabber's engine frames. A picture that cannot be decoded is dropped.
class CQuonVideoTransformer final : public CComObject<CTransformFilter, IQuonVideoTransformer>
{
public:
    CQuonVideoTransformer();

    STDMETHODIMP Preprepare() override;

    CBaseInputPin& Input() override { return m_input; }
    CBaseOutputPin& Output() override { return m_output; }
    HRESULT CheckInputType(const AM_MEDIA_TYPE& type) const override;
    std::optional<CMediaType> GetMediaType() override;
    HRESULT DecideBufferSize(IMemAllocator* pAllocator, ALLOCATOR_PROPERTIES& request) override;

private:
    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) VANTU_REQUIRES(ReceiveLock()) override;

    CTransformInputPin m_input{*this};
    CTransformOutputPin m_output{*this};
    CMjpgProcess m_mjpgprocess VANTU_GUARDED_BY(ReceiveLock());
};

} // namespace vantu
