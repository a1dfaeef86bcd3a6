// Drawing on shared content and on a whiteboard. The sharing capturer and the sharing view both answer IASAnnoter.
#pragma once

#include "vantu/base.h"

namespace vantu {

// Tools 10 to 30 are variants: they draw like tool 1 + (n - 1) % 9, each with a format of its own.
enum ASAnnoTool : uint32_t
{
    kAnnoToolNone = 0, // The mouse belongs to the windows underneath.
    kAnnoToolPen = 1,
    kAnnoToolHighlighter = 2,
    kAnnoToolLine = 3,
    kAnnoToolArrow = 4,
    kAnnoToolRectangle = 5,
    kAnnoToolEllipse = 6,
    kAnnoToolText = 7, // Click, type, then Enter (or Escape to give up).
    kAnnoToolEraser = 8,
    kAnnoToolPointer = 9, // A marker with the user's name; each user has one.
    kAnnoToolLast = 30,
};

enum ASAnnoToolState : uint32_t
{
    kAnnoToolUnavailable = 0, // Neither an annotation nor a whiteboard is open.
    kAnnoToolAvailable = 1,
    kAnnoToolSelected = 2,
    kAnnoToolDrawing = 3,
};

enum ASAnnoColorIndex : uint32_t
{
    kAnnoColorLine = 0,
    kAnnoColorFill = 1,
    kAnnoColorFont = 2,
};

// The messages of IASAnnoSink::OnAnnoMessage, with their two values.
enum ASAnnoMessage : uint32_t
{
    kAnnoMsgOpened = 0,           // user id, config
    kAnnoMsgClosed = 1,           // user id
    kAnnoMsgWhiteboardOpened = 2, // the window's handle (32 bits hold it), for sharing it; config
    kAnnoMsgWhiteboardClosed = 3, // user id
    kAnnoMsgToolChanged = 4,      // tool
    kAnnoMsgHistoryChanged = 5,   // can undo, can redo
    kAnnoMsgStrokeAdded = 6,      // its user's id, number of strokes
    kAnnoMsgStrokeRemoved = 7,    // its user's id, number of strokes
    kAnnoMsgCleared = 8,          // the user id given, number of strokes
    kAnnoMsgSnapshotSaved = 9,    // width, height
};

constexpr uint32_t kAnnoDataType = 2;
constexpr float kAnnoWeightNormal = 0.0f;
constexpr float kAnnoWeightBold = 0.4f;

#pragma pack(push, 1)
struct ASAnnoToolFormat
{
    struct LineFormat
    {
        uint32_t type; // 0 no line, 1 colorLine
        struct
        {
            uint32_t dashStyle; // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 long dash
            uint32_t joinStyle; // 0 round, 1 bevel, 2 mitre
            uint32_t capStyle;  // 0 round, 1 square, 2 flat
            uint32_t width;     // logical pixels
            VantuColor color;
        } colorLine;
    } lineFormat;

    struct FillFormat
    {
        uint32_t type; // 0 hollow, 1 filled
        VantuColor color;
    } fillFormat;

    struct FontFormat
    {
        uint32_t type; // 0 the default font, 1 colorFont
        struct
        {
            char face[512]; // UTF-8
            uint8_t size;   // logical pixels
            VantuColor color;
            uint8_t reserved[3];
            float weight;   // kAnnoWeightNormal or kAnnoWeightBold
            uint32_t style; // 1 italic, 2 underlined, 4 struck out; the low 8 bits are kept
        } colorFont;
    } fontFormat;
};
#pragma pack(pop)

static_assert(sizeof(ASAnnoToolFormat) == 564);

// The host's own values, kept with each tool.
struct ASAnnoToolData
{
    uint32_t values[4];
};

// Called on a thread of the library, without a lock.
class IASAnnoSink
{
public:
    // A change made here, for the host to carry to every other participant's Anno_InputAnnoData.
    virtual KvResult OnAnnoData(uint32_t ulType, const void* pData, uint32_t ulDataLen, uint32_t ulUserid) = 0;
    virtual KvResult OnAnnoMessage(uint32_t ulMsg, uint32_t ulValue1, uint32_t ulValue2) = 0;

protected:
    ~IASAnnoSink() = default;
};

// Any thread. Until the first Anno_Start or Anno_NewWhiteboard every other operation gives kFailed. Texts are
// NUL-terminated UTF-8.
class IASAnnoter : public IKvUnknown
{
public:
    static constexpr InterfaceId<IASAnnoter> kIid{"D0ED1738-1A3B-4A00-B948-CEC1A185FDCA"};

