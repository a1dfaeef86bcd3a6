/*
 * Drives the engine as a host does, through a library loaded at run time, and judges it by return
 * codes and by the text it traces. The fixture gives each test its own folder with a fresh copy of
 * the engine; a test then puts a codec library beside it, or none, and UseCodec pushes one frame
 * through to make the engine load it. Init has to come before that and Uninit after it.
 */
#include "core/ref_ptr.h"
#include "support/frames.h"
#include "support/loaded_engine.h"
#include "support/trace_log.h"
#include "vantu/video_filters.h"

#include <gtest/gtest.h>

#include <filesystem>

#if defined(_WIN32)
#include <objbase.h>

#include <thread>
#endif

namespace vantu {
namespace {

// Loads a copy of the engine that lies alone in another folder than the host.
class HostTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Codec libraries left by an earlier run would spoil the tests that count on a missing
        // one.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        Install("vantu", "vantu");
        ASSERT_TRUE(m_engine.Load(m_folder.string()));
        m_log.emplace(m_engine.ConfigrateTrace);
    }

    void Install(const std::string& strLibrary, const std::string& strAs) const
    {
        const char* szSuffix = std::filesystem::exists(ModuleFolder() + "vantu.dll") ? ".dll" : ".so";
        // copy_file throws when its target exists, so an earlier library has to go first. Windows
        // refuses to delete a loaded DLL, so there a replacement also depends on the engine having
        // freed the old one.
        std::filesystem::remove(m_folder / (strAs + szSuffix));
        std::filesystem::copy_file(ModuleFolder() + strLibrary + szSuffix, m_folder / (strAs + szSuffix));
    }

    // Asks by the full path of this test's copy, not by the bare library name.
    bool IsCodecLoaded() const { return CLibrary().AttachIfLoaded((m_folder / "tov.dll").string().c_str()); }

    // A background extractor needs the codec library, and its GPU platform, for its first frame.
    void UseCodec()
    {
        // What a test reads from the log after this call belongs to this attempt and later steps
        // alone. The extractor is local too, so each call starts with a new one.
        m_log->Clear();
        RefPtr<IVideoBackgroundExtractor> pExtractor;
        ASSERT_EQ(m_engine.Content().CreateVideoBackgroundExtractor(nullptr, pExtractor.Put()), kOk);
        const BackgroundStatInfo statistics{};
        pExtractor->InputBackgroundStatInfo(&statistics);
        Query<IVideoInput>(pExtractor)->ReceiveVideoFrame(MakeFrame({vtI420, 64, 48}).Get(), 0, nullptr);
    }

    // The test's name keeps the folders apart, and the empty last part makes the path end in a
    // separator.
    const std::filesystem::path m_folder = std::filesystem::path(ModuleFolder()) / "engine_alone" /
                                           testing::UnitTest::GetInstance()->current_test_info()->name() / "";
    CLoadedEngine m_engine;
    // Filled in once the engine is loaded, since it needs a function from it. Being declared after
    // m_engine, it is destroyed first, while the engine is still there.
    std::optional<CTraceLog> m_log;
};

TEST_F(HostTest, TheEngineComesUpAndDownRepeatedlyWithoutALeak)
{
    GContent& content = m_engine.Content();
    for (int nRound = 0; nRound < 3; ++nRound) {
        ASSERT_EQ(content.Init(), kOk);
        // Init nests: the second call needs an Uninit of its own. Three rounds make six Uninit
        // calls but just three end messages, one per round.
        ASSERT_EQ(content.Init(), kOk);
        EXPECT_EQ(content.InitThreadContext(), kOk);
        RefPtr<IVideoFrameAllocator> pAllocator;
        EXPECT_EQ(content.CreateVideoFrameAllocator(32, pAllocator.Put()), kOk);
        EXPECT_EQ(content.Uninit(), kOk);
        // Dropped between the two Uninit calls, so that the last one finds no live object to
        // report.
        pAllocator.Reset();
        EXPECT_EQ(content.Uninit(), kOk);
    }
    EXPECT_EQ(m_log->Count("CContent::Uninit() end."), 3U);
    EXPECT_EQ(m_log->Errors(), "");
    // No Init is outstanding any more, so a surplus Uninit is refused.
    EXPECT_EQ(content.Uninit(), kFailed);
}

TEST_F(HostTest, ALeakedObjectIsReported)
{
    GContent& content = m_engine.Content();
    RefPtr<IVideoFrameAllocator> pLeaked;
    ASSERT_EQ(content.Init(), kOk);
    ASSERT_EQ(content.CreateVideoFrameAllocator(32, pLeaked.Put()), kOk);
    // pLeaked still holds its reference here. It lets go when the test body ends, before the
    // fixture unloads the engine whose code has to destroy the object.
    content.Uninit();
    EXPECT_TRUE(m_log->Has("CContent::Uninit() leak 1 objects!"));
}

