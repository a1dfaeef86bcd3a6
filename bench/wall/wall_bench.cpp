// How the cost of a pass grows with the number of tiles, and what a pass uploads when nothing has changed. The worker's
// pass is run directly, on each Direct3D; the worst of them is reported.
#include "render/model/render_context_win.h"
#include "render/support/scripted_direct3d.h"
#include "render/support/test_window.h"
#include "render/wall/wnd_tree.h"
#include "support/bench.h"
#include "vantu/content.h"
#include "vantu/vantu.h"

#include <algorithm>
#include <cstdlib>

namespace vantu {
namespace {

constexpr VantuSize kTile{160, 90};
constexpr VantuSize kFrame{320, 180};
constexpr int kRounds = 5;

// A square grid of video tiles that fills a window of its own.
class CGrid
{
public:
    CGrid(int32_t lSide, VantuPoint position)
        : m_ids(size_t(lSide) * lSide), m_window({lSide * kTile.width, lSide * kTile.height})
    {
        const VantuRect area{0, 0, lSide * kTile.width, lSide * kTile.height};
        m_window.MoveTo(position);
        if (Failed(CRenderContextWin::CreateInstance(m_window.Handle(), area, m_pContext.Put())))
            std::abort(); // a figure without a context would measure nothing
        m_tree.CreateWnd(nullptr, this, area);
        for (int32_t i = 0; i < lSide * lSide; ++i)
            m_tree.CreateWnd(this, &m_ids[i],
                             {i % lSide * kTile.width, i / lSide * kTile.height, kTile.width, kTile.height});
        DrawNewFrames();
    }

    double Tiles() const { return double(m_ids.size()); }

    void Draw()
    {
        if (m_tree.Draw(*m_pContext) != kOk)
            std::abort();
    }

    void DrawNewFrames()
    {
        std::swap(m_pFrame, m_pOtherFrame);
        for (const char& id : m_ids)
            m_tree.Find(&id)->SetFrame(m_pFrame, {});
        Draw();
    }

private:
    const std::vector<char> m_ids;
    CTestWindow m_window;
    RefPtr<IVideoFrame> m_pFrame = MakeFrameOf(Image::Bars(kFrame), vtI420);
    RefPtr<IVideoFrame> m_pOtherFrame = MakeFrameOf(Image::GreyNoise(kFrame), vtI420);
    RefPtr<IRenderContext> m_pContext;
    CWndTree m_tree;
};

void Run()
{
    double dTileRatio = 0;
    size_t nUnchangedUploads = 0;
    for (const BackEnd backEnd : {BackEnd::kDirect3D9, BackEnd::kDirect3D9Ex, BackEnd::kDirect3D11}) {
        CScriptedDirect3D direct3d(backEnd);
        CGrid few(2, {0, 0});
        CGrid many(5, {400, 0});
        if (direct3d.LiveDevices() != 2)
            std::abort();

        const double dPassRatio =
            bench::MedianRatio([&] { many.DrawNewFrames(); }, [&] { few.DrawNewFrames(); }, kRounds);
        dTileRatio = std::max(dTileRatio, dPassRatio * few.Tiles() / many.Tiles());

        const auto uploads = [&] { return direct3d.Calls("Lock") + direct3d.Calls("UpdateTexture"); };
        const size_t nBefore = uploads();
        many.Draw();
        nUnchangedUploads += uploads() - nBefore;
    }
    bench::Report("tile_25_vs_4", dTileRatio);
    bench::Report("unchanged_uploads", double(nUnchangedUploads));
}

} // namespace
} // namespace vantu

int main()
{
    auto& content = *static_cast<vantu::GContent*>(vantu::GetAPISet(vantu::kApiSetContent));
    content.Init();
    vantu::Run();
    content.Uninit();
}
