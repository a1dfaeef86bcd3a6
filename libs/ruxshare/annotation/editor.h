#pragma once

#include "ruxshare/annotation/drawing.h"
#include "ruxshare/ruxshare.h"

#include <array>
#include <functional>

namespace vantu::rux {

struct ToolFormat
{
    rux_line_style line;
    rux_fill_style fill;
    rux_text_style text;
    rux_tool_data data;
};

// The local user's settings, which outlast a drawing.
struct Toolbox
{
    Toolbox();

    // Which of the first nine tools the selected one draws like.
    ASAnnoTool BaseTool() const;

    uint32_t ulTool = kAnnoToolNone;
    std::array<ToolFormat, kAnnoToolLast + 1> formats{};
    std::u16string strUserName;
};

uint32_t ToArgb(const rux_color& colour);

// One user's work on a drawing: turns the pointer and the keyboard into strokes, and keeps the undo history.
// Points are logical. It has no lock.
class CEditor
{
public:
    // Hears of every change to the drawing; those made here are for the other participants too.
    using Listener = std::function<void(const DrawingChange& change, bool bLocal)>;

    CEditor(uint32_t ulUserId, uint32_t ulFirstStrokeId, const Toolbox& toolbox, Listener listener);

    void Press(const VantuPoint& point);
    void Drag(const VantuPoint& point);
    void Release();
    void Type(char16_t character);
    // Completes the stroke in progress and takes the user's pointer away, before another tool is chosen.
    void PutToolDown();

    // Neither does anything when there is nothing to take back.
    void Undo();
    void Redo();
    void Clear(DrawingChange::Kind kind, uint32_t ulUserId);
    void ApplyRemote(const DrawingChange& change) { Apply(change, false); }

    const std::vector<StrokePtr>& Strokes() const { return m_drawing.Strokes(); }
    // The stroke in progress, which the others see once it is complete.
    const std::optional<Stroke>& Draft() const { return m_draft; }
    bool IsBusy() const { return m_bPressed || m_draft; }
    bool IsTyping() const { return m_draft && m_draft->tool == kAnnoToolText; }
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }

private:
    struct Step
    {
        StrokePtr pStroke;
        bool bAdded; // Or erased.
    };

    Stroke NewStroke(const VantuPoint& point);
    void CommitDraft();
    void Erase(const VantuPoint& point);
    void Do(const Step& step);
    void Replay(std::vector<Step>& from, std::vector<Step>& to);
    void Play(const Step& step);
    void Apply(const DrawingChange& change, bool bLocal);

    const uint32_t m_ulUserId;
    const Toolbox& m_toolbox;
    const Listener m_listener;
    uint32_t m_ulNextId;
    CDrawing m_drawing;
    std::optional<Stroke> m_draft;
    bool m_bPressed = false;
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
};

} // namespace vantu::rux
