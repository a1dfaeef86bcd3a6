#pragma once

#include <algorithm>

#include "windows/dscapture/device_base.h"

namespace vantu {

// A list of cameras that is filled once, by the Init of a derived class.
class CVideoCapDeviceMakerBase : public CComponent<IVideoCapDeviceMaker>
{
public:
    KvResult GetDevice(uint32_t ulIndex, IVideoCapDevice** ppDevice) override
    {
        if (!ppDevice)
            return kInvalidArgument;
        if (ulIndex >= m_devices.size())
            return kFailed;
        return StoreResult(Site("GetDevice"), RefPtr(m_devices[ulIndex].pDevice).Detach(), ppDevice);
    }

    KvResult GetDeviceNumber(uint32_t* pulCount) override
    {
        return StoreResult(Site("GetDeviceNumber"), static_cast<uint32_t>(m_devices.size()), pulCount);
    }

protected:
    TraceSite Site(const char* szOperation) const { return {this, "CVideoCapDeviceMakerBase", szOperation}; }

    // Keeps the list best first; cameras of one rank stay in the system's order.
    void AddDevice(CVideoCapDeviceBase& device)
    {
        const SortRank rank = CVideoCapDevicePolicy::GetSortRank(device.Identity());
        const auto place = std::ranges::find_if(m_devices, [&](const Entry& entry) { return entry.rank < rank; });
        m_devices.insert(place, {rank, RefPtr<IVideoCapDevice>(&device)});
    }

private:
    struct Entry
    {
        SortRank rank;
        RefPtr<IVideoCapDevice> pDevice;
    };

    std::vector<Entry> m_devices;
};

} // namespace vantu
