/*
 * Turns a Scene into premultiplied 32-bit pixels in a DIB, and a DIB into a PNG file.
 * CPainter::Paint keeps the finished strokes in one DIB; when the scene has a draft, it copies
 * them into a second one and draws the draft there. Each drawing pass builds a short-lived CCanvas
 * over the DIB's memory, which hands strokes to DrawStroke, and that picks a helper by tool. GDI+
 * has to be running for this, so Paint gives up when the constructor got no token. The pointer
 * that Paint returns is to a member, whose pixels the next call may overwrite.
 */
#include "ruxshare/annotation/painter.h"

#include "core/os/windows/text.h"
#include "ruxshare/ruxshare.h"

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace vantu::rux {
namespace {

namespace gp = Gdiplus;

constexpr CLSID kPngEncoder{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr float kPointerRadius = 7;
constexpr float kShortestArrowHead = 10;

gp::PointF ToPointF(const VantuPoint& point)
{
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

// The choice that one of a line style's codes names; an unknown code gives the first.
template <class T, size_t N>
T Choose(const T (&choices)[N], uint16_t usStyle, rux_line_style_shift shift)
{
    // Codes count from 1. Code 0 wraps round to 0xFFFFFFFF here, which fails the test against N
    // just as a code that is too high does, so both end at choices[0].
    const uint32_t ulIndex = ((usStyle >> shift) & rux_line_code_mask) - 1;
    return choices[ulIndex < N ? ulIndex : 0];
}

void StylePen(gp::Pen& pen, uint16_t usStyle)
{
    constexpr gp::DashStyle kDashes[] = {gp::DashStyleSolid,   gp::DashStyleDash,       gp::DashStyleDot,
                                         gp::DashStyleDashDot, gp::DashStyleDashDotDot, gp::DashStyleCustom};
    constexpr gp::LineJoin kJoins[] = {gp::LineJoinRound, gp::LineJoinBevel, gp::LineJoinMiter};
    constexpr gp::LineCap kCaps[] = {gp::LineCapRound, gp::LineCapSquare, gp::LineCapFlat};
    // In multiples of the pen's width: a pen 2 wide draws dashes of 16 with gaps of 6.
    constexpr float kLongDash[] = {8, 3};

    const gp::LineCap cap = Choose(kCaps, usStyle, rux_cap_shift);
    pen.SetLineCap(cap, cap, gp::DashCapFlat);
    pen.SetLineJoin(Choose(kJoins, usStyle, rux_join_shift));
    if (const gp::DashStyle dash = Choose(kDashes, usStyle, rux_dash_shift); dash == gp::DashStyleCustom)
        pen.SetDashPattern(kLongDash, std::size(kLongDash));
    else
        pen.SetDashStyle(dash);
}

void DrawDot(gp::Graphics& graphics, const gp::PointF& centre, float fRadius, uint32_t ulColour)
{
    const gp::SolidBrush brush{gp::Color(ulColour)};
    graphics.FillEllipse(&brush, centre.X - fRadius, centre.Y - fRadius, 2 * fRadius, 2 * fRadius);
}

void DrawPath(gp::Graphics& graphics, const gp::Pen& pen, const Stroke& stroke)
{
    std::vector<gp::PointF> points(stroke.points.size());
    std::ranges::transform(stroke.points, points.begin(), ToPointF);
    // DrawLines needs at least two points, so a lone point becomes a dot as wide as the line.
    if (points.size() == 1)
        DrawDot(graphics, points[0], stroke.ucLineWidth / 2.0f, stroke.ulLineColour);
    else
        graphics.DrawLines(&pen, points.data(), static_cast<INT>(points.size()));
}

void DrawArrowHead(gp::Graphics& graphics, const Stroke& stroke)
{
    const gp::PointF from = ToPointF(stroke.points.front());
    const gp::PointF to = ToPointF(stroke.points.back());
    // A stroke that ends where it began has no direction, and the divisions below need a length
    // other than 0.
    const float fLength = std::hypot(to.X - from.X, to.Y - from.Y);
    if (fLength == 0)
        return;

    // The head is centred on the end of the shaft, and so covers its cap.
    const float fHalf = std::max(kShortestArrowHead, 4.0f * stroke.ucLineWidth) / 2;
    // Half the head's length in the stroke's direction; across is the same turned by 90 degrees.
    // From (0, 0) to (100, 0) with width 4, fHalf is 16 / 2 = 8 and the corners are (108, 0), (92,
    // 8) and (92, -8).
    const gp::PointF along((to.X - from.X) * fHalf / fLength, (to.Y - from.Y) * fHalf / fLength);
    const gp::PointF across(-along.Y, along.X);
    const gp::PointF corners[] = {to + along, to - along + across, to - along - across};
    const gp::SolidBrush brush{gp::Color(stroke.ulLineColour)};
    graphics.FillPolygon(&brush, corners, std::size(corners));
}

void DrawShape(gp::Graphics& graphics, const gp::Pen& pen, const Stroke& stroke)
{
    const gp::PointF a = ToPointF(stroke.points.front());
    const gp::PointF b = ToPointF(stroke.points.back());
    // The two ends may lie either way round, but GDI+ wants the top left corner and sizes that are
    // not negative.
    const gp::RectF box(std::min(a.X, b.X), std::min(a.Y, b.Y), std::abs(b.X - a.X), std::abs(b.Y - a.Y));
    gp::GraphicsPath path;
    if (stroke.tool == kAnnoToolEllipse)
        path.AddEllipse(box);
    else
        path.AddRectangle(box);

    const gp::SolidBrush brush{gp::Color(stroke.ulFillColour)};
    if (stroke.ulFillColour)
        graphics.FillPath(&brush, &path);
    // Outlined after the fill, which would otherwise cover the inner half of the line.
    graphics.DrawPath(&pen, &path);
}

LOGFONTW DescribeFont(const Stroke& stroke)
{
    const auto has = [&](FontStyle flag) { return static_cast<BYTE>((stroke.ucFontStyle & flag) != 0); };
    LOGFONTW font{.lfHeight = -stroke.ucFontSize,
                  .lfWeight = has(kFontBold) ? FW_BOLD : FW_NORMAL,
                  .lfItalic = has(kFontItalic),
                  .lfUnderline = has(kFontUnderline),
                  .lfStrikeOut = has(kFontStrikeout),
                  .lfCharSet = DEFAULT_CHARSET,
                  .lfOutPrecision = OUT_TT_ONLY_PRECIS,
                  .lfPitchAndFamily = FF_SWISS};
    // Copies at most 31 characters; the last element stays zero from the initialiser and ends the
    // name.
    ToUtf16(stroke.strFace.empty() ? "Arial" : stroke.strFace.c_str()).copy(font.lfFaceName, LF_FACESIZE - 1);
    return font;
}

void DrawLabel(gp::Graphics& graphics, const Stroke& stroke, const gp::PointF& origin, bool bWithCaret)
{
    std::wstring strText(stroke.strText.begin(), stroke.strText.end());
    if (bWithCaret)
        strText += L'|';

    // Going through GDI finds the nearest font when the face is not installed here.
    const LOGFONTW description = DescribeFont(stroke);
    const gp::Font font(CScreenDC(), &description);
    const gp::SolidBrush brush{gp::Color(stroke.ulTextColour)};
    graphics.DrawString(strText.c_str(), static_cast<INT>(strText.size()), &font, origin, &brush);
}

void DrawStroke(gp::Graphics& graphics, const Stroke& stroke, bool bDraft)
{
    gp::Pen pen(gp::Color(stroke.ulLineColour), stroke.ucLineWidth);
    StylePen(pen, stroke.usLineStyle);
    const gp::PointF first = ToPointF(stroke.points.front());

    switch (stroke.tool) {
    case kAnnoToolRectangle:
    case kAnnoToolEllipse: DrawShape(graphics, pen, stroke); break;
    case kAnnoToolText: DrawLabel(graphics, stroke, first, bDraft); break;
    case kAnnoToolPointer:
        DrawDot(graphics, first, kPointerRadius, stroke.ulLineColour);
        DrawLabel(graphics, stroke, first + gp::PointF(kPointerRadius, 0), false);
        break;
    case kAnnoToolArrow: DrawArrowHead(graphics, stroke); [[fallthrough]];
    default: DrawPath(graphics, pen, stroke); break;
    }
}

// GDI+ drawing on a DIB's pixels, in logical coordinates.
class CCanvas
{
public:
    CCanvas(const CDib& dib, const Viewport& viewport)
        : m_bitmap(dib.Size().width, dib.Size().height, dib.Pitch(), PixelFormat32bppPARGB, dib.Pixels()),
          m_graphics(&m_bitmap)
    {
        m_graphics.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        m_graphics.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
        // GDI+ applies a newly added transform before the earlier ones, so a point is scaled first
        // and then moved: with scale 2 and offset (10, 0), (5, 5) lands on (20, 10).
        m_graphics.TranslateTransform(static_cast<float>(viewport.offset.x), static_cast<float>(viewport.offset.y));
        m_graphics.ScaleTransform(viewport.fScale, viewport.fScale);
    }

    void Draw(const Stroke& stroke, bool bDraft) { DrawStroke(m_graphics, stroke, bDraft); }

private:
    // Wraps the DIB's memory without a copy, so the DIB must outlive the canvas. Declared before
    // m_graphics, which draws on it and has to be destroyed first.
    gp::Bitmap m_bitmap;
    gp::Graphics m_graphics;
};

// The pixels are premultiplied, so each colour channel is scaled by alpha: 0x80FF0000 is stored as
// 0x80800000.
void Fill(const CDib& dib, uint32_t ulArgb)
{
    const gp::Color colour(ulArgb);
    const auto scaled = [&](BYTE ucChannel) { return static_cast<BYTE>(ucChannel * colour.GetA() / UINT8_MAX); };
    std::fill_n(
        reinterpret_cast<uint32_t*>(dib.Pixels()), dib.Bytes() / sizeof(uint32_t),
        gp::Color::MakeARGB(colour.GetA(), scaled(colour.GetR()), scaled(colour.GetG()), scaled(colour.GetB())));
}

} // namespace

CPainter::CPainter()
{
    const gp::GdiplusStartupInput input;
    if (gp::GdiplusStartup(&m_token, &input, nullptr) != gp::Ok)
        m_token = 0;
}

CPainter::~CPainter()
{
    if (m_token)
        gp::GdiplusShutdown(m_token);
}

const CDib* CPainter::Paint(const Scene& scene, const Viewport& viewport)
{
    if (!m_token || !m_finished.Resize(viewport.size))
        return nullptr;

    // True when the painted strokes are a prefix of the new list. Pointers are compared, not
    // contents, so a changed stroke has to come as a new object; m_painted keeps the old ones
    // alive, so a new one cannot have the same address. After [A, B], the list [A, B, C] draws
    // only C, while [A, C] starts afresh.
    const bool bOnlyAdded = viewport == m_viewport && scene.ulBackground == m_painted.ulBackground &&
                            std::ranges::mismatch(m_painted.strokes, scene.strokes).in1 == m_painted.strokes.end();
    if (!bOnlyAdded) {
        Fill(m_finished, scene.ulBackground);
        m_painted.strokes.clear();
    }
    {
        CCanvas canvas(m_finished, viewport);
        for (const StrokePtr& pStroke : std::span(scene.strokes).subspan(m_painted.strokes.size()))
            canvas.Draw(*pStroke, false);
    }
    m_viewport = viewport;
    // The draft is left out, since m_finished never shows it.
    m_painted = {scene.ulBackground, scene.strokes};

    if (!scene.draft || !m_withDraft.Resize(viewport.size))
        return &m_finished;
    std::memcpy(m_withDraft.Pixels(), m_finished.Pixels(), m_finished.Bytes());
    CCanvas(m_withDraft, viewport).Draw(*scene.draft, true);
    return &m_withDraft;
}

bool CPainter::SaveAsPng(const CDib& picture, const wchar_t* szPath) const
{
    gp::Bitmap bitmap(picture.Size().width, picture.Size().height, picture.Pitch(), PixelFormat32bppPARGB,
                      picture.Pixels());
    return bitmap.Save(szPath, &kPngEncoder, nullptr) == gp::Ok;
}

} // namespace vantu::rux
