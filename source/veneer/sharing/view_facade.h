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
    KvResult DestroyView(Unit* pUnit) override { return DestroyUnit(pUnit); }
    KvResult AddPicture(Unit* pUnit, uint32_t ulId, const RenderPicDesc* pPicDesc) override
    {
        return Forward(pUnit, &IASView::AddPicture, ulId, pPicDesc);
    }
    KvResult DelPicture(Unit* pUnit, uint32_t ulId) override { return Forward(pUnit, &IASView::DelPicture, ulId); }
    KvResult GetPicture(Unit* pUnit, uint32_t ulId, RenderPicDesc* pPicDesc) override
    {
        return Forward(pUnit, &IASView::GetPicture, ulId, pPicDesc);
    }
    KvResult ClearASData(Unit* pUnit) override { return Forward(pUnit, &IASView::ClearASData); }
    KvResult Lock(Unit* pUnit) override { return Forward(pUnit, &IASView::Lock); }
    KvResult Unlock(Unit* pUnit) override { return Forward(pUnit, &IASView::Unlock); }
    KvResult UpdateView(Unit* pUnit) override { return Forward(pUnit, &IASView::UpdateView); }
    KvResult SetBackgroundColor(Unit* pUnit, const VantuColor* pcolor) override
    {
        return Forward(pUnit, &IASView::SetBackgroundColor, pcolor);
    }
    KvResult GetBackgroundColor(Unit* pUnit, VantuColor* pcolor) override
    {
        return Forward(pUnit, &IASView::GetBackgroundColor, pcolor);
    }
    KvResult UpdateViewPosition(Unit* pUnit, int32_t lX, int32_t lY, uint32_t ulWidth, uint32_t ulHeight) override
    {
        return Forward(pUnit, &IASView::UpdateViewPosition, lX, lY, ulWidth, ulHeight);
    }
    KvResult SetPresentMode(Unit* pUnit, uint32_t aspmSmall, uint32_t aspmBig) override
    {
        return Forward(pUnit, &IASView::SetPresentMode, aspmSmall, aspmBig);
    }
    KvResult GetPresentMode(Unit* pUnit, uint32_t* paspmSmall, uint32_t* paspmBig) override
    {
        return Forward(pUnit, &IASView::GetPresentMode, paspmSmall, paspmBig);
    }
    KvResult GetPictureSize(Unit* pUnit, uint32_t* pulWidth, uint32_t* pulHeight) override
    {
        return Forward(pUnit, &IASView::GetPictureSize, pulWidth, pulHeight);
    }
    KvResult SetViewportOrg(Unit* pUnit, int32_t lX, int32_t lY) override
    {
        return Forward(pUnit, &IASView::SetViewportOrg, lX, lY);
    }
    KvResult GetViewportOrg(Unit* pUnit, int32_t* plX, int32_t* plY) override
    {
        return Forward(pUnit, &IASView::GetViewportOrg, plX, plY);
    }
    KvResult EnableAutoScrollByFollowingCursor(Unit* pUnit, uint8_t bEnable) override
    {
        return Forward(pUnit, &IASView::EnableAutoScrollByFollowingCursor, bEnable);
    }
    KvResult PreferenceForVideoContent(Unit* pUnit, uint8_t bYes) override
    {
        return Forward(pUnit, &IASView::PreferenceForVideoContent, bYes);
    }
    KvResult Snapshot(Unit* pUnit, uint8_t bBlendCursor, BitmapHandle* phBitmap) override
    {
        return Forward(pUnit, &IASSnapshot::Snapshot, bBlendCursor, phBitmap);
    }
    KvResult Control_SyncClipboardData(Unit* pUnit, const void* pData, uint32_t ulDataLen) override
    {
        return Forward(pUnit, &IASControl::Control_SyncClipboardData, pData, ulDataLen);
    }
    KvResult Control_SetAppData(Unit* pUnit, uint32_t appdata) override
    {
        return Forward(pUnit, &IASControl::Control_SetAppData, appdata);
    }
    KvResult OnDisplayChange(Unit* pUnit) override { return Forward(pUnit, &IASViewWin::OnDisplayChange); }
    KvResult TakeKeyboardFocus(Unit* pUnit) override { return Forward(pUnit, &IASViewWin::TakeKeyboardFocus); }
    KvResult SetRenderMethod(Unit* pUnit, int32_t mode) override
    {
        return Forward(pUnit, &IASViewWin::SetRenderMethod, mode);
    }
    KvResult GetRenderMethod(Unit* pUnit, int32_t* pmode) override
    {
        return Forward(pUnit, &IASViewWin::GetRenderMethod, pmode);
    }

    KvResult EnableFeed(Unit* pUnit) override { return Forward(pUnit, &Unit::EnableFeed, true); }
    KvResult DisableFeed(Unit* pUnit) override { return Forward(pUnit, &Unit::EnableFeed, false); }
    KvResult FeedI420Data(Unit* pUnit, const uint8_t* pData, uint32_t ulDataLen, uint32_t ulWidth,
                          uint32_t ulHeight) override
    {
        return Forward(pUnit, &Unit::FeedI420Data, pData, ulDataLen, {ulWidth, ulHeight});
    }

    // A view that knows no modes counts as being in the first.
    KvResult SetInteractiveMode(Unit* pUnit, int32_t mode) override
    {
        const KvResult result = Forward(pUnit, &IASViewExtension::SetInteractiveMode, mode);
        return result == kNotImplemented && mode == kInteractiveViewOnly ? kOk : result;
    }
    KvResult GetInteractiveMode(Unit* pUnit, int32_t* pmode) override
    {
        const KvResult result = Forward(pUnit, &IASViewExtension::GetInteractiveMode, pmode);
        if (result == kNotImplemented && pmode)
            *pmode = kInteractiveViewOnly;
        return result == kNotImplemented ? kOk : result;
    }

    KvResult ViewReserved1(Unit* pUnit, const void* pValue) override { return Reserved(pUnit, pValue); }
    KvResult ViewReserved2(Unit* pUnit, const void* pValue) override { return Reserved(pUnit, pValue); }
    KvResult ViewReserved3(Unit* pUnit, uintptr_t, uintptr_t) override { return Reserved(pUnit); }
    KvResult ViewReserved4(Unit* pUnit) override { return Reserved(pUnit); }
    KvResult ViewReserved5(Unit* pUnit, uintptr_t, uintptr_t, uintptr_t, uintptr_t) override { return Reserved(pUnit); }
    KvResult ViewReserved6(Unit* pUnit, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) override
    {
        return Reserved(pUnit);
    }
    KvResult ViewReserved7(Unit* pUnit) override { return Reserved(pUnit); }
    KvResult ViewReserved8(Unit* pUnit, uintptr_t, uintptr_t, uintptr_t, uintptr_t) override { return Reserved(pUnit); }
    KvResult ViewReserved9(Unit* pUnit) override { return Reserved(pUnit); }
    KvResult ViewReserved10(Unit* pUnit) override { return Reserved(pUnit); }
    KvResult ViewReserved11(Unit* pUnit, uintptr_t, uintptr_t, uintptr_t) override { return Reserved(pUnit); }
    KvResult ViewReserved12(Unit* pUnit, uintptr_t, uintptr_t) override { return Reserved(pUnit); }
    KvResult ViewReserved13(Unit* pUnit, uintptr_t) override { return Reserved(pUnit); }
    KvResult ViewReserved14(Unit* pUnit, uintptr_t, uintptr_t, uintptr_t) override { return Reserved(pUnit); }
    KvResult ViewReserved15(Unit* pUnit, uintptr_t, uintptr_t) override { return Reserved(pUnit); }
    KvResult ViewReserved16(Unit* pUnit, uintptr_t) override { return Reserved(pUnit); }
    KvResult ViewReserved17(Unit* pUnit, uintptr_t, uintptr_t) override { return Reserved(pUnit); }
    KvResult ViewReserved18(Unit* pUnit, uintptr_t) override { return Reserved(pUnit); }
    KvResult ViewReserved19(Unit* pUnit) override { return Reserved(pUnit); }
    KvResult ViewReserved20(Unit* pUnit, uintptr_t) override { return Reserved(pUnit); }
};

} // namespace vantu
