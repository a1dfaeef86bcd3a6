#pragma once

#include "render/common/picture_copier.h"
#include "render/object/render_object.h"
#include "render/object/ro_regions.h"

#include <map>
#include <memory>

namespace vantu {

// All of a render object that touches no drawing interface: the settings, the dirty area, the pictures and the cursor.
class CRenderObjectBaseImp : public CRenderObject
{
public:
    ~CRenderObjectBaseImp() override;

    void ClearRaw() override { m_regions.Reset(); }
    void SetBackgroundColor(COLORREF color) override { m_backgroundColor = color; }
    void SetAspectRatio(LayoutMode enlargeMode, LayoutMode shrinkMode) override;
    void SetOffset(VantuPoint offset) override { m_layout.offset = offset; }
    void SetLayoutCallback(LayoutCallback pfnCallback, void* pContext) override;
    void SetMirroring(Mirroring mirroring) override { m_mirroring = mirroring; }
    void SetPicObject(uint32_t ulId, const RenderPicDesc& desc) override;
    void RemovePicObject(uint32_t ulId) override { m_mapPicObjs.erase(ulId); }
    void SetCursor(const RenderCursorDesc& shape, const VantuRect& rect) override;
    void RemoveCursor() override { m_pCursorObj.reset(); }
    void SetBltMode(BltMode mode) override { m_bltMode = mode; }
    [[nodiscard]] bool UpdateRenderRegion(const VantuRect& region) override;
    bool IsWindowThreadBound() const override { return false; }
    VantuSize GetBackBufferSize() const override { return {-1, -1}; }
    std::optional<PictureLayout> GetPictureRect(VantuSize picture) const override;

    // What a back end has made of a picture or a cursor shape: a texture, a converted bitmap, an icon. It is made at
    // the next drawing and freed when the bitmap or the shape changes.
    struct BackEndObject
    {
        virtual ~BackEndObject() = default;
    };

protected:
    struct PicObject
    {
        RenderPicDesc desc;
        std::unique_ptr<BackEndObject> pRef;

        bool IsHidden() const { return desc.mask & kPicHidden; }
    };

    struct CursorObject
    {
        RenderCursorDesc shape;
        VantuRect rect;
        std::unique_ptr<BackEndObject> pRef;
    };

    CRenderObjectBaseImp(HWND hWnd, CCscHelper* pCscHelper) : m_hWnd(hWnd), m_copier(pCscHelper, this) {}

    bool HasRenderRegion() const { return m_renderRegion.width > 0 && m_renderRegion.height > 0; }
    // The render region as the back buffer sees it.
    VantuRect Area() const { return RectOf(SizeOf(m_renderRegion)); }
    VantuRect FrameDestination(const RawDesc& raw) const;
    // In a buffer sized by GetEvenSize; nothing when no cursor is to be drawn.
    std::optional<VantuRect> CursorRectInBuffer(const RawDesc& raw, const VantuSize* pCursorSpace) const;

    // The dirty area survives frames that are skipped or fail; reset m_regions once it has been copied.
    void AddDirtyRects(const RawDesc& raw, std::span<const VantuRect> dirty);
    void MarkAllDirty(const RawDesc& raw);

    // Keeps the descriptions, as when the device goes.
    void FreeBackEndObjects();
    // For the destructor of a back end, which must outlive its objects.
    void RemovePicturesAndCursor();

    const HWND m_hWnd;
    const CPictureCopier m_copier;
    CRO_Regions m_regions;
    std::map<uint32_t, PicObject> m_mapPicObjs;
    std::unique_ptr<CursorObject> m_pCursorObj;
    VantuRect m_renderRegion{};
    COLORREF m_backgroundColor = 0;
    LayoutSettings m_layout;
    Mirroring m_mirroring;
    BltMode m_bltMode = BltMode::kPlain;
};

} // namespace vantu
