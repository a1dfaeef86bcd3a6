/*
 * Gives drawing tests a real window and a scripted Direct3D, and renderer tests a video renderer
 * on top of them. Choose() or Start() selects the back end, the test draws, and Shows() compares
 * the window with an expected image. The recorded back end also tells the checks which traces and
 * which exceptions apply, so it has to match what the script was told.
 */
#pragma once

#include "render/support/scripted_direct3d.h"
#include "render/support/test_window.h"
#include "support/engine_fixture.h"
#include "vantu/video_renderer.h"

#include <thread>

namespace vantu {

constexpr VantuSize kWindowSize{192, 128};
constexpr VantuRect kWholeWindow{0, 0, kWindowSize.width, kWindowSize.height};

// For pictures that are scaled or have subsampled chroma.
constexpr Tolerance kFiltered{.nChannel = 4, .nEdge = 4};

// Returns only when the body has finished, so the body may refer to the caller's locals.
template <class Body>
void OnOtherThread(Body body)
{
    std::thread(body).join();
}

inline std::string NameOfParam(const testing::TestParamInfo<BackEnd>& info)
{
    return NameOf(info.param);
}

// A window and a scripted Direct3D. No device may outlive the test.
class DrawingTest : public EngineTest
{
protected:
    // Runs after the members of derived classes are gone, but while the script still exists to be
    // asked.
    ~DrawingTest() override { EXPECT_EQ(m_direct3d.LiveDevices(), 0U); }

    // Tests go through this and not through the script directly, since Shows() and MadeItsDevice()
    // depend on the recorded value.
    void Choose(BackEnd backEnd)
    {
        m_backEnd = backEnd;
        m_direct3d.Choose(backEnd);
    }

    // The screen, apart from GDI's label.
    testing::AssertionResult Shows(Image expected, Tolerance tolerance = {}) const
    {
        return m_window.Shows(m_backEnd == BackEnd::kGdi ? expected.Ignore(kGdiLabelArea) : expected, tolerance);
    }

    // Without this, a broken Direct3D back end would pass as GDI.
    bool MadeItsDevice() const
    {
        // Back ends trace the end of device creation in one of two forms, and either will do. GDI
        // is recognised by having no device at all.
        const std::string strClass = std::string("CRenderObject_") + NameOf(m_backEnd);
        return m_backEnd == BackEnd::kGdi ? m_direct3d.LiveDevices() == 0
                                          : m_log.Has(strClass + "::PrepareBackBuffer(), CreateDevice end.") ||
                                                m_log.Has(strClass + "::CreateDevice(), end");
    }

    // Declared before the window, so it is destroyed after it.
    CScriptedDirect3D m_direct3d;
    CTestWindow m_window{kWindowSize};
    BackEnd m_backEnd = BackEnd::kDirect3D9Ex;
};

// A video renderer in that window, which repaints as a host's would.
class RendererTest : public DrawingTest
{
protected:
    // A paint during the release of the members below would reach a renderer that is going away.
    ~RendererTest() override { m_window.onPaint = nullptr; }

    void Start(BackEnd backEnd, RenderThreadMethod method = kRenderOnCallerThread)
    {
        // The previous renderer goes before the script changes under it.
        Stop();
        Choose(backEnd);
        ASSERT_EQ(m_content.CreateVideoRenderer(m_window.Handle(), m_pRenderer.Put()), kOk);
        m_pWin = Query<IVideoRendererWin>(m_pRenderer);
        m_pWin->SetRenderThreadMethod(method);
        // Comes last, because a paint needs the renderer.
        m_window.onPaint = [this] { m_pRenderer->Update(); };
    }

    // Painting stops first, then both references go. It may be called when nothing has been
    // started.
    void Stop()
    {
        m_window.onPaint = nullptr;
        m_pWin.Reset();
        m_pRenderer.Reset();
    }

    KvResult Send(const RefPtr<IVideoFrame>& pFrame, uint32_t ulFlags = 0)
    {
        const VideoFrameExtraInfo extra{.ulFlags = ulFlags};
        return m_pRenderer->ReceiveVideoFrame(pFrame.Get(), 0, &extra);
    }

    KvResult Send(const Image& image) { return Send(MakeFrameOf(image, vtI420)); }

    // The window changes first, as the renderer is told only that something changed.
    void Resize(VantuSize size)
    {
        m_window.Resize(size);
        m_pWin->OnWindowPositionChange();
    }

    RenderMethod Method() const
    {
        RenderMethod method{};
        m_pWin->GetRenderMethod(&method);
        return method;
    }

    // Both checks are needed: the trace still shows a device after a later fall back to GDI, and
    // only the method reveals that.
    bool StillOnItsBackEnd() const
    {
        return MadeItsDevice() && (Method() == kRenderMethodGdi) == (m_backEnd == BackEnd::kGdi);
    }

    RefPtr<IVideoRenderer> m_pRenderer;
    RefPtr<IVideoRendererWin> m_pWin;
};

} // namespace vantu
