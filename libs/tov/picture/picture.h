#pragma once

#include "tov/tov.h"

#include <memory>
#include <optional>

namespace vantu::codec {

constexpr int kMaxDimension = 16384;
constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kNeutralChroma = 128;

enum PlaneIndex
{
    kY,
    kU,
    kV,
};

// A view of rows of bytes. The stride may be negative.
struct Plane
{
    uint8_t* data = nullptr;
    int stride = 0;
    int width = 0; // in bytes
    int height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    uint8_t* Row(int y) const { return data + static_cast<ptrdiff_t>(y) * stride; }
    Plane Crop(int x, int y, int cropWidth, int cropHeight) const
    {
        return {Row(y) + x, stride, cropWidth, cropHeight};
    }
};

// A view of pixels. Subsampled planes round their size down, so a picture one pixel wide has no chroma.
struct Picture
{
    tovFormat format = VIDEOFMT_I420;
    int width = 0;
    int height = 0;
    Plane planes[kTovMaxPlanes];

    const Plane& operator[](int index) const { return planes[index]; }
    bool SameSize(const Picture& other) const { return width == other.width && height == other.height; }
    Picture Crop(int x, int y, int cropWidth, int cropHeight) const;
};

// The valid region of a caller's picture; nothing if its format, size, pointers or strides make no sense.
std::optional<Picture> ViewOf(const tovPic* pPic);

// The planes one behind the other without gaps.
size_t PackedSize(tovFormat format, int width, int height);
Picture PackedView(uint8_t* pData, tovFormat format, int width, int height);

// Describes the picture to a caller, with all of it valid. The extension record stays attached.
void Describe(const Picture& picture, tovPic& pic);

// The extension record of a caller's picture, if it is large enough to be a T.
template <class T>
T* ExtensionOf(const tovPic& pic)
{
    return pic.UsrDataSize >= sizeof(T) ? static_cast<T*>(pic.UsrData) : nullptr;
}

// Copy as much as both have.
void CopyPlane(const Plane& source, const Plane& destination);
void CopyPicture(const Picture& source, const Picture& destination);

void FillPlane(const Plane& plane, uint8_t value);
void FillBlack(const Picture& i420);

// Fills the plane around the given inner rectangle by repeating that rectangle's edges.
void ExtendEdges(const Plane& plane, int x, int y, int width, int height);

// Memory for one plane or picture at a time. It only grows, so a steady stream allocates nothing. Asking again for the
// same shape finds the content as it was left; nothing is returned when memory runs out.
class CPictureBuffer
{
public:
    std::optional<Picture> GetPicture(tovFormat format, int width, int height);
    // The plane lies inside a margin of the given width, which may be read and written.
    std::optional<Plane> GetPlane(int width, int height, int margin = 0);

private:
    uint8_t* Reserve(size_t size);

    std::unique_ptr<uint8_t[]> m_pMemory;
    size_t m_uCapacity = 0;
};

// Fills the margin of a plane from CPictureBuffer::GetPlane by repeating its edges.
void FillMargin(const Plane& plane, int margin);

} // namespace vantu::codec
