// The section [render] of ..\data\vantu.ini, seen from the engine's folder. It is read at every call, so a change takes
// effect with the next render object or context.
#pragma once

#include <string>

namespace vantu {

std::wstring GetProfPath();

// Whether "method" is "gdi".
bool GetProfRenderMethod();
// Whether "d3dapi" is 11.
bool GetProfD3dApi();

// Direct3D is never used over a remote desktop.
bool IsRemoteSession();

} // namespace vantu
