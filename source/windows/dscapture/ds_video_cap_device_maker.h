#pragma once

#include "windows/dscapture/device_maker_base.h"

namespace vantu {

// The video input devices that DirectShow lists, without those known not to work.
class CDSVideoCapDeviceMaker final : public CVideoCapDeviceMakerBase
{
public:
    [[nodiscard]] static KvResult CreateInstance(DeviceConverter convert, IVideoCapDeviceMaker** ppOut)
    {
        return CreateComponent<CDSVideoCapDeviceMaker>(ppOut, convert);
    }

    [[nodiscard]] bool Init(DeviceConverter convert);

private:
    [[nodiscard]] bool Blacklist(CVideoCapDeviceBase& device) const;
};

} // namespace vantu
