/*
 * Tests how shared services are counted and how companion libraries are loaded. Rob takes a
 * reference and Rel gives it back; the last Rel leaves a service in place, and Uninit destroys it.
 * The tests watch this from outside, through the number of live objects, the trace log and whether
 * the library is still in the process.
 */
#include "core/global_share.h"
#include "core/libraries/jpeg_wrapper.h"
#include "core/task_worker.h"
#include "support/trace_log.h"

#include <gtest/gtest.h>

#include <thread>

namespace vantu {
namespace {

bool IsJpegLoaded()
{
#if defined(_WIN32)
    // Attaches only to a library that is already in the process, so asking does not load it.
    return CLibrary().AttachIfLoaded("turbojpeg.dll");
#else
    return CLibrary().AttachIfLoaded("libturbojpeg.so.0");
#endif
}

// Its entry points go with the last reference, and come again with the next.
TEST(GlobalShare, ALibraryStaysLoadedOnceItHasLoadedCompletely)
{
    // The second round starts after the last reference has gone, so it shows that the service can
    // be taken up again.
    for (int nRound = 0; nRound < 2; ++nRound) {
        CSharedService<CJpegWrapper> first;
        CSharedService<CJpegWrapper> second;
        ASSERT_TRUE(first.Rob() && second.Rob());
        first.Rel();
        // The call must work although the first holder has let go, because the second still
        // counts.
        EXPECT_EQ(second->tjDestroy(second->tjInitDecompress()), 0);
        second.Rel();
        EXPECT_TRUE(IsJpegLoaded());
    }
}

TEST(GlobalShare, AMissingLibraryOrEntryPointIsTraced)
{
    struct Wrapper : CCompanionLibrary
    {
        // The using declarations below open Load and Resolve to the test.
        Wrapper() : CCompanionLibrary("CFooWrapper") {}
        using CCompanionLibrary::Load;
        using CCompanionLibrary::Resolve;
    } wrapper;
    const CTraceLog log;
    void (*pfnMissing)() = nullptr;

    EXPECT_FALSE(wrapper.Load("missing.dll"));
    EXPECT_TRUE(log.Has("CFooWrapper::Init() LoadLibrary failed! error = 0x"));
    EXPECT_TRUE(wrapper.Load("turbojpeg.dll"));
    // The library itself did load, so this failure concerns the entry point alone.
    EXPECT_FALSE(wrapper.Resolve("missing", pfnMissing));
    EXPECT_TRUE(log.Has("CFooWrapper::Init() GetProcAddress(missing) failed! error = 0x"));
}

TEST(GlobalShare, AKeptServiceLastsUntilUninitWhichReportsWhatIsStillHeld)
{
    const CTraceLog log;
    CGlobalShare& share = CGlobalShare::GetGlobalShare();
    const uint32_t ulObjects = CKvBaseObject::LiveObjects();

    auto* pService = share.Rob<CTaskWorkerWrapper>();
    share.Rel(pService);
    // One release too many is traced and must not push the count below zero, or the leak reported
    // further down would not be 2.
    share.Rel(pService);
    EXPECT_TRUE(log.Has("CGlobalShare::Rel_CTaskWorkerWrapper() 0 == __Reference_CTaskWorkerWrapper"));
    EXPECT_EQ(CKvBaseObject::LiveObjects(), ulObjects + 1);

    share.Rob<CTaskWorkerWrapper>();
    share.Rob<CTaskWorkerWrapper>();
    // A pointer that is not the service's own is traced and leaves the count at 2.
    share.Rel<CTaskWorkerWrapper>(nullptr);
    EXPECT_TRUE(log.Has("CGlobalShare::Rel_CTaskWorkerWrapper() p != &__Obj_CTaskWorkerWrapper"));
    share.Uninit();
    EXPECT_TRUE(log.Has("CGlobalShare::Uninit() leak 2 CTaskWorkerWrapper! DO FORCE Uninit...MAY LEAD CRASH!!!"));
    EXPECT_EQ(CKvBaseObject::LiveObjects(), ulObjects);
}

// A component that outlives Uninit may still give its reference back on a thread of its own.
TEST(GlobalShare, UninitAndALateReleaseTakeTurnsOnTheCount)
{
    CGlobalShare& share = CGlobalShare::GetGlobalShare();
    const uint32_t ulObjects = CKvBaseObject::LiveObjects();

    auto* pService = share.Rob<CTaskWorkerWrapper>();
    // Either order has to work: the release may find its reference still counted, or find that
    // Uninit has already cleared the count.
    std::thread leftOver([&] { share.Rel(pService); });
    share.Uninit();
    // Joined before counting, so that the late release is over by then.
    leftOver.join();

    EXPECT_EQ(CKvBaseObject::LiveObjects(), ulObjects);
}

} // namespace
} // namespace vantu
