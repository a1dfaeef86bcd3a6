#pragma once

#include "vantu/base.h"

namespace vantu {

// Shows small content at one of two steady sizes, so that it neither jumps about nor becomes unreadable while the
// sender changes its resolution.
class CVideoSharePresent
{
public:
    // Where the picture goes, relative to the area.
    VantuRect CalcPresent(const VantuSize& picture, const VantuSize& logical, const VantuSize& area);
    static VantuRect CalcFit(const VantuSize& picture, const VantuSize& area);

private:
    void ChooseSize(int32_t lMeasure, int32_t lReference);

    bool m_bBig = true;
    uint32_t m_ulSwitchMs = 0;
};

} // namespace vantu
