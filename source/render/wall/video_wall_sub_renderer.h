#pragma once

#include "core/component.h"
#include "core/frames/input_guard.h"
#include "core/memory/retired_blocks.h"
#include "render/wall/wall_window.h"

namespace vantu {

// One tile as the host sees it. It holds no reference on its wall, and only traces once the wall has gone.
class CVideoWallSubRenderer final : public CComponent<CWallWindowPort<IVideoWallSubRenderer>, CVideoInputGuard>
{
public:
    [[nodiscard]] static KvResult CreateInstance(CWallHub* pHub, WndId idParent, IVideoWallSubRenderer** ppOut)
    {
        return CreateComponent<CVideoWallSubRenderer>(ppOut, pHub, idParent);
    }
    [[nodiscard]] bool Init(CWallHub* pHub, WndId idParent);
    ~CVideoWallSubRenderer() override;
    // A host may pass a destroyed tile where its own input would do: its storage is not the host's next object's.
    static void operator delete(void* pBlock, size_t cbBlock) { CRetiredBlocks::Instance().Retire(pBlock, cbBlock); }

    [[nodiscard]] KvResult NonDelegatingQueryInterface(const KvIid& iid, void** ppOut) override;

    KvResult ReceiveVideoFrame(IVideoFrame* pFrame, uint32_t ulTimestamp, const VideoFrameExtraInfo* pExtra) override;
    KvResult MoveSubRenderer(const VantuRect* pRect) override;
    KvResult ShowSubRenderer(bool bVisible) override;
    KvResult SetAspectRatio(RenderAspectRatioMode mode) override;
    KvResult GetAspectRatio(RenderAspectRatioMode*) override { return kNotImplemented; }
    KvResult SetMirroring(bool bMirrorXAxis, bool bMirrorYAxis) override;
    KvResult GetMirroring(bool*, bool*) override { return kNotImplemented; }
    KvResult ClearVideo() override;

private:
    static constexpr const char* kName = "CVideoWallSubRenderer";

    const CWallWindow& Window() const override { return m_window; }

    CWallWindow m_window{this, kName};
};

} // namespace vantu
