/*
 * Checks how a negotiated H.264 capability becomes an encoder configuration, for camera video and
 * for shared content. One test asks the helper directly for the largest and smallest size. The
 * others set up a controller with Init() and the raw format, pass it a capability through
 * Negotiate() and read the outcome through NewLayer(). A configuration is handed out once per
 * change, so each read also uses it up.
 */
#include "room_peer.h"
#include "send/ladders.h"
#include "send/room/as_controller_generic_cap.h"
#include "send/room/video_controller_generic_cap.h"
#include "support/engine_fixture.h"
#include "support/manual_clock.h"

#include <filesystem>
#include <fstream>

namespace vantu::test {
namespace {

using RoomControllerTest = EngineTest;

// Makes a folder of its own the working directory, and puts the debugging file there.
class CDebugFile
{
public:
    explicit CDebugFile(const std::string& strText)
    {
        // create_directory() returns false for a folder that exists, so the number goes up until a
        // new one is made.
        for (int i = 0; !std::filesystem::create_directory(m_folder = "video_cfg_" + std::to_string(i));)
            ++i;
        std::filesystem::current_path(m_folder);
        // Binary mode keeps the mixed line ends as written. The stream is a temporary, so the file
        // is complete and closed after this statement.
        std::ofstream("video.cfg", std::ios::binary) << strText;
    }
    ~CDebugFile()
    {
        // The folder must be left first, since Windows does not remove a current directory.
        std::filesystem::current_path("..");
        std::filesystem::remove_all(m_folder);
    }

private:
    std::filesystem::path m_folder;
};

// The profile goes first, because setting it discards the configuration until a level follows. The
// level is given as level_idc, ten times its name: 31 is level 3.1.
void Negotiate(CGenericCapController& controller, uint32_t ulProfile, uint32_t level_idc, uint32_t ulBitrate)
{
    controller.SetCodecCapability(kCapProfile, ulProfile);
    controller.SetCodecCapability(kCapLevel, level_idc << kH264IdcShift);
    controller.SetMaxBitrate(ulBitrate);
}

const LayerEncodeConfig& NewLayer(CGenericCapController& controller)
{
    // Stands in when there is nothing new. Its zeros make a comparison fail instead of a null
    // pointer being followed, and being static it outlives the call.
    static const LayerEncodeConfig kNone;
    const EncodeConfig* pConfig = controller.GetNewEncodeParam();
    return pConfig ? *pConfig->pLayers : kNone;
}

void Start(CVideoControllerGenericCap& camera)
{
    camera.Init(0);
    // The source is only 180p, yet 360p is expected later: the size comes from the capability.
    camera.UpdateRawVideoFormat(kSize180p, 30);
    camera.UpdateActualFps(30);
}

TEST_F(RoomControllerTest, TheCapabilityDecidesTheSizes)
{
    constexpr Resolution k1080p{1920, 1080};
    // Several rows sit right at a limit. 720p has 3600 macroblocks, at 30 fps 108000 a second. In
    // units of 500, max_mbps = 216 is just that and 215 falls short, while max_fs = 15 allows 15 *
    // 256 = 3840. Level 1 allows 99 macroblocks, and 192x128 needs 96. The last row has values
    // that would overflow when multiplied in 32 bits.
    const struct
    {
        H264Capability::CodecCap cap;
        bool bContent;
        // Two rows differ in nothing but this flag, and the largest size goes from 1080p to 720p
        // without it.
        bool b239;
        Resolution largest;
        Resolution smallest;
    } kCases[] = {
        {{.level = 10 << 16}, false, false, kSizeCif, kSizeCif},
        {{.level = 30 << 16}, false, false, kSize360p, kSize360p},
        {{.level = 64}, false, false, kSize360p, kSize360p},
        {{.level = 71}, false, false, kSize720p, kSize360p},
        {{.level = 64, .max_mbps = 216, .max_fs = 15}, false, false, kSize720p, kSize360p},
        {{.level = 64, .max_mbps = 215, .max_fs = 15}, false, false, kSize360p, kSize360p},
        {{.level = 1234}, false, false, kSize720p, kSize360p},
        {{.level = 10 << 16}, true, false, {192, 128}, {192, 128}},
        {{.level = 21 << 16}, true, false, kSizeCif, kSizeCif},
        {{.level = 30 << 16}, true, true, {864, 480}, kSize360p},
        {{.level = 31 << 16}, true, false, kSize720p, kSize720p},
        {{.level = 40 << 16}, true, false, k1080p, k1080p},
        {{.level = 30 << 16, .max_mbps = 100, .max_fs = 32, .max_dpb = 96}, true, true, k1080p, k1080p},
        {{.level = 30 << 16, .max_mbps = 100, .max_fs = 32, .max_dpb = 96}, true, false, kSize720p, kSize720p},
        {{0, 15, 0, UINT32_MAX, 0, 1 << 24, UINT32_MAX, UINT32_MAX}, true, false, k1080p, k1080p},
    };
    GHelper& helper = *m_content.GetHelper();
    Resolution largest;
    Resolution smallest;
    // Writes into the two sizes above, so they hold the answer of the latest call.
    const auto ask = [&](bool bContent, const H264Capability* pCapability, bool b239) {
        return helper.GetMaximumSize(bContent, pCapability, b239, &largest.ulWidth, &largest.ulHeight,
                                     &smallest.ulWidth, &smallest.ulHeight);
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(&c - kCases);
        const H264Capability capability{c.cap};
        EXPECT_EQ(ask(c.bContent, &capability, c.b239), kOk);
        EXPECT_EQ(largest, c.largest);
        EXPECT_EQ(smallest, c.smallest);
    }
    EXPECT_EQ(ask(false, nullptr, false), kInvalidArgument);
}

TEST_F(RoomControllerTest, TheCameraNeedsAProfileAndThenALevel)
{
    CVideoControllerGenericCap camera;
    Start(camera);
    EXPECT_FALSE(camera.GetNewEncodeParam());

    // The first three are flag bits, with 0x28 holding two of them. The last is a profile_idc in
    // the upper half, where 66 is Baseline.
    const std::pair<uint32_t, tovProfile> kProfiles[] = {
        {0x40, kTovProfileBaseline}, {0x08, kTovProfileHigh}, {0x28, kTovProfileMain}, {66 << 16, kTovProfileBaseline}};
    for (const auto& [ulProfile, profile] : kProfiles) {
        Negotiate(camera, ulProfile, 30, 500'000);
        const LayerEncodeConfig& layer = NewLayer(camera);
        EXPECT_EQ(SizeOf(layer), kSize360p);
        EXPECT_EQ(layer.profile, profile);
        EXPECT_EQ(layer.level, 8);
        EXPECT_EQ(layer.nSliceBits, 1100u);
        EXPECT_EQ(layer.temporal_num, 1);
        // The configuration was already fetched by NewLayer(), and nothing has changed since.
        EXPECT_FALSE(camera.GetNewEncodeParam());
    }

    // Counted in hundredths of a frame per second, so 1000 means 10.
    camera.SetCodecCapability(kCapMaxFPS, 1000);
    EXPECT_EQ(NewLayer(camera).fps, 10);
    Negotiate(camera, 0, 13, 0);
    EXPECT_EQ(SizeOf(NewLayer(camera)), kSizeCif);
    // The negotiated bitrate is 0, so the limit of level 1.3 applies. A custom maximum then
    // replaces it, 40 steps of 30000 bits each.
    EXPECT_EQ(camera.GetLimitedBitrate(), 768'000u);
    camera.SetCodecCapability(kCapMaxBR, 40);
    EXPECT_EQ(camera.GetLimitedBitrate(), 1'200'000u);

    // A profile by itself takes away even the current configuration until a level comes.
    camera.SetCodecCapability(kCapProfile, 0x40);
    EXPECT_FALSE(camera.GetNewEncodeParam());
    EXPECT_FALSE(camera.GetCurrentEncodeConfig());
}

TEST_F(RoomControllerTest, ContentStepsOnceASecondAlongItsTable)
{
    CManualClock clock;
    CAsControllerGenericCap content;
    content.Init();
    Negotiate(content, 0x40, 31, 1'000'000);
    content.UpdateRawVideoFormat({800, 600}, 30);
    EXPECT_EQ(NewLayer(content).fps, 25);

    const auto afterSeconds = [&](int nSeconds, uint32_t ulPassed) {
        for (int i = 0; i < nSeconds; ++i) {
            clock.Advance(1001);
            content.UpdateSwitchFeedback({100, ulPassed, 0, 1001});
            // The second report within the same second must not cause another step.
            content.UpdateSwitchFeedback({100, ulPassed, 0, 1001});
        }
        // Read after the last second, so it shows where the steps ended and not each one.
        const LayerEncodeConfig& layer = NewLayer(content);
        return std::pair(layer.bitrate, layer.fps);
    };
    // Fewer than 80 of 100 lead downwards, and at 80 it stays where it is. Long stretches at 0 and
    // 100 then reach the two ends of the table.
    EXPECT_EQ(afterSeconds(4, 79), std::pair(800'000u, 20.0f));
    EXPECT_EQ(afterSeconds(3, 80).first, 0u) << "nothing new";
    EXPECT_EQ(afterSeconds(20, 0), std::pair(500'000u, 2.5f));
    EXPECT_EQ(afterSeconds(13, 100), std::pair(900'000u, 25.0f));
    EXPECT_EQ(afterSeconds(5, 100), std::pair(1'000'000u, 25.0f));
}

TEST_F(RoomControllerTest, TheDebuggingFileOverridesBothControllers)
{
    // Most lines must have no effect: a key before any section, one behind #, one with a space
    // before the equals sign, and an overlong line that swallows fps=4. What counts for the camera
    // is width=960 and the second bitrate.
    const CDebugFile file("width=1\n[video]\r\n#height=2\nheight =3\nwidth=960\r\nbitrate=" + std::string(300, '9') +
                          "fps=4\nbitrate=123456\n[as_codec]\nfps=5\nas_height=400\nas_ref_num=3");
    // Made after the file is in place, so that the controllers can find it.
    CVideoControllerGenericCap camera;
    Start(camera);
    Negotiate(camera, 0x40, 30, 1'000'000);
    const LayerEncodeConfig& picture = NewLayer(camera);
    // The height is still the one from the level, as neither height line was accepted.
    EXPECT_EQ(SizeOf(picture), (Resolution{960, 360}));
    EXPECT_EQ(picture.bitrate, 123456u);
    // The fps=5 under [as_codec] must not reach the camera.
    EXPECT_GT(picture.fps, 5);

    CAsControllerGenericCap content;
    content.Init();
    Negotiate(content, 0x40, 31, 1'000'000);
    content.UpdateRawVideoFormat(kSize720p, 5);
    const LayerEncodeConfig& screen = NewLayer(content);
    // Only the height is overridden, and the width remains that of the source.
    EXPECT_EQ(SizeOf(screen), (Resolution{1280, 400}));
    EXPECT_TRUE(screen.Ref.nReferenceFrameNum == 3 && screen.Ref.bLongTermRefEnabled && !screen.Ref.bSingleRefUsed);
}

} // namespace
} // namespace vantu::test
