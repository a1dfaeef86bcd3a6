#pragma once

#include "core/frames/output.h"
#include "core/memory/aligned_mem.h"
#include "sharing/rux_client.h"
#include "vantu/sharing_capturer.h"

#include <atomic>

namespace vantu {

// Turns the library's pictures and cursors into sharing frames and cursor updates, and passes its other news to the
// observer. The library calls for pictures and cursors on one thread, so there is no lock.
class CCapturedDataSink final : public CRuxSink<rux_captured_data_sink>
{
public:
    using ObserverRef = std::atomic<IASCapturerObserver_RealTime*>;

    // pOwner is named in the traces.
    CCapturedDataSink(const void* pOwner, const CASOutput& output, const ObserverRef& pObserver)
        : m_pOwner(pOwner), m_output(output), m_pObserver(pObserver)
    {}

    ruxret on_device_info(const rux_device_info* pInfo) override;
    ruxret on_cursor_data(const rux_common* pData, uint32_t ulLen, uint32_t ulTimestamp) override;
    ruxret on_image_data(const void* pData, uint32_t ulLen, const rux_image_info* pInfo, uint32_t ulTimestamp) override;
    ruxret on_size_changed(uint32_t ulWidth, uint32_t ulHeight) override;

private:
    TraceSite Site(const char* szOperation) const { return {m_pOwner, "CASCapturer", szOperation}; }
    std::optional<std::span<const ASRgn>> CollectRegions(const TraceSite& site, const rux_image_info& info);
    [[nodiscard]] bool TakePosition(const TraceSite& site, std::span<const uint8_t> record);
    [[nodiscard]] bool TakeShape(const TraceSite& site, std::span<const uint8_t> record);

    const void* const m_pOwner;
    const CASOutput& m_output;
    const ObserverRef& m_pObserver;

    uint32_t m_ulFrameId = 0;
    CHeapMem m_regions;

    uint32_t m_ulCursorId = 0;
    std::optional<ASCursorInfo> m_shape; // Its bits lie in the two buffers.
    CHeapMem m_mask;
    CHeapMem m_color;
    std::optional<ASPoint> m_position;
};

} // namespace vantu
