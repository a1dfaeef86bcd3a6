#include "sharing/view/video_share_present.h"

#include "core/os/clock.h"

#include <algorithm>

namespace vantu {
namespace {

constexpr VantuSize kLargestSteady{1280, 720};
constexpr float kWideAspect = 16.0f / 9.0f;

// How long a size is kept before a clear change, and before a slight one, is followed.
constexpr uint32_t kShortHoldMs = 5000;
constexpr uint32_t kLongHoldMs = 10000;

float AspectOf(const VantuSize& size)
{
    return static_cast<float>(size.width) / static_cast<float>(size.height);
}

VantuSize WithHeight(int32_t lHeight, float fAspect)
{
    return {static_cast<int32_t>(static_cast<float>(lHeight) * fAspect), lHeight};
}

VantuSize WithWidth(int32_t lWidth, float fAspect)
{
    return {lWidth, static_cast<int32_t>(static_cast<float>(lWidth) / fAspect)};
}

bool Fits(const VantuSize& size, const VantuSize& area)
{
    return size.width <= area.width && size.height <= area.height;
}

VantuRect Centred(const VantuSize& size, const VantuSize& area)
{
    return {(area.width - size.width) / 2, (area.height - size.height) / 2, size.width, size.height};
}

} // namespace

VantuRect CVideoSharePresent::CalcPresent(const VantuSize& picture, const VantuSize& logical, const VantuSize& area)
{
    if (picture.width <= 0 || picture.height <= 0 || area.width <= 0 || area.height <= 0)
        return {};

    VantuSize target = picture;
    if (Fits(picture, kLargestSteady)) {
        const float fAspect = AspectOf(picture);
        const bool bByHeight = fAspect <= kWideAspect;
        const int32_t lReference =
            bByHeight ? std::min(logical.height, kLargestSteady.height) : std::min(logical.width, kLargestSteady.width);
        ChooseSize(bByHeight ? picture.height : picture.width, lReference);

        const int32_t lSide = m_bBig ? lReference : lReference / 2;
        target = bByHeight ? WithHeight(lSide, fAspect) : WithWidth(lSide, fAspect);
    }
    return Fits(target, area) ? Centred(target, area) : CalcFit(picture, area);
}

VantuRect CVideoSharePresent::CalcFit(const VantuSize& picture, const VantuSize& area)
{
    const float fAspect = AspectOf(picture);
    if (AspectOf(area) == fAspect)
        return Centred(area, area);
    return Centred(AspectOf(area) < fAspect ? WithWidth(area.width, fAspect) : WithHeight(area.height, fAspect), area);
}

void CVideoSharePresent::ChooseSize(int32_t lMeasure, int32_t lReference)
{
    const uint32_t ulNow = NowMs();
    const uint32_t ulHeld = ulNow - m_ulSwitchMs;
    const bool bAtLeastHalf = lMeasure >= lReference / 2;
    const bool bClearChange =
        m_bBig ? lMeasure < lReference * 3 / 8 : lMeasure >= lReference * 2 / 3 && ulHeld > kShortHoldMs;
    if (bClearChange || (bAtLeastHalf != m_bBig && ulHeld > kLongHoldMs)) {
        m_bBig = !m_bBig;
        m_ulSwitchMs = ulNow;
    }
}

} // namespace vantu
