#include "receive/sharing/screen_receiver.h"

namespace vantu {

void DeliverScreen(const CASOutput& output, const BsRecord& record, const DecodedPicture& picture, uint32_t ulNow)
{
    const VideoSize size = RegionSize(picture.rgnValid);
    const ASRgn changed[] = {{0, 0, size.ulWidth, size.ulHeight}};

    // One connection gets both, or it would keep quantisers that no frame follows.
    const CAutoLock lock(output.DeliveryLock());
    output.DeliverInputExtra(picture.pQpInfo, picture.ulQPInfoSize);
    output.DoDeliverASData(
        {picture.ulId, picture.pixels, picture.format, picture.rgnValid, changed, record.LogicalSize(size), ulNow});
}

} // namespace vantu
