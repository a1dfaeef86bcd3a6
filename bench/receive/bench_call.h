#pragma once

#include "call/support/call.h"
#include "core/memory/simple_buffer_pool.h"
#include "receive/unpack/bs_record.h"
#include "support/bench.h"

namespace vantu::bench {

using namespace vantu::test;

inline GContent& Content()
{
    return *static_cast<GContent*>(GetAPISet(kApiSetContent));
}

// A call and all that it needs.
struct BenchCall
{
    explicit BenchCall(Stream stream, uint32_t ulSeed = 1) : call(Content(), clock, watch, stream, ulSeed) {}

    CManualClock clock;
    CDecodeWatch watch;
    CCall call;
};

struct LossOutcome
{
    size_t sent = 0;
    size_t shown = 0;
    size_t corrupt = 0;
};

// Twenty seconds of 360p at 30 frames a second, with FEC, 5% loss and a round trip of 100 ms, for each of three seeds.
inline LossOutcome RunLossyCalls(const ChannelType& type, uint32_t ulBitrate)
{
    LossOutcome outcome;
    for (const uint32_t ulSeed : {1, 2, 3}) {
        BenchCall bench(type.stream, ulSeed);
        CCall& call = bench.call;
        call.source = {.size = {640, 360}, .ulFrameMs = 33};
        call.Start(ulBitrate);
        const Viewer& reference = call.Join(type);
        Viewer& lossy = call.Join(type);
        lossy.route.dLoss = 0.05;
        lossy.route.ulDelayMs = 50;
        call.EnableFec();
        CHANNEL_CALL(call, UpdateRtt(100));
        call.Seconds(20);

        outcome.sent += call.PicturesSince(0).size();
        outcome.shown += lossy.receiver.PictureCount();
        outcome.corrupt += lossy.CorruptPictures(reference);
    }
    return outcome;
}

// The time that `judge(rules, picture, bRecord)` takes 30,000 pictures after an IDR picture over 100 after it.
template <class Rules, class Judge>
double HistoryGrowth(const Rules& fresh, Judge judge)
{
    constexpr int kChecks = 1000;
    CSimpleBufferPool pool;
    const uint8_t bits[] = {1};
    const auto workAfter = [&](uint16_t usPictures) -> Work {
        Rules rules = fresh;
        BsRecord record{
            .pBitstream = pool.AllocCopy(bits), .bBaseLayer = true, .bIDRLayer = true, .i_flag = kIdrPicture};
        for (; record.layer_id < usPictures; record.ref_layer_id = record.layer_id++) {
            judge(rules, record, true);
            record.bIDRLayer = false;
            record.i_flag = kPredictedPicture;
        }
        return [=]() mutable {
            for (int n = 0; n < kChecks; ++n)
                judge(rules, record, false);
        };
    };
    return MedianRatio(workAfter(30000), workAfter(100));
}

} // namespace vantu::bench
