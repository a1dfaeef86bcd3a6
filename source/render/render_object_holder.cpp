/*
 * Keeps a render object in use and replaceable: settings are stored here before they go to the
 * current object, so ReplaceRenderObject can destroy it, create another and hand over the same
 * state. Drawing and region changes run through RunSteppingDown, which swaps a failing object for
 * the next lower method and repeats the call. m_methodmode is the request and m_methodmode_real
 * the method in use; stepping down changes only the second. Init comes before drawing, since it
 * sets the window and its thread and creates the first object.
 */
#include "render/render_object_holder.h"

#include "render/common/window_geometry.h"
#include "render/render_object_factory.h"

namespace vantu {
namespace {

// A COLORREF has red in its lowest byte: red 0x11, green 0x22 and blue 0x33 give 0x00332211.
COLORREF ToColorRef(const VantuColor& color)
{
    return RGB(color.red, color.green, color.blue);
}

} // namespace

bool CRenderObjectHolder::Init(HWND hWnd)
{
    const COperationTrace trace = m_trace("Init");
    m_hWnd = hWnd;
    m_dwWindowThreadId = GetWindowThreadProcessId(hWnd, nullptr);
    if (!IsWindowThread())
        trace.Warning(", Init expect be done using the same thread as the window!");

    // Stored before the object is created, because ApplyRenderObjectSettings hands this region to
    // it.
    m_settings.region = ClientArea(hWnd);
    ReplaceRenderObject(m_methodmode);
    return m_pRenObj || trace.Error(" NULL == m_pRenObj!");
}

void CRenderObjectHolder::Uninit()
{
    const COperationTrace trace = m_trace("Uninit");
    // A thread id of 0 means that Init has not run, so there is no window thread to compare with.
    if (m_dwWindowThreadId != 0 && !IsWindowThread())
        trace.Warning(", Uninit expect be done using the same thread as the window!");

    // Reset directly and not through DestroyRenderObject, which on another thread would only defer
    // the object. Both kinds of object have to go before m_cscHelper is shut down below, as they
    // were created with a pointer to it.
    m_pRenObj.reset();
    m_vecDeferred.clear();
    if (!m_settings.pictures.empty())
        trace.Error(" pic not deleted %d!", int(m_settings.pictures.size()));

    m_settings = {};
    m_methodmode = m_methodmode_real = kRenderMethodDirect3D;
    m_cscHelper.Uninit();
    m_hWnd = nullptr;
    m_dwWindowThreadId = 0;
}

void CRenderObjectHolder::CheckOwnerThread()
{
    if (IsWindowThread())
        m_vecDeferred.clear();
}

KvResult CRenderObjectHolder::AddPicture(uint32_t ulId, const RenderPicDesc* pPicDesc)
{
    const COperationTrace trace = m_trace("AddPicture");
    if (!pPicDesc)
        return trace.Refuse("ulId = %u,pPicDesc is empty.", ulId);
    if (!pPicDesc->bitMap)
        return trace.Refuse("ulId = %u,pPicDesc->bitMap is empty.", ulId);

    CheckOwnerThread();
    trace.Info("  ulId = %u,mask = 0x%x,(%d,%d,%d,%d),alpha = %u.", ulId, pPicDesc->mask, pPicDesc->left, pPicDesc->top,
               pPicDesc->right, pPicDesc->bottom, pPicDesc->alpha);
    // An id already in use gets the new description. The entry is kept even while there is no
    // object, and the next one receives it.
    m_settings.pictures[ulId] = *pPicDesc;
    if (m_pRenObj)
        m_pRenObj->SetPicObject(ulId, *pPicDesc);
    return kOk;
}

KvResult CRenderObjectHolder::DelPicture(uint32_t ulId)
{
    CheckOwnerThread();
    m_trace("DelPicture").Info("  ulId = %u.", ulId);
    // erase returns 0 for an unknown id, so the object hears only of pictures that were stored.
    // The result is kOk either way.
    if (m_settings.pictures.erase(ulId) && m_pRenObj)
        m_pRenObj->RemovePicObject(ulId);
    return kOk;
}

KvResult CRenderObjectHolder::GetPicture(uint32_t ulId, RenderPicDesc* pPicDesc)
{
    const COperationTrace trace = m_trace("GetPicture");
    if (!pPicDesc)
        return trace.Refuse("ulId = %u,pPicDesc is empty.", ulId);

    CheckOwnerThread();
    trace.Info("  ulId = %u.", ulId);
    // Answers from the stored settings, so it works without a render object.
    const auto found = m_settings.pictures.find(ulId);
    if (found == m_settings.pictures.end()) {
        trace.Warning(" can not found the picture. ulId = %u.", ulId);
        return kNothingDone;
    }
    *pPicDesc = found->second;
    return kOk;
}

KvResult CRenderObjectHolder::SetBackgroundColor(const VantuColor* pcolor)
{
    const COperationTrace trace = m_trace("SetBackgroundColor");
    if (!pcolor)
        return trace.Refuse("pcolor is empty.");

    CheckOwnerThread();
    trace.Info(" rgb(%u,%u,%u).", pcolor->red, pcolor->green, pcolor->blue);
    m_settings.backgroundColor = *pcolor;
    if (m_pRenObj)
        m_pRenObj->SetBackgroundColor(ToColorRef(*pcolor));
    return kOk;
}

KvResult CRenderObjectHolder::GetBackgroundColor(VantuColor* pcolor)
{
    const COperationTrace trace = m_trace("GetBackgroundColor");
    if (!pcolor)
        return trace.Refuse("pcolor is empty.");

    CheckOwnerThread();
    trace.Info(".");
    *pcolor = m_settings.backgroundColor;
    return kOk;
}

KvResult CRenderObjectHolder::SetRenderMethod(RenderMethod mode)
{
    const COperationTrace trace = m_trace("SetRenderMethod");
    if (mode != kRenderMethodGdi && mode != kRenderMethodDirect3D)
        return trace.Refuse("mode = %d.", mode);

    CheckOwnerThread();
    trace.Info(" mode = %d.", int(mode));
    m_methodmode = mode;
    // Compares with the method in use, not the earlier request. After a step down to GDI, asking
    // for Direct3D again makes a new attempt, while asking for GDI keeps the present object.
    if (mode != m_methodmode_real || !m_pRenObj)
        ReplaceRenderObject(mode);
    // Also kOk when Direct3D was asked for and GDI was what could be had; GetRenderMethod tells
    // which it is.
    return m_pRenObj ? kOk : kFailed;
}

KvResult CRenderObjectHolder::GetRenderMethod(RenderMethod* pmode)
{
    const COperationTrace trace = m_trace("GetRenderMethod");
    if (!pmode)
        return trace.Refuse("pmode is empty.");

    CheckOwnerThread();
    trace.Info(".");
    *pmode = m_methodmode_real;
    return kOk;
}

KvResult CRenderObjectHolder::OnDisplayChange()
{
    CheckOwnerThread();
    m_trace("OnDisplayChange").Info(".");
    // Rebuilds even an object that still works. Passing the requested method gives Direct3D
    // another chance after an earlier step down.
    ReplaceRenderObject(m_methodmode);
    return m_pRenObj ? kOk : kFailed;
}

KvResult CRenderObjectHolder::Snapshot(const RawDesc* pRaw, const SnapshotCursor* pCursor, BitmapHandle* phBitmap)
{
    const COperationTrace trace = m_trace("Snapshot");
    if (!phBitmap)
        return trace.Refuse("phBitmap is empty.");

    *phBitmap = nullptr;
    // The caller's handle is already null here, so a call without a frame leaves no old value in
    // it.
    if (!pRaw) {
        trace.Info(" get nothing.");
        return kNothingDone;
    }
    *phBitmap = OutputToHBITMAP(*pRaw, &m_cscHelper, m_trace.pObject, pCursor);
    if (!*phBitmap) {
        trace.Error(" OutputToHBITMAP failed.");
        return kFailed;
    }
    return kOk;
}

void CRenderObjectHolder::SetAspectRatio(LayoutMode enlargeMode, LayoutMode shrinkMode)
{
    m_settings.layout.enlargeMode = enlargeMode;
    m_settings.layout.shrinkMode = shrinkMode;
    if (m_pRenObj)
        m_pRenObj->SetAspectRatio(enlargeMode, shrinkMode);
}

void CRenderObjectHolder::SetOffset(VantuPoint offset)
{
    m_settings.layout.offset = offset;
    if (m_pRenObj)
        m_pRenObj->SetOffset(offset);
}

void CRenderObjectHolder::SetLayoutCallback(LayoutCallback pfnCallback, void* pContext)
{
    m_settings.layout.pfnCallback = pfnCallback;
    m_settings.layout.pCallbackContext = pContext;
    if (m_pRenObj)
        m_pRenObj->SetLayoutCallback(pfnCallback, pContext);
}

void CRenderObjectHolder::SetMirroring(Mirroring mirroring)
{
    m_settings.mirroring = mirroring;
    if (m_pRenObj)
        m_pRenObj->SetMirroring(mirroring);
}

void CRenderObjectHolder::SetCursor(const RenderCursorDesc& shape, const VantuRect& rect)
{
    m_settings.cursor = {shape, rect};
    if (m_pRenObj)
        m_pRenObj->SetCursor(shape, rect);
}

void CRenderObjectHolder::RemoveCursor()
{
    m_settings.cursor.reset();
    if (m_pRenObj)
        m_pRenObj->RemoveCursor();
}

void CRenderObjectHolder::SetBltMode(BltMode mode)
{
    m_settings.bltMode = mode;
    if (m_pRenObj)
        m_pRenObj->SetBltMode(mode);
}

void CRenderObjectHolder::ClearRaw()
{
    // Nothing is stored for this one: frames are not among the settings, so a new object has none
    // to forget.
    if (m_pRenObj)
        m_pRenObj->ClearRaw();
}

std::optional<PictureLayout> CRenderObjectHolder::GetPictureRect(VantuSize picture) const
{
    return m_pRenObj ? m_pRenObj->GetPictureRect(picture) : std::nullopt;
}

// With Direct3D in use, a failed attempt brings in a GDI object and the same call runs on it; if
// that fails too, there is no lower method and the result is kFailed. The loop also ends when no
// new object could be created. The attempt takes the object as a parameter because m_pRenObj
// changes between passes.
template <typename Attempt>
KvResult CRenderObjectHolder::RunSteppingDown(const char* szOperation, const char* szCall, Attempt attempt)
{
    while (m_pRenObj) {
        if (attempt(*m_pRenObj))
            return kOk;

        const COperationTrace trace = m_trace(szOperation);
        trace.Error(" ,%s failed! downgrade level.", szCall);
        const auto lower = GetNextLevelMethodMode(m_methodmode_real);
        if (!lower) {
            trace.Error(" ,GetNextLevelMethodMode failed!");
            break;
        }
        ReplaceRenderObject(*lower);
    }
    return kFailed;
}

KvResult CRenderObjectHolder::Render(const RawDesc& raw, std::span<const VantuRect> dirty,
                                     const VantuSize* pCursorSpace)
{
    // A replacement gets the same dirty rectangles although it has no earlier frame. The GDI
    // object copes because its raw buffer does not yet fit the frame, which makes PrepareRawBuffer
    // mark everything dirty.
    return RunSteppingDown("DoRender", "m_pRenObj->Render",
                           [&](CRenderObject& object) { return object.Render(raw, dirty, pCursorSpace); });
}

KvResult CRenderObjectHolder::RenderBkgnd()
{
    return RunSteppingDown("DoRender", "m_pRenObj->RenderBkgnd",
                           [](CRenderObject& object) { return object.RenderBkgnd(); });
}

KvResult CRenderObjectHolder::UpdateRenderRegion(const char* szOperation, const VantuRect& region)
{
    // Stored first, so that an object created while stepping down starts with the new region and
    // not the previous one.
    m_settings.region = region;
    return RunSteppingDown(szOperation, "UpdateRenderRegion",
                           [&](CRenderObject& object) { return object.UpdateRenderRegion(region); });
}

void CRenderObjectHolder::ReplaceRenderObject(RenderMethod mode)
{
    // The old object leaves m_pRenObj first; CreateRenderObject relies on finding it null.
    DestroyRenderObject();
    CreateRenderObject(mode);
    if (m_pRenObj)
        ApplyRenderObjectSettings();
}

void CRenderObjectHolder::CreateRenderObject(RenderMethod mode)
{
    if (mode == kRenderMethodDirect3D) {
        m_pRenObj = m_use == Use::kVideo ? CRenderObjectFactory::CreateD3DObject(m_hWnd, &m_cscHelper)
                                         : CRenderObjectFactory::CreateD3DObject_AS(m_hWnd, &m_cscHelper);
    }
    // Has to stand between the two attempts: at this point an object can only be a Direct3D one.
    // After the GDI object is created, the same test would report Direct3D for it.
    m_methodmode_real = m_pRenObj ? kRenderMethodDirect3D : kRenderMethodGdi;
    if (!m_pRenObj)
        m_pRenObj = CRenderObjectFactory::CreateGDIObject(m_hWnd, &m_cscHelper);
}

void CRenderObjectHolder::DestroyRenderObject()
{
    // An object bound to the window's thread is parked when another thread gives it up, and
    // CheckOwnerThread destroys it later on the right one. The move leaves m_pRenObj null, so the
    // reset below then does nothing.
    if (m_pRenObj && m_pRenObj->IsWindowThreadBound() && !IsWindowThread())
        m_vecDeferred.push_back(std::move(m_pRenObj));
    m_pRenObj.reset();
}

// A device that cannot be made for the region shows again at the next drawing, which then steps down.
void CRenderObjectHolder::ApplyRenderObjectSettings()
{
    const LayoutSettings& layout = m_settings.layout;
    m_pRenObj->SetBackgroundColor(ToColorRef(m_settings.backgroundColor));
    m_pRenObj->SetAspectRatio(layout.enlargeMode, layout.shrinkMode);
    m_pRenObj->SetOffset(layout.offset);
    m_pRenObj->SetLayoutCallback(layout.pfnCallback, layout.pCallbackContext);
    m_pRenObj->SetMirroring(m_settings.mirroring);
    m_pRenObj->SetBltMode(m_settings.bltMode);
    // Only descriptions are handed over. What the former object had made of a picture or cursor
    // went with it, and the new one makes its own at the next drawing.
    for (const auto& [ulId, desc] : m_settings.pictures)
        m_pRenObj->SetPicObject(ulId, desc);
    if (m_settings.cursor)
        m_pRenObj->SetCursor(m_settings.cursor->shape, m_settings.cursor->rect);
    m_pRenObj->UpdateRenderRegion(m_settings.region);
}

} // namespace vantu
