#include "sharing/capturer/captured_data_sink.h"

#include "core/arithmetic.h"

#include <algorithm>
#include <cstring>

namespace vantu {
namespace {

constexpr uint32_t kCursorIdLimit = 0xFFFF0000;
constexpr uint32_t kArgbBits = 32;
constexpr size_t kArgbBytes = 4;
constexpr size_t kAlphaByte = 3;

bool HasNegative(const rux_rect& rc)
{
    return rc.x < 0 || rc.y < 0 || rc.width < 0 || rc.height < 0;
}

ASRgn ToRegion(const rux_rect& rc)
{
    return {static_cast<uint32_t>(rc.x), static_cast<uint32_t>(rc.y), static_cast<uint32_t>(rc.width),
            static_cast<uint32_t>(rc.height)};
}

ASRgn ToRegion(const rux_edges& edges)
{
    const ASRgn corner = ToRegion(rux_rect{edges.left, edges.top, edges.right, edges.bottom});
    return {corner.ulX, corner.ulY, corner.ulWidth - corner.ulX, corner.ulHeight - corner.ulY};
}

bool CheckGeometry(const TraceSite& site, const rux_image_info& info)
{
    const rux_rect valid = info.valid_rect;
    const rux_rect logical = info.rect;
    if (!info.changed && info.rect_num > 0)
        site.Error("NULL == img_info.rect && img_info.rect_num = %d!", info.rect_num);
    else if (HasNegative(valid))
        site.Error("invalid valid_rect. img_info.valid_rect.x = %d,img_info.valid_rect.y = %d,"
                   "img_info.valid_rect.width = %d,img_info.valid_rect.height = %d.",
                   valid.x, valid.y, valid.width, valid.height);
    else if (!LiesInside(ToRegion(valid), info.width, info.height))
        site.Error("invalid width height or valid_rect. img_info.width = %d,img_info.height = %d,"
                   "img_info.valid_rect = (%d,%d)(%d,%d).",
                   info.width, info.height, valid.x, valid.y, valid.width, valid.height);
    else if (logical.width < 0 || logical.height < 0)
        site.Error("invalid valid_rect. (%d,%d,%d,%d)", logical.x, logical.y, logical.width, logical.height);
    else
        return true;
    return false;
}

std::optional<ASFormat> ReadFormat(const TraceSite& site, const rux_image_info& info)
{
    if (info.color_format != pf_argb32 && info.color_format != pf_i420) {
        site.Error("unknown img_info.color_format %d.", info.color_format);
        return std::nullopt;
    }
    if (info.color_format == pf_argb32 && info.bits_per_pixel != kArgbBits) {
        site.Error("pf_argb32 img_info.bits_per_pixel = %d!", info.bits_per_pixel);
        return std::nullopt;
    }
    if (info.width % 2 || info.height % 2)
        site.Warning("expect width height are multiples of 2. img_info.width = %d,img_info.height = %d.", info.width,
                     info.height);
    return ASFormat{info.color_format == pf_i420 ? atI420 : atBGR32, info.width, info.height};
}

// Edges count: a rectangle that only touches the valid area is kept, as an empty region.
std::optional<ASRgn> ClipChanged(const TraceSite& site, const rux_image_info& info, uint32_t ulIndex)
{
    const rux_rect valid = info.valid_rect;
    const rux_rect rc = info.changed[ulIndex];
    const auto traceMisfit = [&](TraceLevel level, const char* szKind) {
        TraceObj(level, site.pObject,
                 "CASCapturer::on_image_data()RECT %d incorrect%s wh(%d,%d) valid(%d,%d:%d,%d) changed(%d,%d:%d,%d).",
                 ulIndex, szKind, info.width, info.height, valid.x, valid.y, valid.width, valid.height, rc.x, rc.y,
                 rc.width, rc.height);
    };

    if (HasNegative(rc)) {
        TraceObj(kTraceError, site.pObject, "CASCapturer::on_image_data()RECT %d incorrect! (%d,%d:%d,%d).", ulIndex,
                 rc.x, rc.y, rc.width, rc.height);
        return std::nullopt;
    }
    if (rc.x > valid.width || rc.y > valid.height) {
        traceMisfit(kTraceError, "(not intersect)!");
        return std::nullopt;
    }
    const rux_rect clipped{rc.x, rc.y, std::min(rc.width, valid.width - rc.x),
                           std::min(rc.height, valid.height - rc.y)};
    if (clipped != rc)
        traceMisfit(kTraceWarning, "(half intersect).");
    return ToRegion(clipped);
}

uint64_t MaskRowBytes(int32_t lWidth)
{
    return AlignUp<uint64_t>(lWidth, kArgbBits) / 8;
}

// Older cursors are 32 bits deep without using their alpha; their mask says what is transparent.
void DeriveAlphaFromMask(const ASCursorInfo& shape, uint8_t* pColor)
{
    const auto pixelCount = static_cast<size_t>(
        std::min<uint64_t>(uint64_t{1} * shape.nWidth * shape.nHeight, shape.ulXorBitsLen / kArgbBytes));
    for (size_t i = 0; i < pixelCount; ++i) {
        if (pColor[i * kArgbBytes + kAlphaByte] != 0)
            return;
    }
    for (size_t i = 0; i < pixelCount; ++i, pColor += kArgbBytes) {
        const uint8_t* const pMaskRow = shape.pAndBits + i / shape.nWidth * MaskRowBytes(shape.nWidth);
        if (GetMaskBit(static_cast<int32_t>(i % shape.nWidth), pMaskRow))
            std::memset(pColor, 0, kArgbBytes);
        else
            pColor[kAlphaByte] = UINT8_MAX;
    }
}

bool CopyBits(const TraceSite& site, CHeapMem& buffer, std::span<const uint8_t> bits)
{
    const auto ulLength = static_cast<uint32_t>(bits.size());
    if (ulLength > 0 && !buffer.Reallocate(ulLength)) {
        site.Error("out of memory! wantsize = %u.", ulLength);
        return false;
    }
    std::ranges::copy(bits, buffer.Data());
    return true;
}

bool RefuseShortRecord(const TraceSite& site, std::span<const uint8_t> record)
{
    site.Error("the record is shorter than its content! len = %u.", static_cast<uint32_t>(record.size()));
    return false;
}

} // namespace

ruxret CCapturedDataSink::on_image_data(const void* pData, uint32_t ulLen, const rux_image_info* pInfo,
                                        uint32_t ulTimestamp)
{
    const TraceSite site = Site("on_image_data");
    if (!pData || ulLen == 0 || !pInfo) {
        site.Error("NULL == data || 0 == len!");
        return rux_ok;
    }
    const std::optional<ASFormat> format = CheckGeometry(site, *pInfo) ? ReadFormat(site, *pInfo) : std::nullopt;
    const std::optional<std::span<const ASRgn>> changed = format ? CollectRegions(site, *pInfo) : std::nullopt;
    if (!changed)
        return rux_ok;

    const ASRgn rgnValid = ToRegion(rux_rect(pInfo->valid_rect));
    const ASRgn rgnLogical = ToRegion(rux_rect(pInfo->rect));
    site.Info("fmt(%u,%u,%u),rgnValid(%u,%u,%u,%u),ulChangedRgnNum(%u)", format->astype, format->ulWidth,
              format->ulHeight, rgnValid.ulX, rgnValid.ulY, rgnValid.ulWidth, rgnValid.ulHeight,
              static_cast<uint32_t>(changed->size()));
    if (!changed->empty())
        ++m_ulFrameId;
    m_output.DoDeliverASData({m_ulFrameId,
                              {static_cast<const uint8_t*>(pData), ulLen},
                              *format,
                              rgnValid,
                              *changed,
                              {rgnLogical.ulWidth, rgnLogical.ulHeight},
                              ulTimestamp});
    return rux_ok;
}

std::optional<std::span<const ASRgn>> CCapturedDataSink::CollectRegions(const TraceSite& site,
                                                                        const rux_image_info& info)
{
    const uint32_t ulCount = info.rect_num;
    if (ulCount > UINT32_MAX / sizeof(ASRgn) || (ulCount > 0 && !m_regions.Reallocate(ulCount * sizeof(ASRgn)))) {
        site.Error("out of memory! wantrectnum = %d.", ulCount);
        return std::nullopt;
    }

    auto* const pRegions = reinterpret_cast<ASRgn*>(m_regions.Data());
    size_t kept = 0;
    for (uint32_t i = 0; i < ulCount; ++i) {
        if (const std::optional<ASRgn> region = ClipChanged(site, info, i))
            pRegions[kept++] = *region;
    }
    return std::span<const ASRgn>(kept > 0 ? pRegions : nullptr, kept);
}

ruxret CCapturedDataSink::on_cursor_data(const rux_common* pData, uint32_t ulLen, uint32_t ulTimestamp)
{
    const TraceSite site = Site("on_cursor_data");
    if (!pData || ulLen <= sizeof(rux_common)) {
        site.Error("NULL == data || sizeof(rux_common) == len!");
        return rux_ok;
    }

    const std::span record(reinterpret_cast<const uint8_t*>(pData), ulLen);
    bool bTaken = false;
    switch (pData->data_type) {
    case rux_data_cursor_position: bTaken = TakePosition(site, record); break;
    case rux_data_cursor_shape: bTaken = TakeShape(site, record); break;
    default: site.Error("unsupported data_type %d!", pData->data_type); break;
    }

    if (bTaken && m_shape && m_position) {
        const ASSize size{static_cast<uint32_t>(m_shape->nWidth), static_cast<uint32_t>(m_shape->nHeight)};
        m_output.DoDeliverCursorData({m_ulCursorId, *m_shape, size, *m_position, ulTimestamp});
    }
    return rux_ok;
}

bool CCapturedDataSink::TakePosition(const TraceSite& site, std::span<const uint8_t> record)
{
    rux_cursor_position position;
    if (record.size() < sizeof(position))
        return RefuseShortRecord(site, record);
    std::memcpy(&position, record.data(), sizeof(position));
    m_position = ASPoint{position.position.x, position.position.y};
    return true;
}

bool CCapturedDataSink::TakeShape(const TraceSite& site, std::span<const uint8_t> record)
{
    constexpr size_t kSpareBytes = 1;
    rux_cursor_shape head;
    if (record.size() < sizeof(head))
        return RefuseShortRecord(site, record);
    std::memcpy(&head, record.data(), sizeof(head));

    const uint64_t ullMaskBytes = MaskRowBytes(head.width) * head.height;
    if (head.width < 0 || head.height < 0 || head.common.size > record.size() ||
        head.common.size < sizeof(head) + ullMaskBytes + kSpareBytes)
        return RefuseShortRecord(site, record);

    const std::span bits = record.subspan(sizeof(head), head.common.size - sizeof(head) - kSpareBytes);
    const std::span mask = bits.first(static_cast<size_t>(ullMaskBytes));
    const std::span color = bits.subspan(mask.size());
    m_shape.reset();
    if (!CopyBits(site, m_mask, mask) || !CopyBits(site, m_color, color))
        return false;

    m_shape = ASCursorInfo{head.hot_spot.x,
                           head.hot_spot.y,
                           head.width,
                           head.height,
                           head.width_bytes,
                           head.planes,
                           head.bits_per_pixel,
                           m_mask.Data(),
                           static_cast<uint32_t>(mask.size()),
                           m_color.Data(),
                           static_cast<uint32_t>(color.size())};
    if (head.bits_per_pixel == kArgbBits)
        DeriveAlphaFromMask(*m_shape, m_color.Data());
    m_ulCursorId = (m_ulCursorId + 1) % kCursorIdLimit;
    return true;
}

ruxret CCapturedDataSink::on_device_info(const rux_device_info* pInfo)
{
    if (!pInfo || pInfo->common.data_type != rux_data_device_info) {
        Site("on_device_info").Error("unknown data_type! data_type = %d", pInfo ? pInfo->common.data_type : 0);
    } else if (IASCapturerObserver_RealTime* const pObserver = m_pObserver) {
        const ASRgn rgnArea = ToRegion(pInfo->shared_area);
        const ASRgn rgnMonitor = ToRegion(pInfo->monitor);
        // The observer's answer is not looked at.
        (void)pObserver->OnDeviceInfo(pInfo->shared_area.left, pInfo->shared_area.top, rgnArea.ulWidth,
                                      rgnArea.ulHeight, &rgnMonitor);
    }
    return rux_ok;
}

ruxret CCapturedDataSink::on_size_changed(uint32_t ulWidth, uint32_t ulHeight)
{
    if (IASCapturerObserver_RealTime* const pObserver = m_pObserver)
        (void)pObserver->OnCapturedDataEvent(ulWidth, ulHeight); // the observer's answer is not looked at
    return rux_ok;
}

} // namespace vantu
