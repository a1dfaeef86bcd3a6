#include "capture/device/devices_notifier.h"

#include <dbt.h>

#include "capture/call_site.h"
#include "core/os/system.h"
#include "core/os/windows/module.h"

namespace vantu {
namespace {

constexpr char kClass[] = "CVideoCapDevicesNotifier";
constexpr UINT kReplayMessage = 0x9025;
constexpr GUID kVideoCategory{0x6994AD05, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

LPCWSTR ClassName(ATOM windowClass)
{
    return MAKEINTRESOURCEW(windowClass);
}

} // namespace

bool CVideoCapDevicesNotifier::Init(IVideoCapDeviceNotificationObserver* pObserver)
{
    if (!CallSite(this, kClass, "Init").Check(pObserver, "NULL == pObserver."))
        return false;
    m_pObserver = pObserver;

    const std::wstring strClassName = UniqueWindowClassName(L"CVideoCapDevicesNotifier_");
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WndProc;
    windowClass.hInstance = ModuleHandle();
    windowClass.lpszClassName = strClassName.c_str();
    m_windowClass = RegisterClassW(&windowClass);
    if (!CheckSystemCall(m_windowClass != 0, "RegisterClass failed, errorcode = 0x%x."))
        return false;

    m_hWindow = CreateWindowExW(0, ClassName(m_windowClass), nullptr, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                                CW_USEDEFAULT, 0, nullptr, nullptr, ModuleHandle(), this);
    if (!CheckSystemCall(m_hWindow, "CreateWindow failed, errorcode = 0x%x."))
        return false;

    DEV_BROADCAST_DEVICEINTERFACE_W filter{sizeof(filter), DBT_DEVTYP_DEVICEINTERFACE, 0, kVideoCategory, {}};
    m_hNotification = RegisterDeviceNotificationW(m_hWindow, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    return CheckSystemCall(m_hNotification, "RegisterDeviceNotification failed, errorcode = 0x%x.");
}

bool CVideoCapDevicesNotifier::CheckSystemCall(bool bSucceeded, const char* szFailure) const
{
    if (!bSucceeded)
        CallSite(this, kClass, "Init").Error(szFailure, LastSystemError());
    return bSucceeded;
}

CVideoCapDevicesNotifier::~CVideoCapDevicesNotifier()
{
    if (m_hNotification)
        UnregisterDeviceNotification(m_hNotification);
    if (m_hWindow) {
        // Only its own thread can destroy a window. Released elsewhere, the window must at least forget this object.
        SetWindowLongPtrW(m_hWindow, GWLP_USERDATA, 0);
        DestroyWindow(m_hWindow);
    }
    if (m_windowClass != 0)
        UnregisterClassW(ClassName(m_windowClass), ModuleHandle());
}

LRESULT CALLBACK CVideoCapDevicesNotifier::WndProc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam)
{
    auto* pNotifier = reinterpret_cast<CVideoCapDevicesNotifier*>(GetWindowLongPtrW(hWindow, GWLP_USERDATA));
    if (uMessage == WM_CREATE) {
        SetWindowLongPtrW(hWindow, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        return 0;
    }
    if (pNotifier && uMessage == kReplayMessage) {
        pNotifier->OnDeviceChange2();
        return 0;
    }
    if (pNotifier && uMessage == WM_DEVICECHANGE)
        pNotifier->OnDeviceChange(wParam, lParam);
    return DefWindowProcW(hWindow, uMessage, wParam, lParam);
}

void CVideoCapDevicesNotifier::OnDeviceChange(WPARAM event, LPARAM record)
{
    constexpr size_t kNameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    const auto* pRecord = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(record);
    if ((event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) || !pRecord ||
        pRecord->dbcc_devicetype != DBT_DEVTYP_DEVICEINTERFACE || pRecord->dbcc_size < kNameOffset ||
        pRecord->dbcc_classguid != kVideoCategory)
        return;

    const std::wstring_view name(pRecord->dbcc_name, (pRecord->dbcc_size - kNameOffset) / sizeof(wchar_t));
    m_events.push_back({event == DBT_DEVICEARRIVAL ? VideoCapDeviceChange_Added : VideoCapDeviceChange_Removed,
                        std::wstring(name.substr(0, name.find(L'\0')))});
    PostMessageW(m_hWindow, kReplayMessage, 0, 0);
}

// The observer may release the notifier, and may itself be gone after that.
void CVideoCapDevicesNotifier::OnDeviceChange2()
{
    for (bool bAlive = true; bAlive && !m_events.empty();) {
        const Event event = std::move(m_events.front());
        m_events.pop_front();
        AddRef();
        Notify(event);
        bAlive = Release() != 0;
    }
}

void CVideoCapDevicesNotifier::Notify(const Event& event)
{
    const CallSite site(this, kClass, "OnDeviceChange2");
    const char* szChange =
        event.change == VideoCapDeviceChange_Added ? "VideoCapDeviceChange_Added" : "VideoCapDeviceChange_Removed";
    site.Info("m_pObserver->OnVideoCapDeviceChange(%s) begin.", szChange);
    // The observer's answer is not looked at.
    (void)m_pObserver->OnVideoCapDeviceChange(event.strPath.c_str(), event.change);
    site.Info("m_pObserver->OnVideoCapDeviceChange(%s) end.", szChange);
}

} // namespace vantu
