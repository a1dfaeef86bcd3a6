/*
 * Makes pictures I420 and upright in two steps, DoConvert and then DoRotate, each passing its
 * input through when there is nothing to do. Each step writes to its own work buffer, so the
 * converted picture survives while it is being turned. Padding is added only to the right and
 * below, which leaves the content region where it was until the turn moves it.
 */
#include "video/frame_straightener.h"

#include "core/arithmetic.h"
#include "video/geometry.h"

namespace vantu {

std::optional<RegionPicture> CFrameStraightener::DoConvert(const RegionPicture& source)
{
    if (source.whole.space == ColorSpace::kI420)
        return source;

    // Padding now spares DoRotate a second copy: 1918x1078 is converted into a 1920x1088 picture.
    const auto padded = ReservePicture(Site(__func__), m_memPadded, ColorSpace::kI420, PaddedSize(source.whole));
    if (!padded)
        return std::nullopt;
    // Must precede the conversion, because with an odd size the fill overlaps the last column or
    // row of the content.
    FillMarginsBlack(*padded, SizeOf(source.whole));
    if (!m_process.ColorSpaceCvt(source.whole, Crop(*padded, WholeOf(SizeOf(source.whole))))) {
        Site(__func__).Error("CVideoProcess::ColorSpaceCvt_BGR24_2_I420 failed!");
        return std::nullopt;
    }
    return RegionPicture{*padded, source.region};
}

std::optional<RegionPicture> CFrameStraightener::DoRotate(const RegionPicture& source, uint32_t ulDegrees)
{
    if (ulDegrees == 0)
        return source;

    const auto upright =
        ReservePicture(Site(__func__), m_memRotated, ColorSpace::kI420, UprightSize(source, ulDegrees));
    if (!upright || !RotateInto(source, ulDegrees, *upright))
        return std::nullopt;
    return RegionPicture{*upright, UprightRegion(source, ulDegrees)};
}

VideoSize CFrameStraightener::UprightSize(const RegionPicture& source, uint32_t ulDegrees)
{
    return ulDegrees == 0 ? SizeOf(source.whole) : RotateSize(PaddedSize(source.whole), ulDegrees);
}

VideoRegion CFrameStraightener::UprightRegion(const RegionPicture& source, uint32_t ulDegrees)
{
    // Measured against the padded size, since that is what gets turned. A 100x50 picture is padded
    // to 112x64; turned by 90 degrees, its region becomes (14,0,50,100) in 64x112.
    return RotateRect(source.region, ulDegrees, PaddedSize(source.whole));
}

bool CFrameStraightener::RotateInto(const RegionPicture& source, uint32_t ulDegrees, const PictureView& dst)
{
    // DoRotate never gets here with 0 degrees; this serves owners that call RotateInto directly
    // and need a copy even then.
    if (ulDegrees == 0) {
        CVideoHelper::Copy_I420(source.whole, dst);
        return true;
    }

    const std::optional<PictureView> padded = Expand(source.whole);
    if (!padded)
        return false;
    if (m_process.Rotate_I420(ulDegrees, *padded, dst))
        return true;
    Site("DoRotate").Error("CVideoProcess::Rotate_I420 failed!");
    return false;
}

void CFrameStraightener::FreeBuffers()
{
    // Pictures returned earlier may lie in these buffers and must no longer be in use.
    m_memPadded.Free();
    m_memRotated.Free();
}

VideoSize CFrameStraightener::PaddedSize(const PictureView& picture)
{
    return {AlignUp(picture.ulWidth, kAlignment), AlignUp(picture.ulHeight, kAlignment)};
}

std::optional<PictureView> CFrameStraightener::Expand(const PictureView& picture)
{
    const VideoSize size = PaddedSize(picture);
    if (size == SizeOf(picture))
        return picture;

    const TraceSite site = Site("DoRotate");
    site.Info("expand width height to multiple of 16. (%u,%u) -> (%u,%u)", picture.ulWidth, picture.ulHeight,
              size.ulWidth, size.ulHeight);
    const auto padded = ReservePicture(site, m_memPadded, ColorSpace::kI420, size);
    if (padded)
        CVideoHelper::PaddedCopy_I420(picture, *padded, size.ulWidth - picture.ulWidth,
                                      size.ulHeight - picture.ulHeight);
    return padded;
}

} // namespace vantu
