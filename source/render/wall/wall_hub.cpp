/*
 * Keeps what the wall shares with its sub renderers: the pool that bitmap copies come from and the
 * list of links still to be detached. A link stays listed from RegisterSubRenderer until its sub
 * renderer unregisters it or TakeSubRenderer removes it. DetachSubRenderers empties the list when
 * the wall goes, clearing each pHub under that link's lock.
 */
#include "render/wall/wall_hub.h"

#include "core/os/windows/bitmap.h"
#include "video/video_helper.h"

namespace vantu {

std::optional<PicturePixels> CWallHub::DuplicateBitmap2SimpleBuffer(BitmapHandle hBitmap)
{
    const COperationTrace trace = m_trace("DuplicateBitmap2SimpleBuffer");
    uint32_t ulWidth = 0;
    uint32_t ulHeight = 0;
    if (!trace.Step(GetBitmapSize(hBitmap, &ulWidth, &ulHeight), "GetBitmapSize"))
        return std::nullopt;
    const BGR32Bits pBits = GetBGR32Bits(hBitmap);
    if (!trace.Step(bool(pBits), "GetBGR32Bits"))
        return std::nullopt;

    // Worked out in 64 bits, because the pool takes a 32-bit size. 1920 by 1080 needs 8,294,400
    // bytes, but 32768 by 32768 needs 4,294,967,296, which a cast would cut to 0, so it is
    // refused.
    const uint64_t ullSize = PictureView::ContiguousSize(ColorSpace::kBGRA, ulWidth, ulHeight);
    BufferPtr pBuffer = ullSize <= UINT32_MAX ? m_pool.Alloc(uint32_t(ullSize)) : nullptr;
    if (!pBuffer) {
        trace.Error(" m_pool.GetBuffer failed! size = %d", int(ullSize));
        return std::nullopt;
    }

    (void)pBuffer->SetDataLength(uint32_t(ullSize)); // the buffer was taken for this size
    CVideoHelper::CopyRect32(PictureView::Contiguous(ColorSpace::kBGRA, pBits.get(), ulWidth, ulHeight),
                             PictureView::Contiguous(ColorSpace::kBGRA, pBuffer->Data(), ulWidth, ulHeight));
    return PicturePixels{std::move(pBuffer), {int32_t(ulWidth), int32_t(ulHeight)}};
}

void CWallHub::RegisterSubRenderer(std::shared_ptr<WallLink> pLink)
{
    m_trace("RegisterSubRenderer").Info(" pSubRenderer = 0x%p.", pLink->id);
    const CAutoLock lock(m_csSubRenderers);
    m_subRenderers.push_back(std::move(pLink));
}

void CWallHub::UnregisterSubRenderer(const std::shared_ptr<WallLink>& pLink)
{
    m_trace("UnregisterSubRenderer").Info(" pSubRenderer = 0x%p.", pLink->id);
    const CAutoLock lock(m_csSubRenderers);
    // Erases nothing if DetachSubRenderers has already taken the link.
    std::erase(m_subRenderers, pLink);
}

// One at a time and outside the list's lock, because a sub renderer that is making another holds its own lock and
// needs the list's. The new one is then on the list before its maker is detached.
void CWallHub::DetachSubRenderers()
{
    std::shared_ptr<WallLink> pLink = TakeSubRenderer();
    if (pLink)
        m_trace("Uninit").Error(" SOME SUBRENDERERS NOT BE DESTROYED!");
    for (; pLink; pLink = TakeSubRenderer()) {
        TraceObj(kTraceError, pLink->id, "CVideoWallSubRenderer::DetachWallRenderer() !!!");
        // Once this lock is held, no call is using the hub through this link, and later ones find
        // null.
        const CAutoLock lock(pLink->cs);
        pLink->pHub = nullptr;
    }
}

std::shared_ptr<WallLink> CWallHub::TakeSubRenderer()
{
    const CAutoLock lock(m_csSubRenderers);
    if (m_subRenderers.empty())
        return nullptr;
    // The caller's shared pointer keeps the link and its lock alive even if the sub renderer is
    // destroyed meanwhile.
    std::shared_ptr<WallLink> pLink = std::move(m_subRenderers.back());
    m_subRenderers.pop_back();
    return pLink;
}

} // namespace vantu
