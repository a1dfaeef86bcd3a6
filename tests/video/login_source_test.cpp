/*
 * Checks the login screens by comparing rendered frames, and the image loaders by feeding them
 * small handmade files. Each fixture test starts the source and keeps its first screen as a
 * baseline. A UI call then makes the source deliver a fresh frame, and the rectangle in which two
 * frames differ tells what the call changed. Frames have to be collected one call at a time, since
 * the next news in the sink is taken as the answer to the latest call.
 */
#include "core/os/system.h"
#include "video/element_fixture.h"
#include "video/sources/login_image.h"

#include <cstdlib>

namespace vantu {
namespace {

class LoginSource : public ElementTest
{
protected:
    // Consumes the first news, so that the next one belongs to the test's own call. The assertion
    // comes first because Start needs a source.
    void SetUp() override
    {
        ASSERT_TRUE(m_pSource);
        m_pSource->Start();
        m_pBlank = AwaitNews().pFrame;
    }

    // The UI call is the argument, so it has already run when the wait begins. It has to yield a
    // frame without the repeat mark even if the picture looks the same as before.
    RefPtr<IVideoFrame> Shown(KvResult result)
    {
        EXPECT_EQ(result, kOk);
        const RefPtr<IVideoFrame> pFrame = AwaitNews().pFrame;
        SaveScreenshot(pFrame);
        return pFrame;
    }

    // For looking at the screens: VANTU_SCREENSHOTS names a folder that gets each as raw 1280x720 BGR24.
    void SaveScreenshot(const RefPtr<IVideoFrame>& pFrame)
    {
        // Without the variable nothing is written. The counter keeps the shots of one test apart:
        // the first ends in 0, the next in 1.
        if (const char* szFolder = std::getenv("VANTU_SCREENSHOTS")) {
            const std::string strName =
                testing::UnitTest::GetInstance()->current_test_info()->name() + std::to_string(m_nShots++);
            EXPECT_TRUE(
                WriteWholeFile(szFolder + ("/" + strName) + ".bgr", {ViewOf(pFrame).pData, ViewOf(pFrame).ulLength}));
        }
    }

    static bool Within(const VideoRegion& inner, const VideoRegion& outer)
    {
        // An empty region is refused first; otherwise two identical screens would pass as a change
        // in the right place.
        return !IsEmpty(inner) && inner.ulX >= outer.ulX && inner.ulY >= outer.ulY &&
               LiesInside(inner, outer.ulX + outer.ulWidth, outer.ulY + outer.ulHeight);
    }

