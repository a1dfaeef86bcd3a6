// What it costs to bring a 1080p frame into Direct3D 9 textures. Each figure is that of the worst YUV layout.
#include "render/common/placement.h"
#include "support/bench.h"
#include "windows/render_d3d9/frame_textures.h"

#include <algorithm>
#include <cstring>

namespace vantu {
namespace {

constexpr VantuSize kFrame{1920, 1080};
// 100 by 100 is 10,000 of 2,073,600 pixels, about 0.5% of the frame. The odd corner falls inside a
// chroma pair where chroma is subsampled.
constexpr VantuRect kChanged{901, 501, 100, 100};
constexpr TraceOwner kOwner{nullptr, "Bench"};

struct Figures
{
    // Time to fill the locked textures over a memcpy of the same frame; 1 means as cheap as the
    // plain copy.
    double uploadVsMemcpy;
    double dirtyVsFull;
};

// The textures stay locked throughout: what a lock costs is the driver's affair, and Wine's costs ten copies.
std::optional<Figures> Measure(const CD3d9Device& device, RawBufferType type)
{
    const ColorSpace space = ColorSpaceOf(type);
    // Sized by layout, so the memcpy baseline moves as many bytes as the frame being uploaded
    // holds.
    const std::vector<uint8_t> frame(PictureView::ContiguousSize(space, kFrame.width, kFrame.height), 0x55);
    std::vector<uint8_t> copy(frame.size());
    // Only points into frame, which therefore has to outlive the fills below.
    const RawDesc raw{frame.data(), type, kFrame.width, kFrame.height, false, RectOf(kFrame)};

    CD3d9FrameTextures textures(device, kOwner);
    bool bCreated = false;
    if (!textures.Prepare(raw, false, bCreated))
        return std::nullopt;

    PictureView locked{space, {}, {}, kFrame.width, kFrame.height};
    const auto planes = textures.Textures();
    // Stops at the first null texture; a layout with fewer planes leaves the remaining entries of
    // locked null.
    for (size_t i = 0; i < planes.size() && planes[i]; ++i) {
        D3DLOCKED_RECT rect{};
        if (FAILED(planes[i]->LockRect(0, &rect, nullptr, D3DLOCK_DISCARD)))
            return std::nullopt;
        locked.planes[i] = static_cast<uint8_t*>(rect.pBits);
        // The driver chooses the pitch, which may exceed a row's bytes, so rows must be stepped by
        // it.
        locked.pitches[i] = rect.Pitch;
    }

    const CPictureCopier copier(nullptr, nullptr);
    // Only their time is taken here; the copier's tests check what they do.
    const bench::Work fillAll = [&] { (void)copier.BltDirtyRects(raw, {&raw.region, 1}, type, locked); };
    const bench::Work fillChanged = [&] { (void)copier.BltDirtyRects(raw, {&kChanged, 1}, type, locked); };
    const bench::Work copyAll = [&] {
        std::memcpy(copy.data(), frame.data(), frame.size());
        // Nothing else reads copy, so without this the compiler could drop the memcpy.
        bench::KeepAlive(copy[0]);
    };
    // Each ratio is the first work over the second, so fillAll is measured against memcpy and then
    // serves as the base for fillChanged.
    const Figures figures{bench::MedianRatio(fillAll, copyAll, bench::kDefaultRounds, bench::WallSeconds),
                          bench::MedianRatio(fillChanged, fillAll, bench::kDefaultRounds, bench::WallSeconds)};

    for (size_t i = 0; i < planes.size() && planes[i]; ++i)
        planes[i]->UnlockRect(0);
    return figures;
}

int Run(HWND hWnd)
{
    CD3d9Device device(D3d9Kind::kEx);
    // The order matters: the device is created from the Direct3D object, and its caps are read
    // from the device.
    if (!device.InitD3D9Object(kOwner("Run")) ||
        FAILED(device.SafeCreateDevice({hWnd, 0, {64, 64}, D3DFMT_X8R8G8B8, D3DPRESENT_INTERVAL_IMMEDIATE}).hr) ||
        FAILED(device.ReadCaps()))
        return 1;

    using enum RawBufferType;
    Figures worst{};
    for (const RawBufferType type : {kI420, kYUY2, kNV12, kI444}) {
        const auto figures = Measure(device, type);
        if (!figures)
            return 1;
        // The maxima are taken separately, so they may come from different layouts: {1.2, 0.02}
        // and {1.1, 0.03} give {1.2, 0.03}.
        worst = {std::max(worst.uploadVsMemcpy, figures->uploadVsMemcpy),
                 std::max(worst.dirtyVsFull, figures->dirtyVsFull)};
    }
    // Reached only when every layout was measured; one failure returns 1 with nothing reported.
    bench::Report("upload_vs_memcpy", worst.uploadVsMemcpy);
    bench::Report("dirty_vs_full", worst.dirtyVsFull);
    return 0;
}

} // namespace
} // namespace vantu

int main()
{
    // Without WS_VISIBLE the window stays hidden; it is there to give the device a window, of the
    // same 64 by 64 as its back buffer.
    return vantu::Run(CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr));
}
