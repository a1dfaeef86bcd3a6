#pragma once

#include <windows.h>

#include <dbt.h>

#include <string>

namespace vantu {

inline constexpr GUID kVideoClassId{0x6994AD05, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

// Sends WM_DEVICECHANGE to the window of every device notifier in this process, and returns how many there were.
int SendDeviceChange(WPARAM event, const std::wstring& strPath, const GUID& interfaceClass = kVideoClassId);

} // namespace vantu
