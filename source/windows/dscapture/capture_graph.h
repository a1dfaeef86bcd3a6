#pragma once

#include <dshow.h>

#include "capture/call_site.h"
#include "core/os/windows/com_ptr.h"

namespace vantu {

// A filter graph and the builder that connects capture filters in it.
struct CaptureGraph
{
    [[nodiscard]] bool Create(const CallSite& site)
    {
        return site.CheckResult(
                   CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(pGraph.Put())),
                   "Create FilterGraph failed.  hr=0x%x") &&
               site.CheckResult(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER,
                                                 IID_PPV_ARGS(pBuilder.Put())),
                                "Create CaptureGraphBuilder2 failed.  hr=0x%x") &&
               site.CheckResult(pBuilder->SetFiltergraph(pGraph.Get()), "SetFiltergraph failed.  hr=0x%x");
    }

    ComPtr<IGraphBuilder> pGraph;
    ComPtr<ICaptureGraphBuilder2> pBuilder;
};

} // namespace vantu
