#pragma once

#include "capture/call_site.h"
#include "vantu/capture_device.h"

namespace vantu {

class CDSVideoCapDevice;
class CMFVideoCapDevice;

// Finds a camera that one framework has listed again in the list of the other.
class CHybridVideoCapDeviceMaker
{
public:
    // The list of one framework, whose devices can be converted.
    [[nodiscard]] static KvResult CreateMaker(uint32_t ulFramework, IVideoCapDeviceMaker** ppMaker);
    [[nodiscard]] static KvResult GetFramework(const CallSite& site, IVideoCapDevice* pDevice, uint32_t& ulFramework);

    // Any framework value but that of Media Foundation means DirectShow.
    [[nodiscard]] static bool ConvertDevice(IVideoCapDevice* pDevice, const uint32_t* pulFramework,
                                            IVideoCapDevice** ppDevice);

private:
    static bool IsSameDevice(CMFVideoCapDevice& mfDevice, CDSVideoCapDevice& dsDevice);
    static void SaveDSMonikerToMFDevice(CMFVideoCapDevice& mfDevice, CDSVideoCapDevice& dsDevice);
};

} // namespace vantu
