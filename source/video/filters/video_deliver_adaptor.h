#pragma once

#include "video/filters/parking_filter.h"

namespace vantu {

// Delivers each parked frame as soon as its consumer is free, stamped with the time of delivery.
class CVideoDeliverAdaptor final : public CParkingFilter
{
public:
    [[nodiscard]] static KvResult CreateInstance(IKvUnknown** ppOut);
    CVideoDeliverAdaptor() : CParkingFilter("CVideoDeliverAdaptor") {}

private:
    [[nodiscard]] bool DeliverNext() override;
};

} // namespace vantu
