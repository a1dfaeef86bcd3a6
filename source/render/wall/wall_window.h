#pragma once

#include "render/wall/wall_hub.h"

namespace vantu {

// The host's side of one window, the wall's own or a sub renderer's. Each operation is traced as szOperation of the
// window's class, and succeeds without effect once the window is detached.
class CWallWindow
{
public:
    // The id is the object that the window belongs to.
    CWallWindow(WndId id, const char* szClass);

    // Before the link is shared, and so without its lock.
    void Attach(CWallHub& hub) VANTU_NO_THREAD_SAFETY_ANALYSIS { m_pLink->pHub = &hub; }
    const std::shared_ptr<WallLink>& Link() const { return m_pLink; }

    // Calls the worker's Post_ operation with the window's id and the arguments.
    template <class Operation, class... Args>
    [[nodiscard]] KvResult Post(const char* szOperation, Operation operation, const Args&... args) const
    {
        const CAutoLock lock(m_pLink->cs);
        if (CWallHub* pHub = HubFor(szOperation))
            (pHub->Worker().*operation)(m_pLink->id, args...);
        return kOk;
    }

    [[nodiscard]] KvResult SetBackgroundColor(const VantuColor* pcolor) const;
    [[nodiscard]] KvResult AddPicture(const char* szOperation, PictureLayer layer, uint32_t ulId,
                                      const RenderPicDesc* pDesc) const;
    [[nodiscard]] KvResult SetPicture(const char* szOperation, PictureLayer layer, uint32_t ulId,
                                      const RenderPicDesc* pDesc) const;
    [[nodiscard]] KvResult CreateSubRenderer(IVideoWallSubRenderer** ppSubRenderer) const;

    // For a pointer that must not be null.
    [[nodiscard]] KvResult RefuseEmpty(const char* szOperation, const char* szArgument) const;
    // Under the link's lock. Null, traced, once detached.
    CWallHub* HubFor(const char* szOperation) const VANTU_REQUIRES(m_pLink->cs);

private:
    const TraceOwner m_trace;
    const std::shared_ptr<WallLink> m_pLink;
};

// The operations that the wall's interface and a sub renderer's have in common, for the list of a CComponent.
template <class Interface>
class CWallWindowPort : public Interface
{
public:
    KvResult SetBackgroundColor(const VantuColor* pcolor) final { return Window().SetBackgroundColor(pcolor); }

    KvResult AddBackgroundPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) final
    {
        return Window().AddPicture(__func__, PictureLayer::kBackground, ulId, pPicDesc);
    }
    KvResult SetBackgroundPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) final
    {
        return Window().SetPicture(__func__, PictureLayer::kBackground, ulId, pPicDesc);
    }
    KvResult DelBackgroundPicture(uint32_t ulId) final
    {
        return Window().Post(__func__, &CWallWorker::Post_DelPic, PictureLayer::kBackground, ulId);
    }

    KvResult AddForegroundPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) final
    {
        return Window().AddPicture(__func__, PictureLayer::kForeground, ulId, pPicDesc);
    }
    KvResult SetForegroundPicture(uint32_t ulId, const RenderPicDesc* pPicDesc) final
    {
        return Window().SetPicture(__func__, PictureLayer::kForeground, ulId, pPicDesc);
    }
    KvResult DelForegroundPicture(uint32_t ulId) final
    {
        return Window().Post(__func__, &CWallWorker::Post_DelPic, PictureLayer::kForeground, ulId);
    }

    // Only the worker knows these.
    KvResult GetBackgroundColor(VantuColor*) final { return kNotImplemented; }
    KvResult GetBackgroundPicture(uint32_t, RenderPicDesc*) final { return kNotImplemented; }
    KvResult GetForegroundPicture(uint32_t, RenderPicDesc*) final { return kNotImplemented; }

    KvResult CreateSubRenderer(IVideoWallSubRenderer** ppSubRenderer) final
    {
        return Window().CreateSubRenderer(ppSubRenderer);
    }

private:
    // After the interface's own operations, so that their slots stay where a host expects them.
    virtual const CWallWindow& Window() const = 0;
};

} // namespace vantu
