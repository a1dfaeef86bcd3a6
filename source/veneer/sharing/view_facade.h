#pragma once

#include "veneer/sharing/annotation_facade.h"
#include "veneer/sharing/view_unit.h"

namespace vantu {

class CVeneer_ASView : public CAnnotationFacade<ASView, CVeneer_ASView_Unit>
{
    using Unit = CVeneer_ASView_Unit;

public:
    explicit CVeneer_ASView(CVeneer_ASSharedData& shared) : CAnnotationFacade(shared, "CVeneer_ASView") {}

    KvResult CreateView(WindowHandle hWndParent, Unit** phView) override
    {
        return CreateUnit("CreateView", phView, hWndParent);
    }
    KvResult DestroyView(Unit* pUnit) override { return DestroyUnit(__func__, pUnit); }
    KvResult AddPicture(Unit* pUnit, uint32_t ulId, const RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, pUnit), &IASView::AddPicture, ulId, pPicDesc);
    }
    KvResult DelPicture(Unit* pUnit, uint32_t ulId) override
    {
        return Forward(Hold(__func__, pUnit), &IASView::DelPicture, ulId);
    }
    KvResult GetPicture(Unit* pUnit, uint32_t ulId, RenderPicDesc* pPicDesc) override
    {
        return Forward(Hold(__func__, pUnit), &IASView::GetPicture, ulId, pPicDesc);
    }
    KvResult ClearASData(Unit* pUnit) override { return Forward(Hold(__func__, pUnit), &IASView::ClearASData); }
    KvResult Lock(Unit* pUnit) override { return Forward(Hold(__func__, pUnit), &IASView::Lock); }
    KvResult Unlock(Unit* pUnit) override { return Forward(Hold(__func__, pUnit), &IASView::Unlock); }
    KvResult UpdateView(Unit* pUnit) override { return Forward(Hold(__func__, pUnit), &IASView::UpdateView); }
    KvResult SetBackgroundColor(Unit* pUnit, const VantuColor* pcolor) override
    {
        return Forward(Hold(__func__, pUnit), &IASView::SetBackgroundColor, pcolor);
    }
    KvResult GetBackgroundColor(Unit* pUnit, VantuColor* pcolor) override
    {
        return Forward(Hold(__func__, pUnit), &IASView::GetBackgroundColor, pcolor);
    }
    KvResult UpdateViewPosition(Unit* pUnit, int32_t lX, int32_t lY, uint32_t ulWidth, uint32_t ulHeight) override
    {
        return Forward(Hold(__func__, pUnit), &IASView::UpdateViewPosition, lX, lY, ulWidth, ulHeight);
    }
    KvResult SetPresentMode(Unit* pUnit, uint32_t aspmSmall, uint32_t aspmBig) override
    {
        return Forward(Hold(__func__, pUnit), &IASView::SetPresentMode, aspmSmall, aspmBig);
    }
    KvResult GetPresentMode(Unit* pUnit, uint32_t* paspmSmall, uint32_t* paspmBig) override
    {
        return Forward(Hold(__func__, pUnit), &IASView::GetPresentMode, paspmSmall, paspmBig);
    }
    KvResult GetPictureSize(Unit* pUnit, uint32_t* pulWidth, uint32_t* pulHeight) override
    {
        return Forward(Hold(__func__, pUnit), &IASView::GetPictureSize, pulWidth, pulHeight);
    }
    KvResult SetViewportOrg(Unit* pUnit, int32_t lX, int32_t lY) override
    {
        return Forward(Hold(__func__, pUnit), &IASView::SetViewportOrg, lX, lY);
    }
    KvResult GetViewportOrg(Unit* pUnit, int32_t* plX, int32_t* plY) override
    {
        return Forward(Hold(__func__, pUnit), &IASView::GetViewportOrg, plX, plY);
    }
    KvResult EnableAutoScrollByFollowingCursor(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(Hold(__func__, pUnit), &IASView::EnableAutoScrollByFollowingCursor, bEnable);
    }
    KvResult PreferenceForVideoContent(Unit* pUnit, uint8_t bYes) override
    {
        return Forward(Hold(__func__, pUnit), &IASView::PreferenceForVideoContent, bYes);
    }
    KvResult Snapshot(Unit* pUnit, uint8_t bBlendCursor, BitmapHandle* phBitmap) override
    {
        return Forward(Hold(__func__, pUnit), &IASSnapshot::Snapshot, bBlendCursor, phBitmap);
    }
    KvResult Control_SyncClipboardData(Unit* pUnit, const void* pData, uint32_t ulDataLen) override
    {
        return Forward(Hold(__func__, pUnit), &IASControl::Control_SyncClipboardData, pData, ulDataLen);
    }
    KvResult Control_SetAppData(Unit* pUnit, uint32_t appdata) override
    {
        return Forward(Hold(__func__, pUnit), &IASControl::Control_SetAppData, appdata);
    }
    KvResult OnDisplayChange(Unit* pUnit) override
    {
        return Forward(Hold(__func__, pUnit), &IASViewWin::OnDisplayChange);
    }
    KvResult TakeKeyboardFocus(Unit* pUnit) override
    {
        return Forward(Hold(__func__, pUnit), &IASViewWin::TakeKeyboardFocus);
    }
    KvResult SetRenderMethod(Unit* pUnit, int32_t mode) override
    {
        return Forward(Hold(__func__, pUnit), &IASViewWin::SetRenderMethod, mode);
    }
    KvResult GetRenderMethod(Unit* pUnit, int32_t* pmode) override
    {
        return Forward(Hold(__func__, pUnit), &IASViewWin::GetRenderMethod, pmode);
    }

    KvResult EnableFeed(Unit* pUnit) override { return Forward(Hold(__func__, pUnit), &Unit::EnableFeed, true); }
    KvResult DisableFeed(Unit* pUnit) override { return Forward(Hold(__func__, pUnit), &Unit::EnableFeed, false); }
    KvResult FeedI420Data(Unit* pUnit, const uint8_t* pData, uint32_t ulDataLen, uint32_t ulWidth,
                          uint32_t ulHeight) override
    {
        return Forward(Hold(__func__, pUnit), &Unit::FeedI420Data, pData, ulDataLen, {ulWidth, ulHeight});
    }

    // A view that knows no modes counts as being in the first.
    KvResult SetInteractiveMode(Unit* pUnit, int32_t mode) override
    {
        const KvResult result = Forward(Hold(__func__, pUnit), &IASViewExtension::SetInteractiveMode, mode);
        return result == kNotImplemented && mode == kInteractiveViewOnly ? kOk : result;
    }
    KvResult GetInteractiveMode(Unit* pUnit, int32_t* pmode) override
    {
        const KvResult result = Forward(Hold(__func__, pUnit), &IASViewExtension::GetInteractiveMode, pmode);
        if (result == kNotImplemented && pmode)
            *pmode = kInteractiveViewOnly;
        return result == kNotImplemented ? kOk : result;
    }

    KvResult ViewReserved1(Unit* pUnit, const void* pValue) override { return ReservedWith(__func__, pUnit, pValue); }
    KvResult ViewReserved2(Unit* pUnit, const void* pValue) override { return ReservedWith(__func__, pUnit, pValue); }
    KvResult ViewReserved3(Unit* pUnit, uintptr_t, uintptr_t) override { return Reserved(Hold(__func__, pUnit)); }
    KvResult ViewReserved4(Unit* pUnit) override { return Reserved(Hold(__func__, pUnit)); }
    KvResult ViewReserved5(Unit* pUnit, uintptr_t, uintptr_t, uintptr_t, uintptr_t) override
    {
        return Reserved(Hold(__func__, pUnit));
    }
    KvResult ViewReserved6(Unit* pUnit, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) override
    {
        return Reserved(Hold(__func__, pUnit));
    }
    KvResult ViewReserved7(Unit* pUnit) override { return Reserved(Hold(__func__, pUnit)); }
    KvResult ViewReserved8(Unit* pUnit, uintptr_t, uintptr_t, uintptr_t, uintptr_t) override
    {
        return Reserved(Hold(__func__, pUnit));
    }
    KvResult ViewReserved9(Unit* pUnit) override { return Reserved(Hold(__func__, pUnit)); }
    KvResult ViewReserved10(Unit* pUnit) override { return Reserved(Hold(__func__, pUnit)); }
    KvResult ViewReserved11(Unit* pUnit, uintptr_t, uintptr_t, uintptr_t) override
    {
        return Reserved(Hold(__func__, pUnit));
    }
    KvResult ViewReserved12(Unit* pUnit, uintptr_t, uintptr_t) override { return Reserved(Hold(__func__, pUnit)); }
    KvResult ViewReserved13(Unit* pUnit, uintptr_t) override { return Reserved(Hold(__func__, pUnit)); }
    KvResult ViewReserved14(Unit* pUnit, uintptr_t, uintptr_t, uintptr_t) override
    {
        return Reserved(Hold(__func__, pUnit));
    }
    KvResult ViewReserved15(Unit* pUnit, uintptr_t, uintptr_t) override { return Reserved(Hold(__func__, pUnit)); }
    KvResult ViewReserved16(Unit* pUnit, uintptr_t) override { return Reserved(Hold(__func__, pUnit)); }
    KvResult ViewReserved17(Unit* pUnit, uintptr_t, uintptr_t) override { return Reserved(Hold(__func__, pUnit)); }
    KvResult ViewReserved18(Unit* pUnit, uintptr_t) override { return Reserved(Hold(__func__, pUnit)); }
    KvResult ViewReserved19(Unit* pUnit) override { return Reserved(Hold(__func__, pUnit)); }
    KvResult ViewReserved20(Unit* pUnit, uintptr_t) override { return Reserved(Hold(__func__, pUnit)); }

private:
    // A reserved operation that takes a value, which the host must give even so.
    KvResult ReservedWith(const char* szOperation, Unit* pUnit, const void* pValue) const
    {
        const auto unit = Hold(szOperation, pUnit);
        if (unit && !Site(szOperation).Given(pValue, "pValue"))
            return kInvalidArgument;
        return Reserved(unit, pValue);
    }
};

} // namespace vantu
