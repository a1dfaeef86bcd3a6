#pragma once

#include <dshow.h>

namespace vantu {

// Each makes one of the engine's filters, adds it to the graph and hands it out.
class CFilterFactory
{
public:
    static HRESULT AddQuonVideoSampleGrabberFilter(IFilterGraph* pGraph, IBaseFilter** ppFilter);
    static HRESULT AddQuonNullVideoRenderer(IFilterGraph* pGraph, IBaseFilter** ppFilter);
    static HRESULT AddQuonVideoTransformer(IFilterGraph* pGraph, IBaseFilter** ppFilter);
};

} // namespace vantu
