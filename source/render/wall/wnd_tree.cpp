/*
 * Creates and destroys windows, finds them by id and draws them in one pass that starts at the
 * root. Child windows are made and destroyed through their parent, while the root is held here.
 * The id map is not edited in these methods: it changes through the register and unregister
 * callbacks of the manager interface, which the root receives as *this.
 */
#include "render/wall/wnd_tree.h"

#include "core/trace.h"

namespace vantu {

void CWndTree::CreateWnd(WndId idParent, WndId idWnd, const VantuRect& rect)
{
    const TraceSite site{this, "CCmd_CreateWnd", "OnCmd"};
    if (idParent) {
        if (CInnerWnd* pParent = Find(idParent))
            pParent->CreateChild(idWnd, rect);
        else
            site.Error("idParent not found! m_idParent = %p", idParent);
    } else if (m_pRoot) {
        site.Error("root wnd existed! m_p->m_pRoot = %p", static_cast<void*>(m_pRoot.get()));
    } else {
        m_pRoot.reset(new (std::nothrow) CInnerWnd(idWnd, *this, nullptr, rect));
        site.Info("create root wnd. m_idWnd = %p,m_p->m_pRoot = %p", idWnd, static_cast<void*>(m_pRoot.get()));
    }
}

void CWndTree::DestroyWnd(CInnerWnd& wnd, WndId idWnd)
{
    if (CInnerWnd* pParent = wnd.Parent())
        return pParent->DestroyChild(wnd);

    TraceSite{this, "CCmd_DestoryWnd", "OnCmd"}.Info("destory root wnd! m_idWnd = %p,m_p->m_pRoot = %p", idWnd,
                                                     static_cast<void*>(m_pRoot.get()));
    // Traced first, while the pointer is still there to print. With the root gone, HasRoot is
    // false and a new root may be created.
    m_pRoot.reset();
}

CInnerWnd* CWndTree::Find(WndId id) const
{
    const auto found = m_mapWnds.find(id);
    return found == m_mapWnds.end() ? nullptr : found->second;
}

KvResult CWndTree::Draw(IRenderContext& context)
{
    // With its origin at 0 the far edges come to INT32_MAX, the largest value that fits.
    constexpr VantuRect kEverywhere{0, 0, INT32_MAX, INT32_MAX};
    m_pRoot->Prepare(kEverywhere, context);
    (void)context.RenderBegin(); // a failure is traced, and RenderEnd reports it
    m_pRoot->Render(kEverywhere, kEverywhere, context);
    return context.RenderEnd();
}

} // namespace vantu
