// A call between "you" and one or more others, each with an engine of its own.
#include "participant.h"

#include "test_scene/test_scene.h"
#include "virtual_camera/virtual_camera.h"

#include <cmath>
#include <list>

using namespace vantu;

namespace {

constexpr uint32_t kReferenceSSRC = 1000;

// You watch every other participant, the first of them watches you, and the reference checks every
// stream. The order of the members matters: the network is declared before the participants that
// are given it, and so is destroyed after them.
class CCall
{
public:
    CCall(GVeneer& veneer, const Options& options);
    ~CCall();

    Measurements Run();

private:
    void OpenCameras();
    IVideoInput* CreateRenderer(CWindow::Pane& pane);
    void CreateWall(CWindow::Pane& pane);
    Measurements Measure() const;

    const Options& m_options;
    CWindow m_window{m_options.nWindowTop, L"Your camera", L"Received: encoded, encrypted, protected, decoded"};
    CNetwork m_network{m_options.dLossPercent, m_options.ulBandwidth};
    std::vector<std::unique_ptr<CVirtualCamera>> m_cameras;
    CParticipant m_reference; // Shown every stream without loss; it outlives every sender.
    // A list, because m_everybody points at its elements and adding one must not move the others.
    std::list<CParticipant> m_others;
    CParticipant m_you;
    std::vector<CParticipant*> m_everybody{&m_you};

