#pragma once

#include "core/global_share.h"
#include "core/libraries/rux_share_wrapper.h"
#include "sharing/rux_client.h"

namespace vantu {

// The library's viewer object, from which the view takes its annotation object and its recorder. Started by the view's
// Init and stopped by its Uninit; in between it is only read, from any thread.
class CLibraryViewer : CRuxSink<rux_sharing_sink>
{
public:
    // Takes the library, then makes and starts the viewer. Failures are traced as the site's.
    [[nodiscard]] bool Start(const TraceSite& site);
    // Gives the library back even when the viewer was never made.
    void Stop();

    // Null, traced as the site's, when there is none.
    RuxPtr<rux_annotation> FetchAnnoObject(const TraceSite& site) const;
    // Null when the viewer has none.
    RuxPtr<rux_recorder> GetRecorder() const;

private:
    ruxret on_sharing_msg(uint32_t, uint32_t, uintptr_t, uint32_t) override { return rux_ok; }

    CSharedService<CRuxShareWrapper> m_pRuxShareWrapper;
    RuxPtr<rux_viewer> m_pruxviewer;
};

} // namespace vantu
