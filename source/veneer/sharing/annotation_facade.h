#pragma once

#include "veneer/facade.h"
#include "veneer/shared_data.h"

namespace vantu {

// The annotation operations that a capture and a view both have. The unit is their sink.
template <class Interface, class Unit>
class CAnnotationFacade : public CFacade<Interface, CVeneer_ASSharedData>
{
public:
    using CAnnotationFacade::CFacade::CFacade;

    KvResult Anno_Start(Unit* pUnit, uint32_t ulUserid, uint32_t sharerUserId, const char* szUserName,
                        uint32_t ulUserNameLen, uint32_t config) override
    {
        const auto unit = this->Hold(__func__, pUnit);
        return Forward(unit, &IASAnnoter::Anno_Start, ulUserid, sharerUserId, szUserName, ulUserNameLen, config,
                       unit.Get());
    }
    KvResult Anno_Stop(Unit* pUnit) override { return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_Stop); }
    KvResult Anno_SetUserName(Unit* pUnit, const char* szUserName, uint32_t ulUserNameLen) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_SetUserName, szUserName, ulUserNameLen);
    }
    KvResult Anno_SetTool(Unit* pUnit, uint32_t asat) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_SetTool, asat);
    }
    KvResult Anno_GetTool(Unit* pUnit, uint32_t* pasat) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_GetTool, pasat);
    }
    KvResult Anno_GetToolState(Unit* pUnit, uint32_t asat, uint32_t* pState) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_GetToolState, asat, pState);
    }
    KvResult Anno_SetColor(Unit* pUnit, uint32_t idx, uint8_t r, uint8_t g, uint8_t b, uint8_t a) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_SetColor, idx, r, g, b, a);
    }
    KvResult Anno_GetColor(Unit* pUnit, uint32_t idx, uint8_t* pr, uint8_t* pg, uint8_t* pb, uint8_t* pa) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_GetColor, idx, pr, pg, pb, pa);
    }
    KvResult Anno_InputAnnoData(Unit* pUnit, const void* pData, uint32_t ulDataLen) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_InputAnnoData, pData, ulDataLen);
    }
    KvResult Anno_Undo(Unit* pUnit) override { return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_Undo); }
    KvResult Anno_Redo(Unit* pUnit) override { return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_Redo); }
    KvResult Anno_ClearAll(Unit* pUnit) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_ClearAll);
    }
    KvResult Anno_ClearById(Unit* pUnit, uint32_t ulUserid) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_ClearById, ulUserid);
    }
    KvResult Anno_ClearExceptId(Unit* pUnit, uint32_t ulUserid) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_ClearExceptId, ulUserid);
    }
    KvResult Anno_SetWindow(Unit* pUnit, WindowHandle hWnd, const VantuRect* pFrame, float fScale,
                            const VantuPoint* pOffset) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_SetWindow, hWnd, pFrame, fScale, pOffset);
    }
    KvResult Anno_SetCanvasColor(Unit* pUnit, uint8_t r, uint8_t g, uint8_t b, uint8_t a) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_SetCanvasColor, r, g, b, a);
    }
    KvResult Anno_GetCanvasColor(Unit* pUnit, uint8_t* pr, uint8_t* pg, uint8_t* pb, uint8_t* pa) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_GetCanvasColor, pr, pg, pb, pa);
    }
    KvResult Anno_SetToolFormat(Unit* pUnit, uint32_t asat, const ASAnnoToolData* pData,
                                const ASAnnoToolFormat* pFmt) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_SetToolFormat, asat, pData, pFmt);
    }
    KvResult Anno_GetToolFormat(Unit* pUnit, uint32_t asat, ASAnnoToolData* pData, ASAnnoToolFormat* pFmt) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_GetToolFormat, asat, pData, pFmt);
    }
    KvResult Anno_SetRemoteComposerVersion(Unit* pUnit, uint32_t ulVersion) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_SetRemoteComposerVersion, ulVersion);
    }
    KvResult Anno_GetVersion(Unit* pUnit, uint32_t* pulVersion) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_GetVersion, pulVersion);
    }
    KvResult Anno_SetDisableAnnoTouch(Unit* pUnit, uint8_t disableTouch) override
    {
        return Forward(this->Hold(__func__, pUnit), &IASAnnoter::Anno_SetDisableAnnoTouch, disableTouch);
    }
};

} // namespace vantu
