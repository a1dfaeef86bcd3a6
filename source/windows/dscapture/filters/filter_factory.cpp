#include "windows/dscapture/filters/filter_factory.h"

#include "windows/dscapture/filters/null_renderer.h"
#include "windows/dscapture/filters/sample_grabber.h"
#include "windows/dscapture/filters/video_transformer.h"

namespace vantu {
namespace {

template <class Filter>
HRESULT AddFilter(const char* szOperation, const char* szFilterClass, const wchar_t* szName, IFilterGraph* pGraph,
                  IBaseFilter** ppFilter)
{
    const CallSite site(nullptr, "CFilterFactory", szOperation);
    const RefPtr<Filter> pFilter = MakeComObject<Filter>();
    if (!pFilter) {
        site.Error("%s::CreateInstance failed.  hr=0x%lx", szFilterClass, E_OUTOFMEMORY);
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = pGraph->AddFilter(pFilter.Get(), szName);
    return site.CheckResult(hr, "AddFilter failed.  hr=0x%x") ? HandOut(pFilter.Get(), ppFilter) : hr;
}

} // namespace

HRESULT CFilterFactory::AddQuonVideoSampleGrabberFilter(IFilterGraph* pGraph, IBaseFilter** ppFilter)
{
    return AddFilter<CQuonVideoSampleGrabber>(__func__, "CQuonVideoSampleGrabber", L"Quon Video Sample Grabber", pGraph,
                                              ppFilter);
}

HRESULT CFilterFactory::AddQuonNullVideoRenderer(IFilterGraph* pGraph, IBaseFilter** ppFilter)
{
    return AddFilter<CQuonNullVideoRenderer>(__func__, "CQuonNullVideoRenderer", L"Quon Null Video Renderer", pGraph,
                                             ppFilter);
}

HRESULT CFilterFactory::AddQuonVideoTransformer(IFilterGraph* pGraph, IBaseFilter** ppFilter)
{
    return AddFilter<CQuonVideoTransformer>(__func__, "CQuonVideoTransformer", L"Quon Video Transformer", pGraph,
                                            ppFilter);
}

} // namespace vantu
