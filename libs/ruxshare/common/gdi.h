// Owners of system handles, and conversions between the system's rectangles and ours.
#pragma once

#include "vantu/base.h"

#include <windows.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace vantu::rux {

template <auto Close>
struct Closer
{
    template <class Handle>
    void operator()(Handle handle) const
    {
        Close(handle);
    }
};

inline void CloseKernelHandle(HANDLE handle)
{
    CloseHandle(handle);
}

inline void CloseGdiObject(HGDIOBJ handle)
{
    DeleteObject(handle);
}

using KernelHandle = std::unique_ptr<void, Closer<CloseKernelHandle>>;

template <class Handle>
using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, Closer<CloseGdiObject>>;

using Region = GdiObject<HRGN>;

inline KernelHandle NewEvent(bool bManualReset = false)
{
    return KernelHandle(CreateEventW(nullptr, bManualReset, FALSE, nullptr));
}

constexpr VantuRect FromRECT(const RECT& rc)
{
    return {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
}

constexpr RECT ToRECT(const VantuRect& rc)
{
    return {rc.x, rc.y, rc.x + rc.width, rc.y + rc.height};
}

constexpr bool Contains(const VantuRect& rc, const VantuPoint& point)
{
    return point.x >= rc.x && point.y >= rc.y && point.x - rc.x < rc.width && point.y - rc.y < rc.height;
}

Region RegionOf(const VantuRect& rc);

// All monitors together.
VantuRect VirtualScreen();

// Describes 32-bit pixels, top row first.
BITMAPINFO TopDownBitmapInfo(const VantuSize& size);

class CScreenDC
{
public:
    CScreenDC() = default;
    CScreenDC(const CScreenDC&) = delete;
    CScreenDC& operator=(const CScreenDC&) = delete;
    ~CScreenDC() { ReleaseDC(nullptr, m_hDC); }

    operator HDC() const { return m_hDC; }

private:
    const HDC m_hDC = GetDC(nullptr);
};

// 32-bit pixels, top row first, with a device context that draws on them.
class CDib
{
public:
    CDib() = default;
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;
    ~CDib() { DeleteDC(m_hDC); }

    // A new size makes all pixels zero.
    [[nodiscard]] bool Resize(const VantuSize& size);

    HDC DC() const { return m_hDC; }
    uint8_t* Pixels() const { return m_pPixels; }
    const VantuSize& Size() const { return m_size; }
    int32_t Pitch() const { return m_size.width * int32_t{sizeof(RGBQUAD)}; }
    size_t Bytes() const { return static_cast<size_t>(Pitch()) * m_size.height; }

private:
    const HDC m_hDC = CreateCompatibleDC(nullptr);
    GdiObject<HBITMAP> m_hBitmap;
    uint8_t* m_pPixels = nullptr;
    VantuSize m_size{};
};

} // namespace vantu::rux
