#pragma once

#include "render/wall/inner_wnd.h"

namespace vantu {

// All windows of a wall, by their ids. It holds render objects, so it must be emptied before their context goes.
class CWndTree final : private IInnerWndMgr
{
public:
    // Without a parent, the root.
    void CreateWnd(WndId idParent, WndId idWnd, const VantuRect& rect);
    // With all the windows inside it.
    void DestroyWnd(CInnerWnd& wnd, WndId idWnd);
    // Null when there is none.
    CInnerWnd* Find(WndId id) const;
    bool HasRoot() const { return bool(m_pRoot); }

    // One pass over a tree that has its root. Returns what RenderEnd does.
    [[nodiscard]] KvResult Draw(IRenderContext& context);

private:
    void RegisterWnd(WndId id, CInnerWnd* pWnd) override { m_mapWnds.emplace(id, pWnd); }
    void UnregisterWnd(WndId id) override { m_mapWnds.erase(id); }

    std::map<WndId, CInnerWnd*> m_mapWnds;
    std::unique_ptr<CInnerWnd> m_pRoot;
};

} // namespace vantu