    // Lays a drawing surface over the shared content. config only comes back in kAnnoMsgOpened.
    virtual KvResult Anno_Start(uint32_t ulUserid, uint32_t sharerUserId, const char* szUserName,
                                uint32_t ulUserNameLen, uint32_t config, IASAnnoSink* pSink) = 0;
    // Removes the surface with its strokes, waits for the sink to have had all that came before, and forgets it.
    virtual KvResult Anno_Stop() = 0;
    virtual KvResult Anno_SetUserName(const char* szUserName, uint32_t ulUserNameLen) = 0;

    virtual KvResult Anno_SetTool(uint32_t asat) = 0;
    virtual KvResult Anno_GetTool(uint32_t* pasat) = 0;
    virtual KvResult Anno_GetToolState(uint32_t asat, uint32_t* pState) = 0;
    // A colour (ASAnnoColorIndex) of the selected tool.
    virtual KvResult Anno_SetColor(uint32_t idx, uint8_t r, uint8_t g, uint8_t b, uint8_t a) = 0;
    virtual KvResult Anno_GetColor(uint32_t idx, uint8_t* pr, uint8_t* pg, uint8_t* pb, uint8_t* pa) = 0;

    // What another participant's OnAnnoData gave.
    virtual KvResult Anno_InputAnnoData(const void* pData, uint32_t ulDataLen) = 0;
    virtual KvResult Anno_Undo() = 0;
    virtual KvResult Anno_Redo() = 0;
    virtual KvResult Anno_ClearAll() = 0;
    virtual KvResult Anno_ClearById(uint32_t ulUserid) = 0;
    virtual KvResult Anno_ClearExceptId(uint32_t ulUserid) = 0;

    // Puts the surface on *pFrame of the window's client area; logical point p lies at *pOffset + p * fScale inside
    // it. A view does this by itself, and a capturer's surface follows the shared area until this is called.
    virtual KvResult Anno_SetWindow(WindowHandle hWnd, const VantuRect* pFrame, float fScale,
                                    const VantuPoint* pOffset) = 0;
    // The whiteboard's background. Each pointer may be null.
    virtual KvResult Anno_SetCanvasColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) = 0;
    virtual KvResult Anno_GetCanvasColor(uint8_t* pr, uint8_t* pg, uint8_t* pb, uint8_t* pa) = 0;
    // A field out of range is traced and taken as 0.
    virtual KvResult Anno_SetToolFormat(uint32_t asat, const ASAnnoToolData* pData, const ASAnnoToolFormat* pFmt) = 0;
    virtual KvResult Anno_GetToolFormat(uint32_t asat, ASAnnoToolData* pData, ASAnnoToolFormat* pFmt) = 0;

    // What the others' Anno_GetVersion gave. Nothing is sent to peers too old to read it.
    virtual KvResult Anno_SetRemoteComposerVersion(uint32_t ulVersion) = 0;
    virtual KvResult Anno_GetVersion(uint32_t* pulVersion) = 0;

    // The whiteboard is a window that takes the surface's place. On a view these three and Anno_SetWBWindowFrame do
    // nothing.
    virtual KvResult Anno_NewWhiteboard(uint32_t ulUserid, const char* szUserName, uint32_t ulUserNameLen,
                                        uint32_t config, IASAnnoSink* pSink) = 0;
    virtual KvResult Anno_CloseWhiteboard() = 0;
    // Writes the strokes, on the whiteboard's background if it is open, as a PNG file.
    virtual KvResult Anno_SaveSnapshotToPath(const char* szSavePath, uint32_t ulSavePathLen) = 0;
    virtual KvResult Anno_SetDisableAnnoTouch(uint8_t disableTouch) = 0;
    // In screen pixels.
    virtual KvResult Anno_SetWBWindowFrame(const VantuRect* pFrame) = 0;
};

} // namespace vantu
