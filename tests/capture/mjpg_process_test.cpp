#include "capture/mjpg_process.h"

#include <filesystem>
#include <fstream>

#include "capture/test_jpeg.h"
#include "core/os/system.h"
#include "support/engine_fixture.h"

namespace vantu {
namespace {

using Bytes = std::vector<uint8_t>;

class MjpgTest : public EngineTest
{
protected:
    std::optional<Bytes> Decode(const Bytes& jpeg, uint32_t ulWidth = 64, uint32_t ulHeight = 48)
    {
        Bytes picture(static_cast<size_t>(CMjpgProcess::DestinationSize(ulWidth, ulHeight)));
        if (!m_process.Mjpg2I420(jpeg, ulWidth, ulHeight, picture))
            return std::nullopt;
        picture.resize(ulWidth * ulHeight * 3 / 2);
        return picture;
    }

    CMjpgProcess m_process;
};

TEST_F(MjpgTest, MatchesTheLibraryAtWidthsWhoseRowsItPads)
{
    for (const int nSubsampling : {TJSAMP_420, TJSAMP_422, TJSAMP_444}) {
        for (const uint32_t ulWidth : {64U, 340U, 342U}) {
            const Bytes jpeg = MakeJpeg(ulWidth, 50, nSubsampling);
            EXPECT_TRUE(Decode(jpeg, ulWidth, 50) == ReferenceI420(jpeg)) << nSubsampling << " at " << ulWidth;
        }
    }
    EXPECT_EQ(m_log.Errors(), "");
}

TEST_F(MjpgTest, RefusesWhatWouldNotBeTheAgreedI420)
{
    EXPECT_FALSE(Decode(MakeJpeg(64, 48, TJSAMP_GRAY)));
    EXPECT_TRUE(m_log.Has("unsupport grayscale JPEG image!"));
    EXPECT_FALSE(Decode(MakeJpeg(64, 48, TJSAMP_440)));
    EXPECT_FALSE(Decode(MakeJpeg(64, 48, TJSAMP_411)));
    EXPECT_FALSE(Decode(MakeJpeg(128, 48, TJSAMP_420)));
    EXPECT_TRUE(m_log.Has("size mismatch!  expect = (64,48),actual = (128,48)."));

    Bytes onlyI420(64 * 48 * 3 / 2);
    EXPECT_FALSE(m_process.Mjpg2I420(MakeJpeg(64, 48, TJSAMP_422), 64, 48, onlyI420));
}

TEST_F(MjpgTest, KeepsADamagedPictureForStudyAndDecodesTheNext)
{
    const std::filesystem::path logs = ModuleFolder() + "../logs";
    std::filesystem::create_directory(logs);
    const Bytes good = MakeJpeg(64, 48, TJSAMP_422);
    const std::pair<const char*, Bytes> damaged[] = {
        {"decompressheaderfailed.mjpg", Bytes(100, 7)},
        {"decompresstoyuvfailed.mjpg", Bytes(good.begin(), good.end() - 100)}};
    for (const auto& [szFile, jpeg] : damaged) {
        std::filesystem::remove(logs / szFile);
        EXPECT_FALSE(Decode(jpeg));
        std::ifstream dump(logs / szFile, std::ios::binary);
        EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(dump), {}), jpeg) << szFile;
        EXPECT_TRUE(Decode(good) == ReferenceI420(good));
    }
}

TEST_F(MjpgTest, AHeaderWithStrayBytesIsRescued)
{
    Bytes jpeg = MakeJpeg(64, 48, TJSAMP_420);
    const Bytes startOfScan{0xFF, 0xDA};
    jpeg.insert(std::search(jpeg.begin(), jpeg.end(), startOfScan.begin(), startOfScan.end()), 3, 0x11);
    Decode(jpeg);
    EXPECT_TRUE(m_log.Has("but can be rescued..."));
}

} // namespace
} // namespace vantu
