// What a room receive channel leaves behind in a live engine once it is gone: the resident memory after many creates
// and releases through the facade over that after a tenth as many, less one; zero when nothing stays per channel.
// Under AddressSanitizer the memory grows all the same, by the record that the sanitizer keeps of every thread that
// ever ran, for its reports: a channel runs two.
#include "support/bench.h"
#include "vantu/vantu.h"
#include "vantu/veneer.h"

#include <cstdlib>

namespace vantu {
namespace {

constexpr uint32_t kSSRC = 0x0A0B0C0D;
constexpr uint8_t kPayloadType = 96;
constexpr long kFirstCount = 10'000;
constexpr long kLastCount = 100'000;

void Churn(VideoRecvChannel2& facade, long nTimes)
{
    for (long i = 0; i < nTimes; ++i) {
        VideoRecv2Handle hChannel = nullptr;
        if (Failed(facade.CreateRecvChannel(kSSRC, kPayloadType, false, kVideoChannelTypeH264, 0, &hChannel)) ||
            Failed(facade.DestroyRecvChannel(hChannel)))
            std::abort();
    }
}

} // namespace
} // namespace vantu

int main()
{
    using namespace vantu;
    auto& veneer = *static_cast<GVeneer*>(GetAPISet(kApiSetVeneer));
    VideoEngine2* pEngine = nullptr;
    if (Failed(veneer.CreateVideoEngine2(nullptr, &pEngine)))
        return 1;
    VideoRecvChannel2& facade = *pEngine->GetVideoRecvChannel2();
    Churn(facade, kFirstCount);
    const double dFirst = bench::ResidentBytes();
    Churn(facade, kLastCount - kFirstCount);
    bench::Report("churn_memory_growth", bench::ResidentBytes() / dFirst - 1);
    return Failed(veneer.DestroyVideoEngine2(pEngine)) ? 1 : 0;
}
