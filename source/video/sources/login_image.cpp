#include "video/sources/login_image.h"

#include "core/byte_stream.h"
#include "core/os/system.h"
#include "video/frame_picture.h"
#include "video/video_helper.h"

namespace vantu {
namespace {

constexpr const char* kClass = "CHBLoginSource";
constexpr long kHeaderSize = 8;
constexpr uint32_t kBytesPerPixel = 4;

long FileSize(std::FILE* pFile)
{
    const long lSize = std::fseek(pFile, 0, SEEK_END) == 0 ? std::ftell(pFile) : 0;
    std::rewind(pFile);
    return lSize;
}

// The size that the header states, if the file holds that many pixels.
std::optional<VideoSize> ReadHeader(const TraceSite& site, std::FILE* pFile, const char* szPath)
{
    const long lFileSize = FileSize(pFile);
    uint8_t header[kHeaderSize];
    if (lFileSize > kHeaderSize && std::fread(header, sizeof(header), 1, pFile) == 1) {
        CByteStream<const uint8_t> stream(header);
        const auto lWidth = int32_t(stream.ReadUInt32());
        const auto lHeight = int32_t(stream.ReadUInt32());
        if (lWidth < 1 || lHeight < 1) {
            site.Error("invalid image file size! %s lWidth = %d,lHeight = %d.", szPath, lWidth, lHeight);
            return std::nullopt;
        }
        if (int64_t{lWidth} * lHeight <= (lFileSize - kHeaderSize) / kBytesPerPixel)
            return VideoSize{uint32_t(lWidth), uint32_t(lHeight)};
    }
    site.Error("invalid image file! %s", szPath);
    return std::nullopt;
}

bool Reserve(const TraceSite& site, ColorSpace space, VideoSize size, LoginImage& image)
{
    const std::optional<PictureView> picture = ReservePicture(site, image.pixels, space, size);
    image.picture = picture.value_or(PictureView{});
    return picture.has_value();
}

bool IsTransparentRow(const PictureView& bgra, uint32_t y)
{
    const uint8_t* pRow = bgra.Row(0, y);
    uint8_t alpha = 0;
    for (size_t x = 0; x < bgra.ulWidth; ++x)
        alpha |= pRow[x * kBytesPerPixel + 3];
    return alpha == 0;
}

} // namespace

bool LoadBGRAImage(const void* pOwner, const std::string& strPath, LoginImage& image)
{
    const TraceSite site{pOwner, kClass, __func__};
    const FilePtr pFile = OpenStdioFile(strPath, "rb");
    if (!pFile) {
        site.Error("file open failed! %s", strPath.c_str());
        return false;
    }
    const std::optional<VideoSize> size = ReadHeader(site, pFile.get(), strPath.c_str());
    return size && Reserve(site, ColorSpace::kBGRA, *size, image) &&
           std::fread(image.pixels.Data(), image.pixels.Length(), 1, pFile.get()) == 1;
}

bool LoadBGImage(const void* pOwner, const std::string& strPath, LoginImage& image)
{
    const TraceSite site{pOwner, kClass, __func__};
    LoginImage bgra;
    if (!LoadBGRAImage(pOwner, strPath, bgra)) {
        site.Error("LoadBGRAImage() failed! file:%s", strPath.c_str());
        return false;
    }
    if (!Reserve(site, ColorSpace::kBGR24, SizeOf(bgra.picture), image))
        return false;
    CVideoHelper::BGRA_2_BGR24(bgra.picture, image.picture);
    return true;
}

bool LoadOverlayImage(const void* pOwner, const std::string& strPath, LoginImage& image)
{
    LoginImage whole;
    if (!LoadBGRAImage(pOwner, strPath, whole))
        return false;

    uint32_t ulTop = 0;
    uint32_t ulBottom = whole.picture.ulHeight;
    while (ulTop + 1 < ulBottom && IsTransparentRow(whole.picture, ulTop))
        ++ulTop;
    while (ulTop + 1 < ulBottom && IsTransparentRow(whole.picture, ulBottom - 1))
        --ulBottom;

    const PictureView band = whole.picture.Crop(0, ulTop, whole.picture.ulWidth, ulBottom - ulTop);
    if (!Reserve({pOwner, kClass, "LoadBGRAImage"}, ColorSpace::kBGRA, SizeOf(band), image))
        return false;
    CVideoHelper::CopyRect32(band, image.picture);
    image.ulTop = ulTop;
    image.ulFullHeight = whole.picture.ulHeight;
    return true;
}

} // namespace vantu
