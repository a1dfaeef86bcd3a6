#include "core/os/windows/module.h"
#include "ruxshare/capturer.h"
#include "ruxshare/viewer.h"

using namespace vantu;

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, void*)
{
    if (dwReason == DLL_PROCESS_ATTACH)
        SetModuleHandle(hInstance);
    return TRUE;
}

extern "C" ruxret rux_create_capturer(rux_capturer** ppCapturer)
{
    return rux::CreateObject<rux::CCapturer>(ppCapturer);
}

extern "C" ruxret rux_create_viewer(rux_viewer** ppViewer)
{
    return rux::CreateObject<rux::CViewer>(ppViewer);
}
