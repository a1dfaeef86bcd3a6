// What a room receive channel leaves behind in a live engine once it is gone: the resident memory after many creates
// and releases through the facade over that after a tenth as many, less one; zero when nothing stays per channel.
// Under AddressSanitizer the memory grows all the same, by the record that the sanitizer keeps of every thread that
// ever ran, for its reports: a channel runs two.
#include "support/bench.h"
#include "vantu/vantu.h"
#include "vantu/veneer.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace vantu {
namespace {

constexpr uint32_t kSSRC = 0x0A0B0C0D;
constexpr uint8_t kPayloadType = 96;
constexpr long kFirstCount = 10'000;
constexpr long kLastCount = 100'000;

// In bytes, from the kernel's own count of this process's pages.
double ResidentBytes()
{
    long nPages = 0;
    long nResident = 0;
    FILE* pFile = std::fopen("/proc/self/statm", "r");
    if (!pFile || std::fscanf(pFile, "%ld %ld", &nPages, &nResident) != 2)
        std::abort();
    std::fclose(pFile);
    return static_cast<double>(nResident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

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
    const double dFirst = ResidentBytes();
    Churn(facade, kLastCount - kFirstCount);
    bench::Report("churn_memory_growth", ResidentBytes() / dFirst - 1);
    return Failed(veneer.DestroyVideoEngine2(pEngine)) ? 1 : 0;
}
