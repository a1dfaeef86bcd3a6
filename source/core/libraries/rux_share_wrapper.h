#pragma once

#include "core/libraries/library_wrapper.h"
#include "ruxshare/ruxshare.h"

namespace vantu {

struct RuxShareEntryPoints
{
    rux_create_capturer_proc rux_create_capturer = nullptr;
    rux_create_viewer_proc rux_create_viewer = nullptr;
};

// The screen-capture and viewer library.
class CRuxShareWrapper : public CCompanionLibrary, public RuxShareEntryPoints
{
public:
    static constexpr const char* kName = "CRuxShareWrapper";

    CRuxShareWrapper() : CCompanionLibrary(kName) {}

    [[nodiscard]] bool Init()
    {
        return Load("ruxshare.dll") && Resolve("rux_create_capturer", rux_create_capturer) &&
               Resolve("rux_create_viewer", rux_create_viewer) && KeepLoaded();
    }

    void Uninit()
    {
        Free();
        Forget<RuxShareEntryPoints>(*this);
    }
};

} // namespace vantu
