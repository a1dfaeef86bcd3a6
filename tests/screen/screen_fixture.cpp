#include "screen/screen_fixture.h"

namespace vantu {

KvResult CHost::Note(std::string strEvent, std::initializer_list<int64_t> values)
{
    for (const int64_t llValue : values)
        strEvent += ' ' + std::to_string(llValue);
    if (onEvent)
        onEvent();
    events.Add(strEvent);
    return kOk;
}

KvResult CHost::Keep(const void* pData, uint32_t ulLen)
{
    data.Add(std::string(static_cast<const char*>(pData), ulLen));
    return kOk;
}

std::string CHost::ValueOf(const std::string& strName) const
{
    std::string strValue;
    EXPECT_TRUE(PumpUntil([&] {
        for (const std::string& strEvent : events.All()) {
            if (strEvent.starts_with(strName + ' '))
                strValue = strEvent.substr(strName.size() + 1);
        }
        return !strValue.empty();
    })) << strName;
    return strValue;
}

IASCapturer& ScreenTest::Capturer()
{
    if (!m_pCapturer) {
        EXPECT_EQ(m_content.CreateASCapturer(true, &m_sharer, m_pCapturer.Put()), kOk) << m_log.Errors();
    }
    return *m_pCapturer;
}

IASView& ScreenTest::View()
{
    if (!m_pView) {
        m_parent.emplace(VantuPoint{kViewArea.x, kViewArea.y}, Image({kViewArea.width, kViewArea.height}, kMagenta));
        EXPECT_EQ(m_content.CreateASView(m_parent->Handle(), nullptr, m_pView.Put()), kOk) << m_log.Errors();
        View<IASViewWin>().SetRenderMethod(kRenderMethodGdi);
        m_pView->UpdateViewPosition(0, 0, kViewArea.width, kViewArea.height);
    }
    return *m_pView;
}

HWND ScreenTest::ViewWindow()
{
    View();
    return GetWindow(m_parent->Handle(), GW_CHILD);
}

void ScreenTest::Share(const ASShareInfo& info)
{
    EXPECT_EQ(Capturer().Share(&info), kOk) << m_log.Errors();
    if (!std::exchange(m_bStarted, true)) {
        EXPECT_EQ(Capturer().Start(1, kFrameRate, false), kOk);
    }
}

void ScreenTest::ConnectView()
{
    EXPECT_EQ(Capturer().ConnectInput(&View()), kOk);
}

void ScreenTest::ShowInView(const Image& image, std::optional<VantuSize> logicalSize)
{
    const CRawImage raw(image, RawBufferType::kX8R8G8B8);
    const ASFormat format{atBGR32, static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height)};
    const ASRgn rgnValid{0, 0, format.ulWidth, format.ulHeight};
    const auto logical = std::bit_cast<ASSize>(logicalSize.value_or(image.Size()));
    EXPECT_EQ(View().ReceiveASData(++m_ulFrameId, raw.Bytes().data(), static_cast<uint32_t>(raw.Bytes().size()),
                                   &format, &rgnValid, &rgnValid, 1, &logical, 0),
              kOk);
}

Image ScreenTest::Snapshot(bool bBlendCursor)
{
    HBITMAP hBitmap = nullptr;
    View<IASSnapshot>().Snapshot(bBlendCursor, &hBitmap);
    return TakeImage(hBitmap);
}

testing::AssertionResult ScreenTest::ViewShows(Image expected, Tolerance tolerance)
{
    return Becomes([] { return CaptureScreen(kViewArea); }, expected.Ignore(kGdiLabelArea), tolerance);
}

testing::AssertionResult ScreenTest::ViewShowsRepainted(Image expected, Tolerance tolerance)
{
    const auto repainted = [this] {
        View().UpdateView();
        return CaptureScreen(kViewArea);
    };
    return Becomes(repainted, expected.Ignore(kGdiLabelArea), tolerance);
}

} // namespace vantu
