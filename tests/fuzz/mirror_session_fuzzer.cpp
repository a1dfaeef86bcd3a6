// The first byte is the size of the pieces in which the rest arrives.

#include "ruxshare/mirror/mirror_session.h"

#include <algorithm>
#include <string_view>

using namespace vantu::rux;

namespace {

constexpr std::string_view kCode = "123456";

struct Listener final : CMirrorSession::IListener
{
    void OnPaired(uint32_t) override { bAccepted = true; }
    void OnPicture(PicturePtr) override { bAccepted = true; }

    bool bAccepted = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    Listener listener;
    CMirrorSession session(std::string(kCode), listener);
    // Pieces are 1 to 256 bytes long, so the loop always moves on. An empty input never enters it,
    // and its first byte is not read.
    for (size_t i = 1; i < nSize; i += pData[0] + 1)
        session.Receive({pData + i, std::min<size_t>(pData[0] + 1, nSize - i)});

    const std::string_view input(reinterpret_cast<const char*>(pData), nSize);
    // Nothing may be accepted from a peer that never sent the code. The search covers the whole
    // input, size byte included.
    if (listener.bAccepted && input.find(kCode) == std::string_view::npos)
        __builtin_trap();
    return 0;
}