TEST_F(HostTest, AMissingOrIncompleteLibraryIsRejectedFreedAndTriedAgain)
{
    ASSERT_EQ(m_engine.Content().Init(), kOk);
    UseCodec();
    EXPECT_TRUE(m_log->Has("CTovWrapper::Init() LoadLibrary failed! error = 0x"));

    // This library loads but lacks DestroyGltPlatform. The engine has to give it up before using
    // it, free it, and look again at the next attempt instead of remembering the failure.
    Install("incomplete_tov", "tov");
    UseCodec();
    EXPECT_TRUE(m_log->Has("CTovWrapper::Init() GetProcAddress(DestroyGltPlatform) failed! error = 0x"));
    EXPECT_TRUE(m_log->Has("CGlobalShare::Rob_CTovWrapper() __Obj_CTovWrapper.Init failed!"));
    EXPECT_FALSE(m_log->Has("CreateVppInterface"));
    EXPECT_FALSE(IsCodecLoaded());

    Install("tov", "tov");
    UseCodec();
    EXPECT_TRUE(IsCodecLoaded());
    m_engine.Content().Uninit();
    EXPECT_TRUE(IsCodecLoaded()); // A complete library stays, for the next engine.
    // UseCodec cleared the log, so this covers the third attempt and the shutdown, not the two
    // failures before.
    EXPECT_EQ(m_log->Errors(), "");
}

TEST_F(HostTest, AFailingCodecLibraryReachesTheTraceAndTheMonitor)
{
    struct : IMonitor
    {
        void OnMonitorEvent(uint32_t, const void* pData, uint32_t) override
        {
            // Copies the text, so the check further down does not depend on how long pData stays
            // valid.
            strText = static_cast<const char*>(pData);
        }
        std::string strText;
    } monitor;
    m_engine.ConfigrateMonitor(kMonitorGpuPlatform, &monitor);
    Install("faulty_tov", "tov");
    ASSERT_EQ(m_engine.Content().Init(), kOk);
    UseCodec();
    EXPECT_TRUE(IsCodecLoaded()); // It is complete, though its platform fails.
    m_engine.Content().Uninit();
    // The monitor is a local that dies before the engine is unloaded, so the engine has to forget
    // its address first.
    m_engine.ConfigrateMonitor(0, nullptr);

    EXPECT_EQ(monitor.strText, "no device");
    EXPECT_TRUE(m_log->Has("CTovGltWrapper::Init() CreateGltPlatform failed! tovrt = "));
    EXPECT_TRUE(m_log->Has("CreateVppInterface failed! tovrt = "));
    EXPECT_EQ(m_log->Leaks(), "");
}

TEST_F(HostTest, UnknownSetsAndMethodsGiveNull)
{
    EXPECT_EQ(m_engine.GetAPISet(2), nullptr);
    EXPECT_TRUE(m_log->Has("GetAPISet() invalid argument! set = 2."));
    // The cast is needed because a bare nullptr has another type than the literals, and the list
    // would then have no single element type.
    for (const char* szName : {"CreateVOPABOXASSourceX", "CreateVOPABOX", static_cast<const char*>(nullptr)})
        EXPECT_EQ(m_engine.GetMethod(szName), nullptr);
    EXPECT_EQ(m_log->Count("GetMethod() invalid argument!"), 3U);
}

#if defined(_WIN32)
// A host's window thread is often in a single-threaded apartment already: the engine warns, and serves it as it is.
TEST_F(HostTest, AThreadInAnotherApartmentIsWarnedOfAndServed)
{
    GContent& content = m_engine.Content();
    // The apartment belongs to a thread, so a thread of its own leaves the test runner's COM state
    // alone. CoUninitialize pairs with the CoInitializeEx in this lambda and therefore comes after
    // the engine's Uninit.
    std::thread([&] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        EXPECT_EQ(content.Init(), kOk);
        EXPECT_EQ(content.InitThreadContext(), kOk);
        EXPECT_EQ(content.Uninit(), kOk);
        CoUninitialize();
    }).join();

    size_t nWarnings = 0;
    for (const CTraceLog::Line& line : m_log->Lines()) {
        const bool bChangedMode =
            line.strText.starts_with("CContent::Init() CoInitializeEx failed.   RPC_E_CHANGED_MODE!") ||
            line.strText.starts_with("CContent::InitThreadContext() CoInitialize failed.   RPC_E_CHANGED_MODE!");
        // One warning is due from Init and one from InitThreadContext. The level is compared as
        // well, so the same text traced as an error would not count.
        if (bChangedMode && line.level == kTraceWarning)
            ++nWarnings;
    }
    EXPECT_EQ(nWarnings, 2U);
    EXPECT_TRUE(m_log->Has("CContent::Uninit() end."));
    EXPECT_EQ(m_log->Errors(), "");
}
#endif

} // namespace
} // namespace vantu
