#include "sharing/view/raw_picture.h"

#include "core/arithmetic.h"
#include "render/common/picture_copier.h"

#include <algorithm>
#include <bit>

namespace vantu {
namespace {

constexpr size_t kUsualRegionCount = 20;

RawDesc Describe(const ASFrame& frame)
{
    const ASType astype = frame.format.astype;
    return {.pData = frame.data.data(),
            .type = astype == atI420   ? RawBufferType::kI420
                    : astype == atI444 ? RawBufferType::kI444
                                       : RawBufferType::kX8R8G8B8,
            .ulWidth = frame.format.ulWidth,
            .ulHeight = frame.format.ulHeight,
            .bBottomUp = astype == atBGR32VFlip,
            .region = std::bit_cast<VantuRect>(frame.rgnValid)};
}

const char* CopyName(RawBufferType type)
{
    switch (type) {
    case RawBufferType::kI420: return "Blt_To_YUV420Planar (to I420)";
    case RawBufferType::kI444: return "CRenderObjectHelper::YUV444Planar_2_YUV444Planar_Safe";
    default: return "Blt_To_BGR_X8R8G8B8";
    }
}

} // namespace

CRawPicture::CRawPicture(const void* pOwner) : m_pOwner(pOwner)
{
    m_regions.reserve(kUsualRegionCount);
}

void CRawPicture::Forget()
{
    m_raw = {};
    m_lastId.reset();
    m_buffer.Free();
}

bool CRawPicture::PrepareRawBuffer(const ASFrame& frame)
{
    const RawDesc source = Describe(frame);
    const auto [placement, size] = GetEvenSize(source.region, source.type);
    if (Get() && source.type == m_raw.type && source.bBottomUp == m_raw.bBottomUp && placement == m_raw.region)
        return true;

    const TraceSite site{m_pOwner, "CASView", "PrepareRawBuffer"};
    const RawDesc wanted{
        nullptr,          source.type, static_cast<uint32_t>(size.width), static_cast<uint32_t>(size.height),
        source.bBottomUp, placement};
    const VantuRect& old = m_raw.region;
    site.Info("RawBuffer need be changed! (%u,%u,%u;%d,%d,%d,%d)->(%u,%u,%u;%d,%d,%d,%d).",
              static_cast<uint32_t>(m_raw.type), m_raw.ulWidth, m_raw.ulHeight, old.x, old.y, old.width, old.height,
              static_cast<uint32_t>(wanted.type), wanted.ulWidth, wanted.ulHeight, placement.x, placement.y,
              placement.width, placement.height);

    // No larger than the frame, whose length has 32 bits.
    const uint32_t ulBytes = LowWord(PictureSize(ASFormat{frame.format.astype, wanted.ulWidth, wanted.ulHeight}));
    if (!m_buffer.Reallocate(ulBytes)) {
        site.Error("out of memory! wantsize = %u.", ulBytes);
        Forget();
        return false;
    }
    m_raw = wanted;
    m_raw.pData = m_buffer.Data();
    m_lastId.reset();
    return true;
}

std::span<const VantuRect> CRawPicture::ChooseRegions(const ASFrame& frame)
{
    m_regions.clear();
    const uint32_t ulPreviousId = frame.changed.empty() ? frame.ulId : frame.ulId - 1;
    if (ulPreviousId != m_lastId) {
        m_regions.push_back(m_raw.WholeRegion());
        return m_regions;
    }

    const uint32_t ulWidth = frame.rgnValid.ulWidth;
    const uint32_t ulHeight = frame.rgnValid.ulHeight;
    for (const ASRgn& rgn : frame.changed) {
        if (!IsEmpty(rgn) && rgn.ulX < ulWidth && rgn.ulY < ulHeight) {
            m_regions.push_back(
                std::bit_cast<VantuRect>(ASRgn{rgn.ulX, rgn.ulY, std::min(rgn.ulWidth, ulWidth - rgn.ulX),
                                               std::min(rgn.ulHeight, ulHeight - rgn.ulY)}));
        }
    }
    return m_regions;
}

bool CRawPicture::FillRawBuffer(const ASFrame& frame)
{
    if (!CPictureCopier(nullptr, m_pOwner).BltDirtyRects(Describe(frame), m_regions, m_raw.type, m_raw.View())) {
        TraceSite{m_pOwner, "CASView", "FillRawBuffer"}.Error("%s occur an exception!", CopyName(m_raw.type));
        return false;
    }
    m_lastId = frame.ulId;
    return true;
}

} // namespace vantu
