#pragma once

#include "core/global_share.h"
#include "core/libraries/windows/mf_api_wrapper.h"
#include "windows/dscapture/device_maker_base.h"

namespace vantu {

// The cameras that Media Foundation lists. It cannot be made before Windows 8.
class CMFVideoCapDeviceMaker final : public CVideoCapDeviceMakerBase
{
public:
    [[nodiscard]] static KvResult CreateInstance(DeviceConverter convert, IVideoCapDeviceMaker** ppOut)
    {
        return CreateComponent<CMFVideoCapDeviceMaker>(ppOut, convert);
    }

    [[nodiscard]] bool Init(DeviceConverter convert);

private:
    CSharedService<CMFAPIWrapper> m_pMFAPIWrapper;
};

} // namespace vantu