    const RefPtr<IHBLoginSource> m_pSource = CreateBeforeSink(&GContent::CreateHBLoginSource);
    RefPtr<IVideoFrame> m_pBlank;
    int m_nShots = 0;
};

TEST_F(LoginSource, EveryScreenAndMessageIsDistinct)
{
    // A braced list is evaluated from left to right, so the five screens take the indices 0 to 4
    // in the order written.
    std::vector<RefPtr<IVideoFrame>> screens{
        Shown(m_pSource->UIEnterMeetingIDError("9876543210", "Kq7")),
        Shown(m_pSource->UIEnterPassword("9876543210", "1234", false, "Kq7", kLoginNoMessage)),
        Shown(m_pSource->UIEnterPasswordError("9876543210", "1234", false, "Kq7")),
        Shown(m_pSource->UIEnterHostKey("9876543210", "1234", "Kq7")),
        Shown(m_pSource->UIEnterHostKeyError("9876543210", "1234", "Kq7")),
    };
    // The first message lands at index 5 and is kLoginNoMessage, which the banner check below
    // relies on.
    for (uint32_t msgtype = kLoginNoMessage; msgtype <= kLoginEncryptionRequired; ++msgtype)
        screens.push_back(Shown(m_pSource->UIEnterMeetingID("9876543210", "Kq7", msgtype)));

    for (size_t i = 0; i < screens.size(); ++i) {
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(IsEmpty(DifferingRegion(screens[i], screens[j]))) << i << " and " << j;
    }
    // Index 5 has no message and index 6 has the first one, so they may differ only in x 140 to
    // 1140 and y 32 to 148.
    EXPECT_TRUE(Within(DifferingRegion(screens[5], screens[6]), {140, 32, 1000, 116})) << "the banner's place";
    // Null texts together with message type 17 must give the blank screen pixel for pixel.
    EXPECT_EQ(DifferingRegion(Shown(m_pSource->UIEnterMeetingID(nullptr, nullptr, 17)), m_pBlank), VideoRegion{});
}

TEST_F(LoginSource, DrawsWhatWasTypedInItsPlace)
{
    EXPECT_EQ(ViewOf(m_pBlank).format, (VideoFormat{vtBGR24, 1280, 720}));
    // The box spans x 580 to 700, which is centred on 640, the middle of the 1280 pixels.
    EXPECT_TRUE(
        Within(DifferingRegion(Shown(m_pSource->UIEnterMeetingID("42", "", 0)), m_pBlank), {580, 213, 120, 60}));

    const auto pCode = Shown(m_pSource->UIEnterMeetingID("", "ab3", 0));
    // Only the last character's box may change, although the letters differ in case: "ab" and "AB"
    // must be drawn alike.
    EXPECT_TRUE(Within(DifferingRegion(Shown(m_pSource->UIEnterMeetingID("", "AB4", 0)), pCode), {610, 610, 60, 60}));

    const auto password = [&](const char* szPassword, bool bShow) {
        return Shown(m_pSource->UIEnterPassword("1", szPassword, bShow, "", 0));
    };
    const auto pHidden = password("135", false), pVisible = password("135", true);
    // Hidden passwords of equal length must look the same, so the picture gives away no digit.
    EXPECT_EQ(DifferingRegion(password("246", false), pHidden), VideoRegion{});
    // Shown in clear, 135 and 136 differ in the last digit alone, hence a box of one character.
    EXPECT_TRUE(Within(DifferingRegion(password("136", true), pVisible), {670, 388, 60, 60}));

    const std::string strFitting = "123456789012345678901";
    const auto pFitting = Shown(m_pSource->UIEnterMeetingID(strFitting.c_str(), "", 0));
    // 19 sevens precede the 21 digits of strFitting, 40 in all. The equal pictures mean that only
    // the last 21 digits are drawn.
    const auto pForty = Shown(m_pSource->UIEnterMeetingID((std::string(19, '7') + strFitting).c_str(), "", 0));
    EXPECT_EQ(DifferingRegion(pForty, pFitting), VideoRegion{});
}

TEST_F(LoginSource, RefusesBadTextAndKeepsSecrets)
{
    EXPECT_EQ(m_pSource->UIEnterMeetingID("12a", "", 0), kInvalidArgument);
    EXPECT_EQ(m_pSource->UIEnterMeetingIDError("", "ABCDEF"), kInvalidArgument);
    EXPECT_EQ(m_pSource->UIEnterMeetingIDError("", "AB-3"), kInvalidArgument);
    EXPECT_EQ(m_pSource->UIEnterPassword("7", "secret", true, "A", 3), kInvalidArgument);
    EXPECT_EQ(m_pSource->UIEnterHostKeyError("7", "secret!", "A"), kInvalidArgument);
    // The text must stay out of the log even though the call asked to show the password. One star
    // stands for each character: six for "secret", seven for "secret!".
    EXPECT_FALSE(m_log.Has("secret"));
    EXPECT_TRUE(m_log.Has("CHBLoginSource::UIEnterPassword(). szMeetingID = 7,szPassword = ******,bShowPassword = "
                          "1,szPairingCode = A,msgtype = 3."));
    EXPECT_TRUE(m_log.Has("CHBLoginSource::UIEnterHostKeyError() invalid szHostKey. szHostKey = *******"));

    m_pSource->Stop();
    m_pSource->Start();
    // Compares the frame pointers, not the pixels: a restart delivers the kept frame again, and as
    // news.
    EXPECT_EQ(AwaitNews().pFrame, m_pBlank) << "the same screen, also after a restart";
    EXPECT_EQ(Await([](const Received& received) { return received.extra.ulFlags == kFrameRepeated; }).pFrame,
              m_pBlank);
}

TEST(LoginImage, RefusesFilesThatDoNotHoldTheirPixels)
{
    // A file holds width and height as 32-bit big-endian numbers, then 4 bytes per pixel. The
    // first two claim 1x1 but bring 0 and 3 bytes. The third claims 65536x16384, and times 4 that
    // is exactly 2^32. The last has a width that reads as -1 when signed.
    const std::pair<std::vector<uint8_t>, const char*> kFiles[] = {
        {{0, 0, 0, 1, 0, 0, 0, 1}, "invalid image file! "},
        {{0, 0, 0, 1, 0, 0, 0, 1, 9, 9, 9}, "invalid image file! "},
        {{0, 1, 0, 0, 0, 0, 0x40, 0, 9, 9, 9, 9}, "invalid image file! "}, // The size wraps to 0 in 32 bits.
        {{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 9, 9, 9, 9}, "lWidth = -1,lHeight = 1."},
    };
    const std::string strPath = ModuleFolder() + "damaged_login_image";
    for (const auto& [bytes, szText] : kFiles) {
        // A new log for each file, so that the message of one cannot satisfy the check of the
        // next.
        const CTraceLog log;
        ASSERT_TRUE(WriteWholeFile(strPath, bytes));
        LoginImage image;
        EXPECT_FALSE(LoadBGRAImage(&image, strPath, image));
        EXPECT_TRUE(log.Has(szText)) << log.Errors();
    }
    std::remove(strPath.c_str());
}

// A row of 3 pixels takes 9 bytes and is padded to 12, all of which the 4-pixel image loaded before has filled.
TEST(LoginImage, PadsBackgroundRowsWithZeros)
{
    const std::string strPath = ModuleFolder() + "padded_login_image";
    // Writes a file two rows high with 4 bytes per pixel, while the loaded image keeps 3. The
    // width must fit the single byte it gets in the header.
    const auto load = [&](uint8_t ucWidth, uint8_t ucValue, LoginImage& image) {
        std::vector<uint8_t> bytes{0, 0, 0, ucWidth, 0, 0, 0, 2};
        bytes.resize(bytes.size() + ucWidth * 2 * 4, ucValue);
        return WriteWholeFile(strPath, bytes) && LoadBGImage(&image, strPath, image);
    };
    LoginImage image;
    ASSERT_TRUE(load(4, 0xFF, image));
    // Has to reuse the image of the first load: its 24 bytes of 0xFF would show through wherever
    // the padding is left unwritten.
    ASSERT_TRUE(load(3, 0x40, image));
    std::remove(strPath.c_str());

    // Two rows of 12 bytes: the pixels fill 0 to 8 and 12 to 20, the padding 9 to 11 and 21 to 23.
    std::vector<uint8_t> expected(24, 0x40);
    std::fill_n(&expected[9], 3, 0);
    std::fill_n(&expected[21], 3, 0);
    EXPECT_EQ(std::vector<uint8_t>(image.pixels.Data(), image.pixels.Data() + image.pixels.Length()), expected);
}

} // namespace
} // namespace vantu
