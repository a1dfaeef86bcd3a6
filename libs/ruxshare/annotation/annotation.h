#pragma once

#include "ruxshare/annotation/editor.h"
#include "ruxshare/annotation/surface.h"
#include "ruxshare/common/context.h"
#include "ruxshare/common/object.h"

namespace vantu::rux {

// Joins the editor, the surface on which it is seen, and the owner's sink. The owner's calls and the window thread's
// meet under one lock, which is never held while waiting for that thread.
class CAnnotation final : public CObject<rux_annotation>, CSurface::IOwner
{
public:
    explicit CAnnotation(ContextPtr pContext);
    ~CAnnotation() override;

    ruxret create() override;
    ruxret destroy() override;
    ruxret new_annotation(const rux_annotation_param* pParam, uint32_t ulConfig) override;
    ruxret close_annotation() override;
    ruxret new_whiteboard(const rux_annotation_param* pParam, uint32_t ulConfig) override;
    ruxret close_whiteboard() override;
    ruxret save_snapshot_to_path(const char* szPath) override;
    ruxret set_anno_window(rux_window hWindow, rux_rect frame, float fScale, rux_point offset) override;
    ruxret set_tool(uint32_t ulTool) override;
    ruxret get_tool(uint32_t* pulTool) override;
    ruxret get_tool_state(uint32_t ulTool, uint32_t* pulState) override;
    ruxret set_tool_format(uint32_t ulTool, const rux_line_style* pLine, const rux_fill_style* pFill,
                           const rux_text_style* pText, const rux_tool_data* pData) override;
    ruxret get_tool_format(uint32_t ulTool, rux_line_style* pLine, rux_fill_style* pFill, rux_text_style* pText,
                           rux_tool_data* pData) override;
    ruxret set_color(uint32_t ulSlot, uint32_t r, uint32_t g, uint32_t b, uint32_t a) override;
    ruxret get_color(uint32_t ulSlot, uint32_t* pr, uint32_t* pg, uint32_t* pb, uint32_t* pa) override;
    ruxret set_disable_anno_touch(uint32_t bDisable) override;
    ruxret set_wb_window_frame(int32_t x, int32_t y, int32_t lWidth, int32_t lHeight) override;
    ruxret set_user_name(const char* szName) override;
    ruxret draw(const void* pData, uint32_t ulLen) override;
    ruxret undo() override;
    ruxret redo() override;
    ruxret clear_all() override;
    ruxret clear_by_id(uint32_t ulUserId) override;
    ruxret clear_except_id(uint32_t ulUserId) override;
    ruxret set_canvas_color(uint32_t r, uint32_t g, uint32_t b, float fAlpha) override;
    ruxret get_canvas_color(uint32_t* pr, uint32_t* pg, uint32_t* pb, float* pfAlpha) override;
    ruxret get_version(uint32_t* pulVersion) override;
    ruxret set_remote_version(uint32_t ulVersion) override;

private:
    Scene GetScene() const override;
    void OnPointer(CSurface::PointerAction action, const VantuPoint& point) override;
    void OnCharacter(char16_t character) override;

    ruxret Open(const rux_annotation_param* pParam, uint32_t ulConfig, bool bWhiteboard);
    void Close();
    // Both make a change under the lock, and have the surface follow. Edit fails when no drawing is open.
    ruxret Change(const std::function<void()>& change);
    ruxret Edit(const std::function<void(CEditor&)>& edit);
    void UpdateSurface();
    rux_color* ColourOfTool(uint32_t ulSlot) VANTU_REQUIRES(m_cs);
    void OnDrawingChanged(const DrawingChange& change, bool bLocal) VANTU_REQUIRES(m_cs);
    void Notify(ASAnnoMessage msg, uint32_t ulValue1, uint32_t ulValue2 = 0) const;

    const ContextPtr m_pContext;

    CCriticalSection m_csOpening; // Held while a drawing is opened or closed, and taken before m_cs.

    bool m_bCreated = false; // The caller's, who serialises the calls of the interface.

    CCriticalSection m_cs;
    // These two change under both locks, so either one is enough to read them; the analysis checks neither.
    rux_annotation_param m_param; // Of the last drawing opened; its name is not kept.
    bool m_bWhiteboard = false;
    Toolbox m_toolbox VANTU_GUARDED_BY(m_cs);
    std::optional<CEditor> m_editor VANTU_GUARDED_BY(m_cs); // While a drawing is open.
    CSurface::Settings m_settings VANTU_GUARDED_BY(m_cs);
    rux_color m_canvas VANTU_GUARDED_BY(m_cs){1.0f, UINT8_MAX, UINT8_MAX, UINT8_MAX};
    uint32_t m_ulRemoteVersion VANTU_GUARDED_BY(m_cs) = kAnnotationVersion;
    std::pair<bool, bool> m_reportedHistory VANTU_GUARDED_BY(m_cs){};
    bool m_bUpdatePosted VANTU_GUARDED_BY(m_cs) = false;

    std::unique_ptr<CSurface> m_pSurface; // The window thread's.
};

} // namespace vantu::rux
