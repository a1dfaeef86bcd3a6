#include "render/common/csc_helper.h"

#include <cstdio>

namespace vantu {
namespace {

const char* NamePart(ColorSpace space)
{
    switch (space) {
    case ColorSpace::kI444: return "i444";
    case ColorSpace::kI420: return "i420";
    case ColorSpace::kYUYV: return "yuyv";
    case ColorSpace::kUYVY: return "uyvy";
    case ColorSpace::kNV12: return "nv12";
    case ColorSpace::kBGRA: return "bgr_x8r8g8b8";
    case ColorSpace::kBGR24: return "bgr_r8g8b8";
    case ColorSpace::kBGR555: return "bgr_x1r5g5b5";
    case ColorSpace::kBGR565: return "bgr_r5g6b5";
    default: return ColorSpaceName(space);
    }
}

} // namespace

void CCscHelper::Convert(const PictureView& src, const PictureView& dst)
{
    if (!m_process.ColorSpaceCvt(src, dst)) {
        m_owner(NameOf(src.space, dst.space).szText)
            .Error(" CVideoProcess::%s failed!", CVideoProcess::ColorSpaceCvtName(src.space, dst.space).szText);
    }
}

OperationName CCscHelper::NameOf(ColorSpace from, ColorSpace to)
{
    OperationName name;
    std::snprintf(name.szText, sizeof(name.szText), "%s_to_%s", NamePart(from), NamePart(to));
    return name;
}

} // namespace vantu
