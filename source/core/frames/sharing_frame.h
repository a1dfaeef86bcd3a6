// The arguments of IASInput as records, and the checks that a consumer makes on them.
#pragma once

#include "core/frames/frame_check.h"

#include <span>

namespace vantu {

// What ReceiveASData carries. It owns nothing.
struct ASFrame
{
    uint32_t ulId;
    std::span<const uint8_t> data;
    ASFormat format;
    ASRgn rgnValid;
    std::span<const ASRgn> changed;
    ASSize logicalSize;
    uint32_t ulTimestamp;

    [[nodiscard]] KvResult DeliverTo(IASInput& input) const;
};

// What ReceiveCursorData carries. It owns nothing.
struct ASCursor
{
    uint32_t ulId;
    ASCursorInfo info;
    ASSize logicalSize;
    ASPoint position;
    uint32_t ulTimestamp;

    [[nodiscard]] KvResult DeliverTo(IASInput& input) const;
};

// Refuses and traces a missing record, no data, and a count of changed regions without the regions.
std::optional<ASFrame> ReadSharingFrame(const TraceSite& site, uint32_t ulId, const uint8_t* pData, uint32_t ulDataLen,
                                        const ASFormat* pFormat, const ASRgn* prgnValid, const ASRgn* prgnChanged,
                                        uint32_t ulChangedRgnNum, const ASSize* pLogicalSize, uint32_t ulTimestamp);

// Refuses and traces a size of zero, a valid region that is empty or reaches beyond the picture, and data shorter than
// the format needs. It takes any type. Changed regions are not checked: clip them before use.
[[nodiscard]] bool CheckSharingGeometry(const TraceSite& site, const ASFrame& frame);

// Refuses and traces I420 of odd size.
[[nodiscard]] bool CheckEvenSize(const TraceSite& site, const ASFormat& format);

// Both checks above, for a consumer that takes only some types.
[[nodiscard]] bool CheckSharingFrame(const TraceSite& site, const ASFrame& frame, const ASTypeSet& types);

// Whether a shape can be read by its own geometry: both sizes positive, a row within its stride, and bit runs that hold
// their rows. The AND mask is only read, and so only checked, for shapes of one bit for each pixel.
bool CoversItsGeometry(const ASCursorInfo& info);

} // namespace vantu
