#include "capture/mjpg_process.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "capture/test_jpeg.h"
#include "core/os/system.h"
#include "support/engine_fixture.h"

namespace vantu {
namespace {

using Bytes = std::vector<uint8_t>;

std::optional<Bytes> DecodeWith(CMjpgProcess& process, const Bytes& jpeg, uint32_t ulWidth = 64, uint32_t ulHeight = 48)
{
    Bytes picture(static_cast<size_t>(CMjpgProcess::DestinationSize(ulWidth, ulHeight)));
    if (!process.Mjpg2I420(jpeg, ulWidth, ulHeight, picture))
        return std::nullopt;
    picture.resize(ulWidth * ulHeight * 3 / 2);
    return picture;
}

class MjpgTest : public EngineTest
{
protected:
    std::optional<Bytes> Decode(const Bytes& jpeg, uint32_t ulWidth = 64, uint32_t ulHeight = 48)
    {
        return DecodeWith(m_process, jpeg, ulWidth, ulHeight);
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

// Other programs dump beside the engine too: the cameras' tests, and other runs of this one.
class DumpFolder
{
public:
    DumpFolder()
    {
        std::random_device random;
        do
            m_folder = ModuleFolder() + "mjpg_dumps_" + std::to_string(random());
        while (!std::filesystem::create_directory(m_folder, m_error) && !m_error);
    }
    ~DumpFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::error_code Error() const { return m_error; }
    std::string Name() const { return (m_folder / "").string(); }
    Bytes Read(const char* szFile) const
    {
        std::ifstream dump(m_folder / szFile, std::ios::binary);
        return {std::istreambuf_iterator<char>(dump), {}};
    }

private:
    std::filesystem::path m_folder;
    std::error_code m_error;
};

TEST_F(MjpgTest, KeepsADamagedPictureForStudyAndDecodesTheNext)
{
    const DumpFolder folder;
    ASSERT_FALSE(folder.Error()) << folder.Error().message();
    CMjpgProcess process(folder.Name());
    const Bytes good = MakeJpeg(64, 48, TJSAMP_422);
    const std::pair<const char*, Bytes> damaged[] = {
        {"decompressheaderfailed.mjpg", Bytes(100, 7)},
        {"decompresstoyuvfailed.mjpg", Bytes(good.begin(), good.end() - 100)}};
    for (const auto& [szFile, jpeg] : damaged) {
        EXPECT_FALSE(DecodeWith(process, jpeg));
        EXPECT_EQ(folder.Read(szFile), jpeg) << szFile;
        EXPECT_TRUE(DecodeWith(process, good) == ReferenceI420(good));
    }
}

// Only that a dump is written there: others may write theirs over it at any time.
TEST_F(MjpgTest, TheEngineKeepsItsDumpsInTheLogsFolderBesideIt)
{
    const std::filesystem::path dump = ModuleFolder() + "../logs/decompressheaderfailed.mjpg";
    std::filesystem::create_directory(dump.parent_path());
    const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);
    EXPECT_FALSE(Decode(Bytes(100, 7)));
    std::error_code error;
    EXPECT_GE(std::filesystem::last_write_time(dump, error), before) << error.message();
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
