#pragma once

#include "ruxshare/common/context.h"
#include "ruxshare/common/object.h"

namespace vantu::rux {

// The viewing side. It has no thread until its annotation or its recorder needs one.
class CViewer final : public CObject<rux_viewer>
{
public:
    ~CViewer() override { uninit(); }

    ruxret init(const rux_init_param* pParam) override;
    ruxret uninit() override;
    ruxret start(const rux_viewer_start* pParam) override;
    ruxret stop() override;
    ruxret get_annotation(rux_annotation** ppAnnotation, void** ppUnused) override;
    ruxret get_recorder(rux_recorder** ppRecorder) override;

private:
    ContextPtr m_pContext;
    bool m_bStarted = false;
};

} // namespace vantu::rux
