#include "core/ref_ptr.h"
#include "support/loaded_engine.h"
#include "support/trace_log.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vantu {
namespace {

// Loads a copy of the engine that lies alone in another folder than the host.
class HostTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* szFile = std::filesystem::exists(ModuleFolder() + "vantu.dll") ? "vantu.dll" : "vantu.so";
        const auto folder = std::filesystem::path(ModuleFolder()) / "engine_alone" / "";
        std::filesystem::create_directories(folder);
        std::filesystem::remove(folder / szFile);
        std::filesystem::copy_file(ModuleFolder() + szFile, folder / szFile);
        ASSERT_TRUE(m_engine.Load(folder.string()));
        m_log.emplace(m_engine.ConfigrateTrace);
    }

    CLoadedEngine m_engine;
    std::optional<CTraceLog> m_log;
};

TEST_F(HostTest, TheEngineComesUpAndDownRepeatedlyWithoutALeak)
{
    GContent& content = m_engine.Content();
    for (int nRound = 0; nRound < 3; ++nRound) {
        ASSERT_EQ(content.Init(), kOk);
        ASSERT_EQ(content.Init(), kOk);
        EXPECT_EQ(content.InitThreadContext(), kOk);
        RefPtr<IVideoFrameAllocator> pAllocator;
        EXPECT_EQ(content.CreateVideoFrameAllocator(32, pAllocator.Put()), kOk);
        EXPECT_EQ(content.Uninit(), kOk);
        pAllocator.Reset();
        EXPECT_EQ(content.Uninit(), kOk);
    }
    EXPECT_EQ(m_log->Count("CContent::Uninit() end."), 3U);
    EXPECT_EQ(m_log->Errors(), "");
    EXPECT_EQ(content.Uninit(), kFailed);
}

TEST_F(HostTest, ALeakedObjectIsReported)
{
    GContent& content = m_engine.Content();
    RefPtr<IVideoFrameAllocator> pLeaked;
    ASSERT_EQ(content.Init(), kOk);
    ASSERT_EQ(content.CreateVideoFrameAllocator(32, pLeaked.Put()), kOk);
    content.Uninit();
    EXPECT_TRUE(m_log->Has("CContent::Uninit() leak 1 objects!"));
}

TEST_F(HostTest, UnknownSetsAndMethodsGiveNull)
{
    EXPECT_EQ(m_engine.GetAPISet(2), nullptr);
    EXPECT_TRUE(m_log->Has("GetAPISet() invalid argument! set = 2."));
    for (const char* szName : {"CreateVOPABOXASSourceX", "CreateVOPABOX", static_cast<const char*>(nullptr)})
        EXPECT_EQ(m_engine.GetMethod(szName), nullptr);
    EXPECT_EQ(m_log->Count("GetMethod() invalid argument!"), 3U);
}

} // namespace
} // namespace vantu
