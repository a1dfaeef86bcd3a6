/*
 * Turns pointer and keyboard input into strokes and records them for undo. A press starts a draft,
 * drags extend it, and its commit becomes a step that is applied to the drawing and reported to
 * the listener. The eraser and the pointer have no draft and act during the press and drag
 * themselves. Remote changes join at the same last stage, Apply, but add no steps. The toolbox is
 * held by reference, so it must outlive the editor, and a new stroke takes the format selected at
 * that moment.
 */
#include "ruxshare/annotation/editor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantu::rux {
namespace {

constexpr size_t kMaxHistory = 256;
constexpr rux_color kRed{1.0f, 230, 30, 30};
constexpr rux_color kTranslucentYellow{0.4f, 255, 230, 0};
constexpr uint32_t kPenWidth = 3;
constexpr uint32_t kHighlighterWidth = 16;
constexpr uint16_t kFontSize = 20;

constexpr char16_t kBackspace = u'\b';
constexpr char16_t kEnter = u'\r';
constexpr char16_t kEscape = 0x1B;

// Tools beyond kAnnoToolPointer repeat the same cycle: kAnnoToolPointer maps to itself, and the
// number after it wraps round to 1.
ASAnnoTool BaseToolOf(uint32_t ulTool)
{
    return ulTool == kAnnoToolNone ? kAnnoToolNone : static_cast<ASAnnoTool>(1 + (ulTool - 1) % kAnnoToolPointer);
}

// Sizes travel in one byte, and the reader rejects a zero width or font size: 0 becomes 1 and 300
// becomes 255.
uint8_t ToSize(uint32_t ulValue)
{
    return static_cast<uint8_t>(std::clamp<uint32_t>(ulValue, 1, UINT8_MAX));
}

// Points travel as 16-bit values.
VantuPoint Bounded(const VantuPoint& point)
{
    return {std::clamp<int32_t>(point.x, INT16_MIN, INT16_MAX), std::clamp<int32_t>(point.y, INT16_MIN, INT16_MAX)};
}

// A style whose type is zero still supplies the colour; size, face and font flags then keep their
// defaults.
void SetFont(Stroke& stroke, const rux_text_style& text)
{
    stroke.ulTextColour = ToArgb(text.color);
    stroke.ucFontSize = ToSize(text.type ? text.size : kFontSize);
    if (!text.type)
        return;
    stroke.ucFontStyle = text.style & (kFontItalic | kFontUnderline | kFontStrikeout);
    if (text.weight > kAnnoWeightNormal)
        stroke.ucFontStyle |= kFontBold;
    // The search stops at kMaxFaceLength, so a face that fills its array needs no terminator.
    stroke.strFace.assign(text.face, std::find(text.face, text.face + Stroke::kMaxFaceLength, '\0'));
}

} // namespace

Toolbox::Toolbox()
{
    for (uint32_t i = 0; i < formats.size(); ++i) {
        const bool bHighlighter = BaseToolOf(i) == kAnnoToolHighlighter;
        constexpr uint32_t kSolidAndRound = 1 << rux_dash_shift | 1 << rux_join_shift | 1 << rux_cap_shift;
        formats[i].line = {1, kSolidAndRound, bHighlighter ? kHighlighterWidth : kPenWidth,
                           bHighlighter ? kTranslucentYellow : kRed};
        formats[i].fill = {0, kRed};
        formats[i].text = {.color = kRed, .size = kFontSize};
    }
}

ASAnnoTool Toolbox::BaseTool() const
{
    return BaseToolOf(ulTool);
}

// Alpha is limited to 0 to 1, with NaN counting as 0, while the other channels keep their low
// eight bits. Alpha 0.4 with 255, 230, 0 gives 102 for the alpha byte, hence 0x66FFE600.
uint32_t ToArgb(const rux_color& colour)
{
    const float fAlpha = colour.alpha;
    const auto ulAlpha = static_cast<uint32_t>(std::lround((fAlpha > 0 ? std::min(fAlpha, 1.0f) : 0) * UINT8_MAX));
    return ulAlpha << 24 | (colour.red & UINT8_MAX) << 16 | (colour.green & UINT8_MAX) << 8 | (colour.blue & UINT8_MAX);
}

CEditor::CEditor(uint32_t ulUserId, uint32_t ulFirstStrokeId, const Toolbox& toolbox, Listener listener)
    : m_ulUserId(ulUserId), m_toolbox(toolbox), m_listener(std::move(listener)), m_ulNextId(ulFirstStrokeId)
{}

void CEditor::Press(const VantuPoint& point)
{
    // A text left open is completed by the next press.
    CommitDraft();
    const ASAnnoTool tool = m_toolbox.BaseTool();
    m_bPressed = tool != kAnnoToolNone;
    if (tool == kAnnoToolEraser || tool == kAnnoToolPointer)
        Drag(point);
    else if (m_bPressed)
        m_draft = NewStroke(point);
}

void CEditor::Drag(const VantuPoint& point)
{
    if (!m_bPressed)
        return;
    const ASAnnoTool tool = m_toolbox.BaseTool();
    if (tool == kAnnoToolEraser)
        return Erase(point);
    if (tool == kAnnoToolPointer)
        return Apply(DrawingChange::Adding(std::make_shared<Stroke>(NewStroke(point))), true);
    // Text stays where it was pressed, and a repeated point adds nothing.
    if (!m_draft || IsTyping() || m_draft->points.back() == Bounded(point))
        return;

    // Other shapes keep their first point and the current one. A full freehand stroke is committed
    // by Press, which moves the draft away; the last point is therefore copied before the call.
    if (tool != kAnnoToolPen && tool != kAnnoToolHighlighter)
        m_draft->points.resize(1);
    else if (m_draft->points.size() == Stroke::kMaxPoints)
        Press(VantuPoint(m_draft->points.back())); // A new stroke carries on from there.
    m_draft->points.push_back(Bounded(point));
}

