/*
 * Times a search for changes in a 1080p picture that stays the same against a memcmp of the same
 * bytes, which has to read equal pictures to their end.
 */
#include "ruxshare/capture/change_finder.h"
#include "support/bench.h"

#include <cstring>
#include <numeric>

using namespace vantu;

int main()
{
    const rux::PictureFormat format{pf_argb32, {1920, 1080}, {0, 0, 1920, 1080}};
    std::vector<uint8_t> screen(format.Bytes());
    std::iota(screen.begin(), screen.end(), uint8_t{0});

    rux::CChangeFinder finder;
    const auto findChanges = [&] { bench::KeepAlive(finder.Update({format, screen.data()})); };
    // MedianRatio runs findChanges first, so Last() is read after an Update.
    const auto compare = [&] { bench::KeepAlive(std::memcmp(screen.data(), finder.Last().pData, screen.size())); };
    bench::Report("compare_vs_memcmp", bench::MedianRatio(findChanges, compare));
}
