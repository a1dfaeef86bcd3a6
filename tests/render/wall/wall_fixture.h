#pragma once

#include "render/renderer_fixture.h"
#include "support/wait.h"
#include "vantu/video_wall.h"

#include <span>

namespace vantu {

using Tile = RefPtr<IVideoWallSubRenderer>;

constexpr Rgb kWallColor = 0x0A1482;

constexpr VantuColor ColorOf(Rgb color)
{
    return {uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color), 0};
}

// The window through which a wall that this thread has made gets its messages, or null.
inline HWND FindHiddenWindow()
{
    HWND hWnd = nullptr;
    while ((hWnd = FindWindowExW(nullptr, hWnd, nullptr, nullptr))) {
        char szClass[256] = {};
        GetClassNameA(hWnd, szClass, sizeof(szClass));
        if (std::string_view(szClass).starts_with("CVideoWallRenderer_") &&
            GetWindowThreadProcessId(hWnd, nullptr) == GetCurrentThreadId())
            break;
    }
    return hWnd;
}

// A wall that fills the window and draws on change.
class WallTest : public DrawingTest
{
protected:
    void Start(BackEnd backEnd, const VantuRect& area = kWholeWindow)
    {
        Stop();
        Choose(backEnd);
        m_log.Clear();
        ASSERT_EQ(m_content.CreateVideoWallRenderer(m_window.Handle(), &area, m_pWall.Put()), kOk);
        m_pWall->SetRenderStrategy(kRenderOnChange);
        Paint(m_pWall, kWallColor);
        m_window.onPaint = [this] { m_pWall->Update(); };
    }

    void Stop()
    {
        m_window.onPaint = nullptr;
        m_pWall.Reset();
    }

    ~WallTest() override { Stop(); }

    template <class Window>
    static void Paint(const Window& pWindow, Rgb rgb)
    {
        const VantuColor color = ColorOf(rgb);
        pWindow->SetBackgroundColor(&color);
    }

    template <class Parent>
    static Tile AddTile(const Parent& pParent, const VantuRect& rect, Rgb color = 0)
    {
        Tile pTile;
        EXPECT_EQ(pParent->CreateSubRenderer(pTile.Put()), kOk);
        Paint(pTile, color);
        pTile->MoveSubRenderer(&rect);
        return pTile;
    }

    static void Send(const Tile& pTile, const RefPtr<IVideoFrame>& pFrame, uint32_t ulFlags = 0)
    {
        const VideoFrameExtraInfo extra{.ulFlags = ulFlags};
        EXPECT_EQ(pTile->ReceiveVideoFrame(pFrame.Get(), 0, &extra), kOk);
    }

    static Image Wall(VantuSize size = kWindowSize) { return Image(size, kWallColor); }

    void Resize(VantuSize size)
    {
        const VantuRect area{0, 0, size.width, size.height};
        m_window.Resize(size);
        m_pWall->MoveRenderer(&area);
    }

    void SetMethod(RenderMethod method) { Query<IVideoWallRendererWin>(m_pWall)->SetRenderMethod(method); }

    // How many devices the chosen back end has made.
    size_t DevicesMade() const
    {
        constexpr const char* kClasses[] = {"GDI", "D3d9", "D3d9Ex", "D3d11"};
        return m_log.Count(std::string("CDrawCtx_") + kClasses[size_t(m_backEnd)] + "::CreateDevice(), end");
    }

    // Without this, a broken Direct3D back end would pass as GDI, or as one that is revived over and over.
    bool StillOnItsFirstDevice() const
    {
        const size_t nDevices = m_backEnd == BackEnd::kGdi ? 0 : 1;
        return DevicesMade() == nDevices && m_direct3d.LiveDevices() == nDevices;
    }

    // Repairs need the messages.
    template <class Condition>
    [[nodiscard]] static bool PumpUntil(Condition condition)
    {
        return Eventually([&] {
            CTestWindow::PumpMessages();
            return condition();
        });
    }

    [[nodiscard]] bool PumpUntilTraced(std::string_view text, size_t nTimes = 1) const
    {
        return PumpUntil([&] { return m_log.Count(text) >= nTimes; });
    }

    RefPtr<IVideoWallRenderer> m_pWall;
};

// On each back end, which must stay the one that draws and must trace no errors.
class SoundWallTest : public WallTest, public testing::WithParamInterface<BackEnd>
{
protected:
    void SetUp() override
    {
        Start(GetParam());
        m_nLinesAtStart = m_log.Lines().size(); // Plain Direct3D 9 and GDI are reached by the failure of others.
    }

    void TearDown() override
    {
        EXPECT_TRUE(StillOnItsFirstDevice());
        const std::vector<CTraceLog::Line> lines = m_log.Lines();
        for (const CTraceLog::Line& line : std::span(lines).subspan(m_nLinesAtStart)) {
            if (line.level == kTraceError &&
                (!m_szExpectedError || line.strText.find(m_szExpectedError) == line.strText.npos))
                ADD_FAILURE() << line.strText;
        }
    }

    size_t m_nLinesAtStart = 0;
    const char* m_szExpectedError = nullptr;
};

} // namespace vantu
