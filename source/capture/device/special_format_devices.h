#pragma once

#include "capture/device/device_policy.h"
#include "vantu/capture_device.h"

namespace vantu {

// Some devices advertise formats that they cannot deliver well. Their list is thinned, and its first remaining entry
// is their default format.
class CVideoCapSpecialFmtDeviceProcess
{
public:
    // Whether a capability stays in the list.
    using Predicate = bool (*)(const VideoCapCapability& capability);

    // Null for an ordinary device.
    static Predicate Detect(const DeviceIdentity& device);
};

} // namespace vantu
