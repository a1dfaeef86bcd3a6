#pragma once

#include "screen/desktop.h"
#include "support/engine_fixture.h"
#include "vantu/sharing_capturer.h"
#include "vantu/sharing_view.h"

#include <bit>
#include <cstring>
#include <optional>

namespace vantu {

using Strings = std::vector<std::string>;

// Every sink of a capturer or a view. Events become lines such as "state 1"; data for the other side is kept whole.
class CHost final : public IASCapturerObserver_RealTime,
                    public IASCapturer_MirrorServerSink,
                    public IASControlPlayerSink,
                    public IASControlSink,
                    public IASAnnoSink
{
public:
    [[nodiscard]] bool WaitFor(const std::string& strEvent) const
    {
        return PumpUntil([&] { return events.Has(strEvent); });
    }
    // What follows the name in the newest such event; waits for the first.
    std::string ValueOf(const std::string& strName) const;

    CSharedList<std::string> events;
    CSharedList<std::string> data;
    std::function<void()> onEvent;

private:
    KvResult Note(std::string strEvent, std::initializer_list<int64_t> values = {});
    KvResult Keep(const void* pData, uint32_t ulLen);

    KvResult OnInitCapturer(uint32_t bSucceed) override { return Note("init", {bSucceed}); }
    KvResult OnSharingMsg251(uint32_t ulState) override { return Note("state", {ulState}); }
    KvResult OnSharingMsg253(uint32_t ulFlags) override { return Note("raised", {ulFlags}); }
    KvResult OnSharingMsg254(uint32_t ulFlags) override { return Note("cleared", {ulFlags}); }
    KvResult OnSharingMsg256() override { return Note("gone"); }
    KvResult OnDeviceInfo(int32_t lX, int32_t lY, uint32_t ulWidth, uint32_t ulHeight, const ASRgn* prgn) override
    {
        return Note("device", {lX, lY, ulWidth, ulHeight, prgn->ulWidth});
    }
    KvResult OnSharingMsg259(uint32_t ulError, uint32_t ulCode) override { return Note("error", {ulError, ulCode}); }
    KvResult OnSharingMsg261(uint32_t bPaused) override { return Note("paused", {bPaused}); }
    KvResult OnCapturedDataEvent(uint32_t ulWidth, uint32_t ulHeight) override
    {
        return Note("size", {ulWidth, ulHeight});
    }

    KvResult OnMsMessage20() override { return Note("listening"); }
    KvResult OnServicePublished(const char* szName, uint32_t, const char* szAddress, uint32_t) override
    {
        return Note(std::string("published ") + szName + ' ' + szAddress);
    }
    KvResult OnMsMessage22(const void* pData, uint32_t) override
    {
        return Note(std::string("code ") + static_cast<const char*>(pData));
    }
    KvResult OnDeviceConnected(uint32_t type) override { return Note("connected", {type}); }
    KvResult OnDeviceDisconnected(uint32_t type) override { return Note("disconnected", {type}); }
    KvResult OnMsMessage25() override { return Note("shown"); }
    KvResult OnMsMessage26() override { return Note("hidden"); }

    KvResult OnControlPlayerEvent(const void* pData, uint32_t ulLen) override { return Keep(pData, ulLen); }
    KvResult OnControlEvent(const void* pData, uint32_t ulLen, uint32_t appdata) override
    {
        Keep(pData, ulLen);
        return Note("control", {appdata});
    }
    KvResult OnAnnoData(uint32_t, const void* pData, uint32_t ulLen, uint32_t) override { return Keep(pData, ulLen); }
    KvResult OnAnnoMessage(uint32_t ulMsg, uint32_t ulValue1, uint32_t ulValue2) override
    {
        return Note("anno", {ulMsg, ulValue1, ulValue2});
    }
};

// The engine with a capturer and a view, each made when a test first asks for it.
class ScreenTest : public EngineTest
{
protected:
    static constexpr VantuRect kViewArea{600, 300, 240, 160};
    static constexpr uint32_t kFrameRate = 20;

    IASCapturer& Capturer();
    IASView& View();
    HWND ViewWindow();

    template <class I>
    I& Capturer()
    {
        return *Query<I>(&Capturer());
    }
    template <class I>
    I& View()
    {
        return *Query<I>(&View());
    }

    // Shares, and starts capturing if that has not been done.
    void Share(const ASShareInfo& info);
    void ShareWindow(const CPaintedWindow& window) { Share({.st = kShareWindow, .window = window.Handle()}); }
    void ConnectView();
    // Gives the view a whole BGRA frame.
    void ShowInView(const Image& image, std::optional<VantuSize> logicalSize = std::nullopt);

    Image Snapshot(bool bBlendCursor = false);
    // What the screen shows in the view's place, without the label that GDI draws there.
    testing::AssertionResult ViewShows(Image expected, Tolerance tolerance = {4, 2});
    // The same, repainting the view before each look, as the next frame of a live share would. Under Wine a window
    // that has just stopped presenting with Direct3D can lose the first drawing that GDI makes into it.
    testing::AssertionResult ViewShowsRepainted(Image expected, Tolerance tolerance = {4, 2});

    CHost m_sharer;
    CHost m_viewer;
    std::optional<CPaintedWindow> m_parent;
    RefPtr<IASView> m_pView;
    RefPtr<IASCapturer> m_pCapturer;

private:
    bool m_bStarted = false;
    uint32_t m_ulFrameId = 0;
};

} // namespace vantu
