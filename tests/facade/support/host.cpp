#include "facade/support/host.h"

#include "core/trace.h"
#include "support/wait.h"

#include <cinttypes>
#include <cstdio>

#ifdef _WIN32
#include "render/support/test_window.h"
#endif

namespace vantu::test {
namespace {

constexpr uint32_t kReportPeriodMs = 250;

std::vector<CHost*> g_hosts;

} // namespace

CLoadedEngine& LoadedFacadeTest::Library()
{
    static CLoadedEngine library;
    if (!library.GetAPISet && !library.Load())
        std::abort();
    return library;
}

uint32_t FramesPerSecond()
{
    return std::getenv("VANTU_EMULATED") ? 8 : 30;
}

std::string TracedHandle(const void* handle)
{
    char szHandle[24];
    std::snprintf(szHandle, sizeof szHandle, "0x%" PRIxPTR, TraceHandle(handle));
    return szHandle;
}

std::string Refusal(const std::string& strSite, const void* handle)
{
    return strSite + "() invalid handle! handle = " + TracedHandle(handle) + ".";
}

Ladder::Ladder(GVeneer& veneer, VideoSize top, bool bAsVideo)
    : levels(kMaxEncodeLevels), wanted{static_cast<int32_t>(top.ulWidth), static_cast<int32_t>(top.ulHeight), 30, 0}
{
    const auto tier = [](uint32_t ulWidth, uint32_t ulHeight) {
        return EncodeTierConfig{1, {ulWidth}, {ulHeight}, {30}, {1.5F}, {1.0F}, {2.0F}, {15}, {30}};
    };
    const EncodeTierConfig tiers[] = {tier(top.ulWidth / 2, top.ulHeight / 2), tier(top.ulWidth, top.ulHeight)};
    uint32_t thresholds[std::size(tiers)];
    uint32_t ulLevels = 0;
    EXPECT_OK(veneer.CalcEncodeParam(tiers, std::size(tiers), bAsVideo, thresholds, levels.data(), &ulLevels));
    levels.resize(ulLevels);

    EXPECT_OK(veneer.GetEncodeControllerCfg(kConnectMultiLayer, 0, &controller));
    controller.ulCaptWidth = top.ulWidth;
    controller.ulCaptHeight = top.ulHeight;
}

CHost::CHost(uint32_t ulOwnSSRC) : ulSSRC(ulOwnSSRC)
{
    g_hosts.push_back(this);
}

CHost::~CHost()
{
    std::erase(g_hosts, this);
}

bool CHost::RunUntil(const std::function<bool()>& condition)
{
    return Eventually([&] {
#ifdef _WIN32
        CTestWindow::PumpMessages();
#endif
        for (CHost* pHost : g_hosts)
            pHost->Pump();
        return condition();
    });
}

Route& CHost::AddRoute()
{
    Route& route = relay.AddRoute();
    route.drop = [this](const WirePacket& packet) {
        const bool bLost = bOutage;
        ulPicturesLost += bLost && packet.StartsPicture();
        return bLost;
    };
    return route;
}

void CHost::TakeDown()
{
    for (; !m_undo.empty(); m_undo.pop_back())
        m_undo.back()();
}

void CHost::Pump()
{
    const uint32_t ulNowMs = SystemNowMs();
    relay.Advance(ulNowMs - std::exchange(m_ulPumpedMs, ulNowMs));
    if (ulNowMs - m_ulReportedMs >= kReportPeriodMs) {
        m_ulReportedMs = ulNowMs;
        ReportBandwidth();
    }
}

} // namespace vantu::test
