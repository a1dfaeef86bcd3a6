#pragma once

#include "sharing/rux_client.h"
#include "vantu/sharing_annotation.h"

#include <atomic>

namespace vantu {

// IASAnnoter over the library's annotation object, for the capturer and for the view.
class CASAnnoter : public IASAnnoter, CRuxSink<rux_annotation_sink>, protected virtual CRuxClient
{
public:
    KvResult Anno_Start(uint32_t ulUserid, uint32_t sharerUserId, const char* szUserName, uint32_t ulUserNameLen,
                        uint32_t config, IASAnnoSink* pSink) override;
    KvResult Anno_Stop() override;
    KvResult Anno_SetUserName(const char* szUserName, uint32_t ulUserNameLen) override;
    KvResult Anno_SetTool(uint32_t asat) override;
    KvResult Anno_GetTool(uint32_t* pasat) override;
    KvResult Anno_GetToolState(uint32_t asat, uint32_t* pState) override;
    KvResult Anno_SetColor(uint32_t idx, uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;
    KvResult Anno_GetColor(uint32_t idx, uint8_t* pr, uint8_t* pg, uint8_t* pb, uint8_t* pa) override;
    KvResult Anno_InputAnnoData(const void* pData, uint32_t ulDataLen) override;
    KvResult Anno_Undo() override;
    KvResult Anno_Redo() override;
    KvResult Anno_ClearAll() override;
    KvResult Anno_ClearById(uint32_t ulUserid) override;
    KvResult Anno_ClearExceptId(uint32_t ulUserid) override;
    KvResult Anno_SetWindow(WindowHandle hWnd, const VantuRect* pFrame, float fScale,
                            const VantuPoint* pOffset) override;
    KvResult Anno_SetCanvasColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;
    KvResult Anno_GetCanvasColor(uint8_t* pr, uint8_t* pg, uint8_t* pb, uint8_t* pa) override;
    KvResult Anno_SetToolFormat(uint32_t asat, const ASAnnoToolData* pData, const ASAnnoToolFormat* pFmt) override;
    KvResult Anno_GetToolFormat(uint32_t asat, ASAnnoToolData* pData, ASAnnoToolFormat* pFmt) override;
    KvResult Anno_SetRemoteComposerVersion(uint32_t ulVersion) override;
    KvResult Anno_GetVersion(uint32_t* pulVersion) override;
    KvResult Anno_NewWhiteboard(uint32_t ulUserid, const char* szUserName, uint32_t ulUserNameLen, uint32_t config,
                                IASAnnoSink* pSink) override;
    KvResult Anno_CloseWhiteboard() override;
    KvResult Anno_SaveSnapshotToPath(const char* szSavePath, uint32_t ulSavePathLen) override;
    KvResult Anno_SetDisableAnnoTouch(uint8_t disableTouch) override;
    KvResult Anno_SetWBWindowFrame(const VantuRect* pFrame) override;

protected:
    // False on the viewing side, which has no whiteboard and traces under other names.
    virtual bool IsSharer() const = 0;
    // Takes a new annotation object from the owner's capturer or viewer; null, traced, when there is none.
    virtual RuxPtr<rux_annotation> FetchAnnoObject(const TraceSite& site) VANTU_REQUIRES(m_cs) = 0;
    // Called under the lock when an annotation has been opened.
    virtual void UpdateAnnoWindow() VANTU_REQUIRES(m_cs) {}

    // Under the lock; null before the first Anno_Start.
    rux_annotation* AnnoObject() const VANTU_REQUIRES(m_cs) { return m_pruxanno.get(); }
    // Not under the lock.
    void UninitAnnotation();

private:
    ruxret on_annotation_data(const void* pData, uint32_t ulLen, uint32_t ulUserid, uint32_t) override;
    ruxret on_annotation_msg(uint32_t ulMsg, uint32_t ulValue1, uint32_t ulValue2, uint32_t) override;

    TraceSite AnnoSite(const char* szOperation) const;
    const char* ObjectName() const { return IsSharer() ? "m_pruxanno" : "_asAnnoter"; }
    [[nodiscard]] bool Check(const TraceSite& site, const char* szCall, ruxret result) const;
    // Makes one call on the annotation object, under the lock.
    template <class Operation, class... Args>
    [[nodiscard]] KvResult Call(const TraceSite& site, const char* szCall, Operation operation, Args... args);

    [[nodiscard]] bool CreateAnnoObject() VANTU_REQUIRES(m_cs);
    [[nodiscard]] KvResult Open(const TraceSite& site, bool bWhiteboard, rux_annotation_param param,
                                const char* szUserName, uint32_t config, IASAnnoSink* pSink);
    uint32_t ToolTypeVantuToAs(uint32_t ulType) const;
    uint32_t ToolTypeAsToVantu(uint32_t ulType) const;
    uint32_t ToolStateAsToVantu(uint32_t ulState) const;

    RuxPtr<rux_annotation> m_pruxanno VANTU_GUARDED_BY(m_cs);
    std::atomic<IASAnnoSink*> m_pAnnoSink = nullptr;
};

} // namespace vantu