    // Both belong to the engine of m_you, so they must be declared after it.
    VideoRenderer& m_render = *m_you.Engine().GetVideoRenderer();
    VideoWallRenderer& m_wall = *m_you.Engine().GetVideoWallRenderer();
    std::vector<IVideoRenderer*> m_renderers;
    std::vector<IVideoWallSubRenderer*> m_tiles;
    IVideoWallRenderer* m_hWall = nullptr;
};

CCall::CCall(GVeneer& veneer, const Options& options)
    : m_options(options), m_reference(veneer, m_network, kReferenceSSRC), m_you(veneer, m_network, 1)
{
    // With ulStreams at 0 there is still one other participant; the zero only selects a plain
    // renderer further down instead of a wall. Three streams give the others 2, 3 and 4, following
    // your own 1.
    for (uint32_t i = 0; i < std::max(options.ulStreams, 1U); ++i) {
        m_everybody.push_back(&m_others.emplace_back(veneer, m_network, 2 + i));
        m_you.Watch(m_others.back());
    }
    m_others.front().Watch(m_you);
    for (CParticipant* pParticipant : m_everybody)
        m_reference.Check(*pParticipant);
    OpenCameras();

    m_you.Show(m_you, CreateRenderer(m_window.left));
    if (options.ulStreams == 0)
        m_you.Show(m_others.front(), CreateRenderer(m_window.right));
    else
        CreateWall(m_window.right);
}

CCall::~CCall()
{
    m_network.Close();
    // Both callbacks use renderers that are about to be destroyed, while the window itself lives
    // until after this body.
    m_window.left.onPaint = m_window.right.onPaint = nullptr;
    // The participants are destroyed one by one, and each receives from the others.
    for (CParticipant* pParticipant : m_everybody)
        pParticipant->StopReceiving();
    m_reference.StopReceiving();
    for (IVideoRenderer* hRenderer : m_renderers)
        m_render.DestroyRenderer(hRenderer);
    for (IVideoWallSubRenderer* hTile : m_tiles)
        m_wall.DestroySubRenderer(hTile);
    m_wall.DestroyRenderer(m_hWall);
}

// You get the first real camera if there is one. Virtual cameras are listed in place of the real ones, so they come
// after.
void CCall::OpenCameras()
{
    for (CParticipant* pParticipant : m_everybody) {
        // A real camera is used only when no clip was named. You are first in m_everybody, so this
        // comes before any virtual camera of this call is plugged in.
        if (pParticipant == &m_you && m_options.source.empty() && m_you.CountCameras() > 0) {
            m_you.OpenCamera(0, m_options.size);
            continue;
        }
        // The number plugged in so far picks the scene, modulo kSceneCount, and is also the index
        // to open. If you have a real camera, the first of the others gets 0; otherwise you do,
        // and it gets 1.
        const auto ulIndex = static_cast<uint32_t>(m_cameras.size());
        m_cameras.push_back(CVirtualCamera::Plug({.ulScene = ulIndex % kSceneCount,
                                                  .ulWidth = m_options.size.ulWidth & ~1U,
                                                  .ulHeight = m_options.size.ulHeight & ~1U,
                                                  .strClipPath = m_options.source}));
        pParticipant->OpenCamera(ulIndex, m_options.size);
    }
}

IVideoInput* CCall::CreateRenderer(CWindow::Pane& pane)
{
    IVideoRenderer* hRenderer = nullptr;
    CHECK(m_render.CreateRenderer(pane.hWnd, &hRenderer));
    CHECK(m_render.SetAspectRatio(hRenderer, kAspectFit));
    pane.onPaint = [this, hRenderer](HDC) { m_render.Update(hRenderer); };
    return m_renderers.emplace_back(hRenderer);
}

void CCall::CreateWall(CWindow::Pane& pane)
{
    const VantuRect area{0, 0, CWindow::kPaneSize.width, CWindow::kPaneSize.height};
    CHECK(m_wall.CreateRenderer(pane.hWnd, &area, &m_hWall));
    CHECK(m_wall.SetRenderStrategy(m_hWall, kRenderOnChange));
    pane.onPaint = [this](HDC) { m_wall.Update(m_hWall); };

    const auto nTiles = static_cast<int32_t>(m_others.size());
    // As near to a square as holds them all: five tiles give ceil(2.24) = 3 columns and (5 + 2) /
    // 3 = 2 rows. There is at least one other participant, so neither divisor is zero.
    const auto nColumns = static_cast<int32_t>(std::ceil(std::sqrt(nTiles)));
    const int32_t nRows = (nTiles + nColumns - 1) / nColumns;
    const VantuSize cell{area.width / nColumns, area.height / nRows};
    for (int32_t i = 0; const CParticipant& other : m_others) {
        // Filled row by row: with three columns, tile 4 lands in column 1 of row 1, both counted
        // from 0.
        const VantuRect place{i % nColumns * cell.width, i / nColumns * cell.height, cell.width, cell.height};
        CHECK(m_wall.CreateSubRenderer(m_hWall, &m_tiles.emplace_back()));
        CHECK(m_wall.SubRenderer_MoveSubRenderer(m_tiles.back(), &place));
        CHECK(m_wall.SubRenderer_SetAspectRatio(m_tiles.back(), kAspectFit));
        m_you.Show(other, m_tiles.back());
        ++i;
    }
}

Measurements CCall::Run()
{
    for (CParticipant* pParticipant : m_everybody)
        pParticipant->Start();
    const auto eachSecond = [this] {
        for (CParticipant* pParticipant : m_everybody)
            pParticipant->ReportNetwork();
        return Measure();
    };
    RunWithProgress(m_window, m_options, eachSecond, &m_network);
    // Everyone stops before anyone concludes, and the window keeps running in between, so that
    // late pictures can still arrive before the final count.
    for (CParticipant* pParticipant : m_everybody)
        pParticipant->Stop();

    m_window.Run(kLastPicturesMs);
    for (CParticipant* pParticipant : m_everybody)
        pParticipant->Conclude();
    return Measure();
}

Measurements CCall::Measure() const
{
    Measurements total;
    for (const CParticipant* pParticipant : m_everybody)
        total += pParticipant->Measure();
    return total;
}

} // namespace

Measurements RunCall(GVeneer& veneer, const Options& options)
{
    // The temporary is destroyed once the result has been made, so the whole call is torn down
    // before the caller goes on.
    return CCall(veneer, options).Run();
}
