#include "core/global_share.h"
#include "core/libraries/windows/direct3d_wrappers.h"
#include "core/libraries/windows/mf_api_wrapper.h"
#include "core/os/fault_guard.h"
#include "core/os/system.h"
#include "core/os/windows/bitmap.h"
#include "core/os/windows/com_ptr.h"
#include "core/os/windows/text.h"
#include "support/heap.h"
#include "support/trace_log.h"

#include <gtest/gtest.h>

#include <thread>

namespace vantu {
namespace {

int* volatile g_pNowhere = nullptr;
volatile bool g_bRecurse = true;

int Overflow()
{
    volatile char frame[512] = {};
    return g_bRecurse ? Overflow() + frame[0] : 0;
}

TEST(FaultGuard, TurnsFaultsIntoFailuresAgainAndAgainAlsoWhenNested)
{
    for (int nRound = 0; nRound < 2; ++nRound) {
        EXPECT_FALSE(Guarded([] { *g_pNowhere = 1; }));
        EXPECT_FALSE(Guarded([] { RaiseException(0xE0000001, 0, 0, nullptr); }));

        bool bInner = true;
        EXPECT_TRUE(Guarded([&] { bInner = Guarded([] { *g_pNowhere = 1; }); }));
        EXPECT_FALSE(bInner);

        uint32_t ulException = 7;
        EXPECT_EQ(GuardedCall(&ulException, E_FAIL, [] { return S_FALSE; }), S_FALSE);
        EXPECT_EQ(ulException, 0U);
    }
}

TEST(FaultGuard, SurvivesAStackOverflow)
{
    if (std::getenv("VANTU_EMULATED"))
        GTEST_SKIP() << "qemu-user does not tell Wine that a fault is a page fault, so guard pages do not work";
    std::thread([] { EXPECT_FALSE(Guarded(Overflow)); }).join();
}

TEST(FaultGuard, AFaultingReleaseIsTracedAndThePointerCleared)
{
    struct Faulty : IUnknown
    {
        HRESULT WINAPI QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG WINAPI AddRef() override { return 1; }
        ULONG WINAPI Release() override { return static_cast<ULONG>(*g_pNowhere); }
    } faulty;
    const CTraceLog log;
    ComPtr<IUnknown> pObject(&faulty);
    ReleaseCom(pObject, "CFoo::Uninit");
    EXPECT_FALSE(pObject);
    EXPECT_TRUE(log.Has("CFoo::Uninit() SafeRelease() occur an exception! f["));
}

// Media Foundation's threads may still run code of its libraries after Uninit, so they stay.
TEST(SystemLibraries, AllFourLoadAndAllButMediaFoundationGoWithUninit)
{
    const CTraceLog log;
    EXPECT_TRUE(CSharedService<CMFAPIWrapper>().Rob());
    EXPECT_TRUE(CSharedService<CD3d9Wrapper>().Rob());
    EXPECT_TRUE(CSharedService<CD3d11Wrapper>().Rob());
    EXPECT_TRUE(CSharedService<CDXGIWrapper>().Rob());
    EXPECT_NE(GetModuleHandleA("d3d9.dll"), nullptr);
    CGlobalShare::GetGlobalShare().Uninit();
    EXPECT_EQ(GetModuleHandleA("d3d9.dll"), nullptr);
    EXPECT_NE(GetModuleHandleA("mfreadwrite.dll"), nullptr);
    EXPECT_EQ(log.Errors(), "");
}

// The engine loads its companion libraries again for every first channel. Each of our libraries holds a copy of the
// C++ library, whose pool for exceptions takes 73 KB at every load.
TEST(OurLibraries, GiveBackTheirMemoryWhenFreed)
{
    constexpr int kLoads = 8;
    constexpr double kLessThanOnePool = 64 * 1024;
    for (const char* szName : {"tov.dll", "vantu.dll"}) {
        const std::string strPath = ModuleFolder() + szName;
        FreeLibrary(LoadLibraryA(strPath.c_str()));
        const double dBefore = HeapBusyBytes();
        for (int i = 0; i < kLoads; ++i)
            ASSERT_TRUE(FreeLibrary(LoadLibraryA(strPath.c_str()))) << szName;
        EXPECT_LT(HeapBusyBytes() - dBefore, kLessThanOnePool) << szName;
    }
}

TEST(Text, CountsIncludeTheTerminator)
{
    char buffer[8];
    EXPECT_EQ(Utf16ToUtf8(nullptr, 0, L"a\u00E9"), 4);
    EXPECT_EQ(Utf16ToUtf8(buffer, sizeof(buffer), L"a\u00E9"), 4);
    EXPECT_EQ(Utf16ToUtf8(buffer, 3, L"a\u00E9"), 0);
    EXPECT_EQ(ToUtf16(ToUtf8(L"a\u00E9\u4E2D").c_str()), L"a\u00E9\u4E2D");
    EXPECT_EQ(ToUtf8(nullptr), "");
}

TEST(Bitmap, RowsComeTopFirstAndOnlyA32BitSectionKeepsItsAlpha)
{
    for (const WORD wBits : {WORD{24}, WORD{32}}) {
        const BITMAPINFO bottomUp{{sizeof(BITMAPINFOHEADER), 1, 2, 1, wBits, BI_RGB}};
        uint32_t* pRows = nullptr;
        HBITMAP hBitmap =
            CreateDIBSection(nullptr, &bottomUp, DIB_RGB_COLORS, reinterpret_cast<void**>(&pRows), nullptr, 0);
        pRows[0] = 0x10112233;
        pRows[1] = 0x20445566;

        const BGR32Bits pBits = GetBGR32Bits(hBitmap);
        ASSERT_TRUE(pBits);
        const auto* pPixels = reinterpret_cast<const uint32_t*>(pBits.get());
        EXPECT_EQ(pPixels[0], wBits == 32 ? 0x20445566 : 0xFF445566);
        EXPECT_EQ(pPixels[1], wBits == 32 ? 0x10112233 : 0xFF112233);
        DeleteObject(hBitmap);
    }

    const CTraceLog log;
    uint32_t ulSide = 0;
    EXPECT_FALSE(GetBitmapSize(static_cast<HBITMAP>(GetStockObject(WHITE_BRUSH)), &ulSide, &ulSide));
    EXPECT_TRUE(log.Has("GetBitmapSize() GetObject failed!"));
}

} // namespace
} // namespace vantu