void CEditor::Release()
{
    m_bPressed = false;
    // A text outlives the release, since its characters are still to come.
    if (!IsTyping())
        CommitDraft();
}

// Enter completes the text, while Escape drops it without a step in the history. Other control
// characters, and a backspace in an empty text, fall through without effect.
void CEditor::Type(char16_t character)
{
    if (!IsTyping())
        return;
    std::u16string& strText = m_draft->strText;
    if (character == kEnter)
        CommitDraft();
    else if (character == kEscape)
        m_draft.reset();
    else if (character == kBackspace && !strText.empty())
        strText.pop_back();
    else if (character >= u' ' && strText.size() < Stroke::kMaxTextLength)
        strText += character;
}

// Must run while the old tool is still selected, because that selection decides whether a pointer
// has to be removed.
void CEditor::PutToolDown()
{
    m_bPressed = false;
    CommitDraft();
    if (m_toolbox.BaseTool() == kAnnoToolPointer)
        Apply({DrawingChange::Kind::Remove, m_ulUserId, Stroke::kPointerId}, true);
}

Stroke CEditor::NewStroke(const VantuPoint& point)
{
    const ToolFormat& format = m_toolbox.formats[m_toolbox.ulTool];
    Stroke stroke{.ulUserId = m_ulUserId,
                  .tool = m_toolbox.BaseTool(),
                  .ulLineColour = format.line.type ? ToArgb(format.line.color) : 0,
                  .usLineStyle = static_cast<uint16_t>(format.line.style),
                  .ucLineWidth = ToSize(format.line.width),
                  .ulFillColour = format.fill.type ? ToArgb(format.fill.color) : 0,
                  .points = {Bounded(point)}};
    if (stroke.tool == kAnnoToolText || stroke.tool == kAnnoToolPointer)
        SetFont(stroke, format.text);

    if (stroke.tool == kAnnoToolPointer) {
        // The pointer reuses one id, so each new position replaces the last instead of leaving a
        // trail.
        stroke.ulId = Stroke::kPointerId;
        stroke.strText = m_toolbox.strUserName.substr(0, Stroke::kMaxTextLength);
    } else {
        // Adds 1 when the counter has reached the pointer's id, which an ordinary stroke must not
        // take.
        m_ulNextId += m_ulNextId == Stroke::kPointerId;
        stroke.ulId = m_ulNextId++;
    }
    return stroke;
}

void CEditor::CommitDraft()
{
    const bool bEmpty = !m_draft || (IsTyping() && m_draft->strText.empty());
    // The draft is cleared before the step is played, so the listener does not find the stroke
    // both in progress and complete.
    std::optional<Stroke> draft = std::exchange(m_draft, std::nullopt);
    if (!bEmpty)
        Do({std::make_shared<Stroke>(std::move(*draft)), true});
}

void CEditor::Erase(const VantuPoint& point)
{
    // Searches from the newest stroke back and takes one stroke per call, whoever drew it.
    const auto touched = std::find_if(Strokes().rbegin(), Strokes().rend(), [&](const StrokePtr& pStroke) {
        return pStroke->tool != kAnnoToolPointer && pStroke->Touches(Bounded(point));
    });
    if (touched != Strokes().rend())
        Do({*touched, false});
}

void CEditor::Undo()
{
    Replay(m_undo, m_redo);
}

void CEditor::Redo()
{
    Replay(m_redo, m_undo);
}

void CEditor::Clear(DrawingChange::Kind kind, uint32_t ulUserId)
{
    Apply({kind, ulUserId}, true);
}

void CEditor::Do(const Step& step)
{
    if (m_undo.size() == kMaxHistory)
        m_undo.erase(m_undo.begin());
    m_undo.push_back(step);
    // A new action ends the line of steps that could have been redone.
    m_redo.clear();
    Play(step);
}

// Takes the last step of one list back, and notes that in the other.
void CEditor::Replay(std::vector<Step>& from, std::vector<Step>& to)
{
    if (from.empty())
        return;
    // The inverted step is both stored and played. Undoing {S, added} puts {S, erased} in the redo
    // list and removes S; redoing inverts it again and adds S back with the same id.
    to.push_back({from.back().pStroke, !from.back().bAdded});
    from.pop_back();
    Play(to.back());
}

void CEditor::Play(const Step& step)
{
    Apply(step.bAdded ? DrawingChange::Adding(step.pStroke) : DrawingChange::Removing(*step.pStroke), true);
}

void CEditor::Apply(const DrawingChange& change, bool bLocal)
{
    // What has been cleared does not come back through the history.
    if (change.kind >= DrawingChange::Kind::ClearAll) {
        // Steps are matched by the stroke's owner, which may be another user if this one erased
        // it.
        const auto isCleared = [&change](const Step& step) { return CDrawing::Removes(change, *step.pStroke); };
        std::erase_if(m_undo, isCleared);
        std::erase_if(m_redo, isCleared);
    }
    // The others may hold strokes from before this user joined, so a local change always goes out.
    if (m_drawing.Apply(change) || bLocal)
        m_listener(change, bLocal);
}

} // namespace vantu::rux
