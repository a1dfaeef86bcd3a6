#pragma once

#include "core/frames/sharing_frame.h"
#include "core/memory/aligned_mem.h"
#include "render/common/raw_desc.h"

#include <vector>

namespace vantu {

// The view's copy of the shared picture, of which a frame replaces only what it changed. Frames have been checked.
class CRawPicture
{
public:
    // pOwner is named in the traces.
    explicit CRawPicture(const void* pOwner);

    // Null when there is no picture.
    const RawDesc* Get() const { return m_raw.pData ? &m_raw : nullptr; }
    VantuSize Size() const { return {m_raw.region.width, m_raw.region.height}; }
    void Forget();

    // Makes the buffer suit the frame. After a failure there is no picture.
    [[nodiscard]] bool PrepareRawBuffer(const ASFrame& frame);
    // What of the frame must be copied and drawn; valid until the next call.
    std::span<const VantuRect> ChooseRegions(const ASFrame& frame);
    // Copies those regions; false after a fault.
    [[nodiscard]] bool FillRawBuffer(const ASFrame& frame);

private:
    const void* const m_pOwner;
    CHeapMem m_buffer;
    RawDesc m_raw;
    std::optional<uint32_t> m_lastId; // Of the frame that the buffer holds, if it holds one.
    std::vector<VantuRect> m_regions;
};

} // namespace vantu
