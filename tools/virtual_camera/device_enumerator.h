#pragma once

#include <functional>
#include <memory>

#include "virtual_camera/camera_model.h"

namespace vantu {

// While it lives, the calling apartment's system device enumerator lists the given cameras as the video inputs, or
// fails as told. Other categories still come from the system.
class CDeviceEnumeratorOverride
{
public:
    using Cameras = std::vector<std::shared_ptr<CameraModel>>;

    explicit CDeviceEnumeratorOverride(std::function<Cameras()> listCameras, HRESULT hrEnumeration = S_OK);
    CDeviceEnumeratorOverride(const CDeviceEnumeratorOverride&) = delete;
    CDeviceEnumeratorOverride& operator=(const CDeviceEnumeratorOverride&) = delete;
    ~CDeviceEnumeratorOverride();

private:
    DWORD m_dwRegistration = 0;
};

} // namespace vantu
