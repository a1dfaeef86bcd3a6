#include "render/common/gdi_surface.h"

#include "render/common/window_geometry.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace vantu {
namespace {

constexpr std::wstring_view kLabelText = L"GDI";
constexpr int32_t kLabelHeight = 20;
constexpr COLORREF kLabelColor = RGB(0, 0, 255);
constexpr COLORREF kLabelBackground = RGB(0, 0, 0);
constexpr LANGID kJapanese = 0x0411;
constexpr int kFontHeight = 18;
constexpr int kJapaneseFontHeight = 17;

HFONT CreateLabelFont()
{
    const bool bJapanese = GetSystemDefaultLangID() == kJapanese;
    return CreateFontW(bJapanese ? kJapaneseFontHeight : kFontHeight, 0, 0, 0, FW_HEAVY, FALSE, FALSE, FALSE,
                       bJapanese ? SHIFTJIS_CHARSET : ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Tahoma");
}

} // namespace

CMemoryDc::CMemoryDc() : m_hDc(CreateCompatibleDC(nullptr))
{
    if (m_hDc)
        SetStretchBltMode(m_hDc, COLORONCOLOR);
}

CMemoryDc::~CMemoryDc()
{
    Select(nullptr);
    if (m_hDc)
        DeleteDC(m_hDc);
}

void CMemoryDc::Select(HBITMAP hBitmap)
{
    if (m_hStockBitmap)
        SelectObject(m_hDc, m_hStockBitmap);
    m_hStockBitmap = hBitmap ? SelectObject(m_hDc, hBitmap) : nullptr;
}

bool CGdiSurface::Create(VantuSize size, RowOrder order)
{
    Free();
    if (!m_dc.Get())
        return false;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.width;
    info.bmiHeader.biHeight = order == RowOrder::kTopDown ? -size.height : size.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = kAlphaBitsPerPixel;
    info.bmiHeader.biCompression = BI_RGB;
    m_hBitmap = CreateDIBSection(m_dc.Get(), &info, DIB_RGB_COLORS, &m_pBits, nullptr, 0);
    if (!m_hBitmap)
        return false;

    m_dc.Select(m_hBitmap);
    m_size = size;
    m_order = order;
    return true;
}

void CGdiSurface::Free()
{
    if (const HBITMAP hBitmap = Detach())
        DeleteObject(hBitmap);
}

HBITMAP CGdiSurface::Detach()
{
    m_dc.Select(nullptr);
    m_pBits = nullptr;
    m_size = {};
    return std::exchange(m_hBitmap, nullptr);
}

PictureView CGdiSurface::Pixels() const
{
    GdiFlush();
    const PictureView view = PictureView::Contiguous(ColorSpace::kBGRA, m_pBits, m_size.width, m_size.height);
    return m_order == RowOrder::kTopDown ? view : view.Flipped();
}

void FillSolid(HDC hDc, const VantuRect& rect, COLORREF color)
{
    const RECT edges = VantuRect_2_RECT(rect);
    const COLORREF previous = SetBkColor(hDc, color);
    ExtTextOutW(hDc, 0, 0, ETO_OPAQUE, &edges, nullptr, 0, nullptr);
    SetBkColor(hDc, previous);
}

HDC GetDcForCopying(HWND hWnd)
{
    const auto ulStyle = static_cast<uint32_t>(GetWindowLongPtrW(hWnd, GWL_STYLE));
    DWORD dwFlags = DCX_NORESETATTRS;
    if (ulStyle & WS_CLIPSIBLINGS)
        dwFlags |= DCX_CLIPSIBLINGS;
    if (ulStyle & WS_CLIPCHILDREN)
        dwFlags |= DCX_CLIPCHILDREN;
    if (GetClassLongPtrW(hWnd, GCL_STYLE) & CS_PARENTDC)
        dwFlags |= DCX_PARENTCLIP;
    return GetDCEx(hWnd, nullptr, dwFlags);
}

void CopyOrStretch(HDC hTarget, const VantuRect& target, HDC hSource, const VantuRect& source)
{
    if (target.width == source.width && target.height == source.height) {
        BitBlt(hTarget, target.x, target.y, target.width, target.height, hSource, source.x, source.y, SRCCOPY);
    } else {
        StretchBlt(hTarget, target.x, target.y, target.width, target.height, hSource, source.x, source.y, source.width,
                   source.height, SRCCOPY);
    }
}

void BlendOver(HDC hTarget, const VantuRect& target, HDC hSource, const VantuRect& source, uint8_t alpha)
{
    GdiAlphaBlend(hTarget, target.x, target.y, target.width, target.height, hSource, source.x, source.y, source.width,
                  source.height, BLENDFUNCTION{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA});
}

void CGdiLabel::Draw(HDC hTarget, VantuPoint position, int32_t lMaxWidth)
{
    if (m_surface.IsEmpty() || lMaxWidth != m_lMaxWidth)
        Make(lMaxWidth);
    const VantuSize size = m_surface.Size();
    BitBlt(hTarget, position.x, position.y, size.width, size.height, m_surface.Dc(), 0, 0, SRCCOPY);
}

void CGdiLabel::Make(int32_t lMaxWidth)
{
    m_lMaxWidth = lMaxWidth;
    const HDC hDc = m_surface.Dc();
    const HFONT hFont = CreateLabelFont();
    const HGDIOBJ hStockFont = SelectObject(hDc, hFont);

    SIZE extent{};
    GetTextExtentPoint32W(hDc, kLabelText.data(), int(kLabelText.size()), &extent);
    const VantuRect box{0, 0, std::min<int32_t>(extent.cx, lMaxWidth), kLabelHeight};
    if (m_surface.Create({box.width, box.height})) {
        RECT edges = VantuRect_2_RECT(box);
        FillSolid(hDc, box, kLabelBackground);
        SetTextColor(hDc, kLabelColor);
        SetBkMode(hDc, TRANSPARENT);
        DrawTextW(hDc, kLabelText.data(), int(kLabelText.size()), &edges,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }

    SelectObject(hDc, hStockFont);
    DeleteObject(hFont);
}

} // namespace vantu
