#pragma once

#include "render/common/csc_helper.h"
#include "render/object/bitmap_output.h"
#include "render/object/render_object.h"

#include <map>
#include <memory>
#include <vector>

namespace vantu {

// What the video renderer and the sharing view both need around a render object. It creates the object, remembers every
// setting and gives it to each new one, steps down to GDI when Direct3D fails, and keeps Direct3D objects that were
// given up on another thread until the window's thread can destroy them.
//
// It has no lock: the owner calls it under its own. Traces are written in the owner's name.
class CRenderObjectHolder
{
public:
    enum class Use
    {
        kVideo,
        kSharing,
    };

    CRenderObjectHolder(const TraceOwner& owner, Use use) : m_trace(owner), m_use(use), m_cscHelper(owner) {}

    // Creates the first object, for the window's client area. Settings may be made before.
    [[nodiscard]] bool Init(HWND hWnd);
    // Destroys every object on the calling thread and forgets the settings; traces the wrong thread and leftover
    // pictures.
    void Uninit();

    // Destroys the objects that wait for the window's thread, if this is it. Owners call it first in each operation.
    void CheckOwnerThread();

    // Host operations that are the same in both owners, complete with their checks, traces and CheckOwnerThread.
    [[nodiscard]] KvResult AddPicture(uint32_t ulId, const RenderPicDesc* pPicDesc);
    [[nodiscard]] KvResult DelPicture(uint32_t ulId);
    [[nodiscard]] KvResult GetPicture(uint32_t ulId, RenderPicDesc* pPicDesc);
    [[nodiscard]] KvResult SetBackgroundColor(const VantuColor* pcolor);
    [[nodiscard]] KvResult GetBackgroundColor(VantuColor* pcolor);
    [[nodiscard]] KvResult SetRenderMethod(RenderMethod mode);
    [[nodiscard]] KvResult GetRenderMethod(RenderMethod* pmode);
    [[nodiscard]] KvResult OnDisplayChange();
    // kNothingDone and a null bitmap without pRaw. The owner traces the call itself.
    [[nodiscard]] KvResult Snapshot(const RawDesc* pRaw, const SnapshotCursor* pCursor, BitmapHandle* phBitmap);

    // As in CRenderObject. The bits of a cursor shape must stay put until RemoveCursor or a shape with another id.
    void SetAspectRatio(LayoutMode enlargeMode, LayoutMode shrinkMode);
    void SetOffset(VantuPoint offset);
    void SetLayoutCallback(LayoutCallback pfnCallback, void* pContext);
    void SetMirroring(Mirroring mirroring);
    void SetCursor(const RenderCursorDesc& shape, const VantuRect& rect);
    void RemoveCursor();
    void SetBltMode(BltMode mode);
    void ClearRaw();
    std::optional<PictureLayout> GetPictureRect(VantuSize picture) const;

    // As in CRenderObject, stepping down until it works; kFailed when not even GDI can be had. The first two trace as
    // the owner's DoRender, the third as szOperation.
    [[nodiscard]] KvResult Render(const RawDesc& raw, std::span<const VantuRect> dirty, const VantuSize* pCursorSpace);
    [[nodiscard]] KvResult RenderBkgnd();
    [[nodiscard]] KvResult UpdateRenderRegion(const char* szOperation, const VantuRect& region);

    RenderMethod RequestedMethod() const { return m_methodmode; }
    RenderMethod RealMethod() const { return m_methodmode_real; }
    size_t PictureCount() const { return m_settings.pictures.size(); }

private:
    struct Cursor
    {
        RenderCursorDesc shape;
        VantuRect rect;
    };

    struct Settings
    {
        VantuColor backgroundColor{};
        LayoutSettings layout;
        Mirroring mirroring;
        BltMode bltMode = BltMode::kPlain;
        std::map<uint32_t, RenderPicDesc> pictures;
        std::optional<Cursor> cursor;
        VantuRect region{};
    };

    bool IsWindowThread() const { return GetCurrentThreadId() == m_dwWindowThreadId; }
    void ReplaceRenderObject(RenderMethod mode);
    void CreateRenderObject(RenderMethod mode);
    void DestroyRenderObject();
    void ApplyRenderObjectSettings();

    template <typename Attempt>
    [[nodiscard]] KvResult RunSteppingDown(const char* szOperation, const char* szCall, Attempt attempt);

    const TraceOwner m_trace;
    const Use m_use;
    CCscHelper m_cscHelper;
    HWND m_hWnd = nullptr;
    DWORD m_dwWindowThreadId = 0;
    Settings m_settings;
    RenderMethod m_methodmode = kRenderMethodDirect3D;      // What the host asked for.
    RenderMethod m_methodmode_real = kRenderMethodDirect3D; // What m_pRenObj is.
    std::unique_ptr<CRenderObject> m_pRenObj;               // Null before Init, and when memory ran out.
    std::vector<std::unique_ptr<CRenderObject>> m_vecDeferred;
};

} // namespace vantu
