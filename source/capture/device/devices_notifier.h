#pragma once

#include <windows.h>

#include <deque>
#include <string>

#include "core/component.h"
#include "vantu/capture_device.h"

namespace vantu {

// Tells an observer when a video device comes or goes. Everything happens on the creating thread, through a hidden
// window. Windows waits for the answer to its device-change message, and allows no outgoing COM calls meanwhile, so
// events are queued there and handed to the observer from a posted message.
class CVideoCapDevicesNotifier final : public CKvUnknown
{
public:
    [[nodiscard]] static KvResult CreateInstance(IVideoCapDeviceNotificationObserver* pObserver, IKvUnknown** ppOut)
    {
        return CreateComponent<CVideoCapDevicesNotifier>(ppOut, pObserver);
    }

    ~CVideoCapDevicesNotifier() override;
    [[nodiscard]] bool Init(IVideoCapDeviceNotificationObserver* pObserver);

private:
    struct Event
    {
        VideoCapDeviceChange change;
        std::wstring strPath;
    };

    static LRESULT CALLBACK WndProc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);
    [[nodiscard]] bool CheckSystemCall(bool bSucceeded, const char* szFailure) const;
    void OnDeviceChange(WPARAM event, LPARAM record);
    void OnDeviceChange2();
    void Notify(const Event& event);

    IVideoCapDeviceNotificationObserver* m_pObserver = nullptr;
    ATOM m_windowClass = 0;
    HWND m_hWindow = nullptr;
    HDEVNOTIFY m_hNotification = nullptr;
    std::deque<Event> m_events;
};

} // namespace vantu
