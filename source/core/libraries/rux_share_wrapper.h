#pragma once

#include "core/libraries/library_wrapper.h"

namespace vantu {

struct RuxShareEntryPoints
{
    int32_t (*rux_create_capturer)(void** ppCapturer) = nullptr;
    int32_t (*rux_create_viewer)(void** ppViewer) = nullptr;
};

// The screen-capture and viewer library.
class CRuxShareWrapper : public CCompanionLibrary, public RuxShareEntryPoints
{
public:
    static constexpr const char* kName = "CRuxShareWrapper";

    CRuxShareWrapper() : CCompanionLibrary(kName) {}

    bool Init()
    {
        return Load("ruxshare.dll") && Resolve("rux_create_capturer", rux_create_capturer) &&
               Resolve("rux_create_viewer", rux_create_viewer);
    }

    void Uninit()
    {
        Free();
        Forget<RuxShareEntryPoints>(*this);
    }
};

} // namespace vantu
