// The small drawing interface under the video wall, which GDI, Direct3D 9, 9Ex and 11 each implement. A context and its
// pictures take no locks and are used by one thread at a time. All places are in the window's client coordinates.
#pragma once

#include "render/common/orientation.h"
#include "vantu/video_frame.h"

namespace vantu {

// The layout of a picture's data. The numbers appear in traces.
enum class DrawPicFormat : uint32_t
{
    kNone,
    kBGRX,
    kBGR24,
    kBGR24VFlip,
    kBGRA, // Premultiplied, and the only one that is blended.
    kI420,
    kYV12,
    kYUY2,
    kUYVY,
    kNV12,
};

// kNone for the types that no context draws.
DrawPicFormat DrawPicFormatOf(VideoType videotype);

struct DrawPicDesc
{
    DrawPicFormat format;
    VantuSize size;      // Of the whole picture that UpdateData is given.
    VantuRect validRect; // The part that is shown; the caller has checked that it lies inside.
    bool bDynamic;       // The data changes often.

    bool operator==(const DrawPicDesc&) const = default;

    bool HasKnownFormat() const { return format > DrawPicFormat::kNone && format <= DrawPicFormat::kNV12; }
    // Only for a known format.
    RawDesc Raw(const uint8_t* pData = nullptr) const;
};

// Where the textures of a picture hold its valid rectangle: widened to whole chroma samples, which packed 4:2:2 has on
// every row. The render objects' GetEvenSize widens every subsampled type both ways.
EvenSize EvenAlignRect(const DrawPicDesc& desc);

struct DrawPicPlacement
{
    VantuRect source;      // Relative to the valid rectangle.
    VantuRect destination; // May be mirrored.
    Rotation rotation = Rotation::k0;
    Mirroring mirroring{}; // After the rotation.
    uint8_t alpha = UINT8_MAX;

    bool operator==(const DrawPicPlacement&) const = default;
};

// One picture in the back end's own memory. It must be released before its context.
class IDrawPicture : public IKvUnknown
{
public:
    static constexpr InterfaceId<IDrawPicture> kIid{"1175CA22-850C-4246-9F97-C18968D0D650"};

    [[nodiscard]] virtual KvResult UpdateData(const uint8_t* pData) = 0;
    // kFrameCubicUpscale or nothing, for the data that follows.
    [[nodiscard]] virtual KvResult UpdateDataExtraFlag(uint32_t ulFlags) = 0;
    [[nodiscard]] virtual KvResult UpdateVertex(const DrawPicPlacement& placement) = 0;
    // Between DrawBegin and DrawEnd.
    [[nodiscard]] virtual KvResult Draw() = 0;
};

// What DrawEnd gives when the device's state must be asked for before the next pass.
constexpr KvResult kCheckDevice = kNothingDone;

// One area of one window.
class IDrawContext : public IKvUnknown
{
public:
    static constexpr InterfaceId<IDrawContext> kIid{"C6272AA2-A36B-469D-BC10-5FB7CD0F1210"};

    [[nodiscard]] virtual KvResult Move(const VantuRect& area) = 0;
    [[nodiscard]] virtual KvResult CreateDrawPicture(const DrawPicDesc& desc, IDrawPicture** ppPicture) = 0;
    [[nodiscard]] virtual KvResult FillColor(const VantuRect& rect, const VantuColor& color) = 0;
    [[nodiscard]] virtual KvResult SetClipping(const VantuRect& rect) = 0;
    // Starts a pass on black.
    [[nodiscard]] virtual KvResult DrawBegin() = 0;
    // Shows the pass: kOk, kCheckDevice, or kFailed once the context is gone.
    [[nodiscard]] virtual KvResult DrawEnd() = 0;
};

enum class DrawContextType : uint32_t
{
    kDirect3D9,
    kDirect3D9Ex,
    kDirect3D11,
};

enum class DrawDeviceState : uint32_t
{
    kDrawable,
    kNotDrawable, // For now: on no monitor, occluded, or lost and not yet ready for a reset.
    kNeedsRecreate,
    kNeedsReset,
    kGone, // For good: only a new context helps.
};

// Offered by the Direct3D contexts. A failure makes the context gone, and shows only in DrawEnd and GetDeviceState.
class IDrawContextD3d : public IKvUnknown
{
public:
    static constexpr InterfaceId<IDrawContextD3d> kIid{"440F6364-A353-4792-99B2-B5660273D946"};

    virtual DrawContextType GetType() const = 0;
    virtual DrawDeviceState GetDeviceState() = 0;
    // All pictures must have been released.
    [[nodiscard]] virtual KvResult Recreate() = 0;
    // On plain Direct3D 9 the dynamic pictures must have been released, as before a Move to another size.
    [[nodiscard]] virtual KvResult Reset() = 0;
};

// A rectangle of the window, in a buffer whose top left corner is shown at origin.
constexpr VantuRect RelativeTo(VantuPoint origin, const VantuRect& rect)
{
    return {rect.x - origin.x, rect.y - origin.y, rect.width, rect.height};
}

} // namespace vantu
