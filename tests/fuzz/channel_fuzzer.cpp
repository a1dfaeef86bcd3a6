// Whole receive and parse channels with the real codec. The first byte chooses the channel; the rest is a run of RTP,
// RTCP and cursor packets. The channel is destroyed with its threads still at work unless that byte is odd.

#include "core/global_share.h"
#include "core/libraries/codec_wrappers.h"
#include "fuzz/split_packets.h"
#include "receive/support/cipher.h"
#include "receive/support/receiver.h"
#include "support/manual_clock.h"
#include "vantu/content.h"

#include <cstdlib>

namespace vantu::test {
namespace {

constexpr uint8_t kRtcpSenderReport = 200;
constexpr uint8_t kRtpVersionBit = 0x80;

void Feed(const CReceiver& receiver, std::span<const uint8_t> packet)
{
    if (!(packet[0] & kRtpVersionBit))
        receiver.ExtensionData(packet);
    else if (packet.size() > 1 && packet[1] == kRtcpSenderReport)
        receiver.Rtcp(packet);
    else
        receiver.Rtp(packet);
}

void Run(uint8_t uChoice, std::span<const uint8_t> bytes)
{
    CManualClock clock;
    CDecodeWatch watch;
    CTestCipher cipher;
    CSimpleBufferPool pool;
    CReceiver receiver(kAllChannels[uChoice / 2 % std::size(kAllChannels)], {.bChromaUpsample = true});
    receiver.SetCipher(&cipher);
    for (const BufferPtr& pPacket : SplitPackets(bytes, pool)) {
        Feed(receiver, pPacket->Bytes());
        clock.Advance(20);
        if (uChoice % 2 && !receiver.Settle(watch))
            std::abort();
    }
}

} // namespace
} // namespace vantu::test

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace vantu;
    static_cast<GContent*>(GetAPISet(kApiSetContent))->Init();
    // The codec library stays loaded between runs.
    return CGlobalShare::GetGlobalShare().Rob<CTovWrapper>() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    if (size > 0)
        vantu::test::Run(pData[0], {pData + 1, size - 1});
    return 0;
}
