/*
 * Passes pictures from a pushing thread to the capture thread, keeping just the newest.
 * CSharingData checks the format, has the host fill a fresh buffer and pushes it; Look then hands
 * it out. A format must be accepted before set_data works.
 */
#include "ruxshare/capture/pushed_source.h"

#include "core/rect.h"

namespace vantu::rux {
namespace {

bool IsUsableSide(uint32_t ulPixels)
{
    constexpr uint32_t kMaxSide = 16384;
    return ulPixels > 0 && ulPixels <= kMaxSide && ulPixels % 2 == 0;
}

} // namespace

void CPushedSource::Push(PicturePtr pPicture)
{
    const CAutoLock lock(m_cs);
    // The swap leaves the previous picture in the parameter, which is destroyed after the lock, so
    // its memory is not freed under it.
    m_pNewest.swap(pPicture);
}

void CPushedSource::Close()
{
    const CAutoLock lock(m_cs);
    m_bClosed = true;
}

Grab CPushedSource::Look()
{
    const CAutoLock lock(m_cs);
    // This reference keeps the returned view's pixels alive until the next look, even if a newer
    // picture is pushed meanwhile.
    m_pLookedAt = m_pNewest;
    return {.picture = m_pLookedAt ? m_pLookedAt->View() : Picture{}, .bGone = m_bClosed};
}

ruxret CSharingData::set_data_format(const rux_data_format* pFormat)
{
    if (!pFormat || pFormat->format != pf_i420 || pFormat->stride != pFormat->width || !IsUsableSide(pFormat->width) ||
        !IsUsableSide(pFormat->height))
        return rux_error;

    const VantuSize size{static_cast<int32_t>(pFormat->width), static_cast<int32_t>(pFormat->height)};
    const VantuRect rcValid = pFormat->valid_rect;
    if (IntersectRectXYWH(rcValid, {0, 0, size.width, size.height}) != rcValid)
        return rux_error;

    m_format = PictureFormat{pf_i420, size, rcValid};
    return rux_ok;
}

ruxret CSharingData::set_data(rux_fill_proc pfnFill, void* pContext)
{
    if (!m_format || !pfnFill)
        return rux_error;

    auto pPicture = std::make_shared<PictureBuffer>(*m_format);
    // The size fits an int32_t because IsUsableSide stops at 16384: the largest picture has
    // 402653184 bytes.
    if (!pPicture->pData || !pfnFill(pPicture->pData.get(), static_cast<int32_t>(m_format->Bytes()), pContext))
        return rux_error;
    m_pSource->Push(std::move(pPicture));
    return rux_ok;
}

} // namespace vantu::rux
