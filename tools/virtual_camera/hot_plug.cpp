#include "virtual_camera/hot_plug.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace vantu {
namespace {

BOOL CALLBACK CollectNotifierWindow(HWND hWindow, LPARAM windows)
{
    wchar_t szClass[MAX_PATH] = L"";
    DWORD dwProcess = 0;
    GetClassNameW(hWindow, szClass, MAX_PATH);
    GetWindowThreadProcessId(hWindow, &dwProcess);
    if (dwProcess == GetCurrentProcessId() && std::wstring_view(szClass).starts_with(L"CVideoCapDevicesNotifier_"))
        reinterpret_cast<std::vector<HWND>*>(windows)->push_back(hWindow);
    return TRUE;
}

} // namespace

int SendDeviceChange(WPARAM event, const std::wstring& strPath, const GUID& interfaceClass)
{
    std::vector<uint8_t> record(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + strPath.size() * sizeof(wchar_t));
    const DEV_BROADCAST_DEVICEINTERFACE_W header{
        static_cast<DWORD>(record.size()), DBT_DEVTYP_DEVICEINTERFACE, 0, interfaceClass, {}};
    constexpr size_t kNameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    memcpy(record.data(), &header, kNameOffset);
    memcpy(record.data() + kNameOffset, strPath.data(), strPath.size() * sizeof(wchar_t));

    std::vector<HWND> windows;
    EnumWindows(CollectNotifierWindow, reinterpret_cast<LPARAM>(&windows));
    for (const HWND hWindow : windows)
        SendMessageW(hWindow, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(record.data()));
    return static_cast<int>(windows.size());
}

} // namespace vantu
