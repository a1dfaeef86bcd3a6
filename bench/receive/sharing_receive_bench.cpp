// How a shared screen looks when it arrives, on a good network and on a lossy one.

#include "bench_call.h"

#include "core/os/system.h"
#include "receive/decode/as_decode_helper.h"

#include <fstream>

namespace vantu::bench {
namespace {

// The page scrolls for a second and then stands still for four.
double TextPsnr(const ChannelType& type)
{
    // If the file can't be opened, the iterators yield nothing and the page is empty.
    std::ifstream file(ModuleFolder() + "text_page.y", std::ios::binary);
    BenchCall bench(type.stream);
    CCall& call = bench.call;
    // One frame every 66 ms is about 15 a second, so the second of scrolling below covers some 15
    // frames.
    call.source = {
        .size = {1920, 1080}, .ulFrameMs = 66, .ulScrollRows = 17, .page = {std::istreambuf_iterator<char>(file), {}}};
    call.ulBandwidth = 4'000'000;
    call.Start(2'500'000);
    const Viewer& viewer = call.Join(type);
    call.Seconds(1);
    // The quality is taken only after the four still seconds, so the figure judges the page at
    // rest, not in motion.
    call.source.ulScrollRows = 0;
    call.Seconds(4);
    return call.Psnr(viewer);
}

class CJudge final : public IRequestRecovering
{
public:
    void operator()(CASDecodeHelper& rules, const BsRecord& record, bool bRecord)
    {
        // A refusal by PerPerDecoding skips PerDecoding altogether, and any verdict other than
        // kDecode counts as not decodable.
        const bool bDecodable =
            rules.PerPerDecoding(record) && rules.PerDecoding(record, *this) == CASDecodeHelper::Verdict::kDecode;
        KeepAlive(bDecodable);
        // Refusals are fed back too. With bRecord false the verdict goes no further than
        // KeepAlive.
        if (bRecord)
            rules.UpdateResult(record, bDecodable);
    }

private:
    // PerDecoding is handed this object to ask for recovery through; dropping the request leaves
    // only the judging to be measured.
    void RequestRecovering(bool, uint8_t, uint8_t, uint16_t, uint16_t, bool, uint16_t, bool) override {}
};

void ReportAll()
{
    Report("text_psnr", TextPsnr(kDataRecv));
    Report("text_psnr_as_video", TextPsnr(kScreenVideoRecv));
    Report("text_psnr_desktop", TextPsnr(kDesktopRecv));
    Report("share_history_growth", HistoryGrowth(CASDecodeHelper(), CJudge()));

    // Summed over all three channel types, unlike the shown share, which is reported for each.
    size_t corrupt = 0;
    const std::pair<ChannelType, const char*> kinds[] = {{kDataRecv, "share_shown_at_5pct_loss"},
                                                         {kScreenVideoRecv, "share_shown_at_5pct_loss_as_video"},
                                                         {kDesktopRecv, "share_shown_at_5pct_loss_desktop"}};
    for (const auto& [type, szFigure] : kinds) {
        const LossOutcome outcome = RunLossyCalls(type, 2'000'000);
        // Without the casts, 95 shown of 100 sent would divide to 0.
        Report(szFigure, static_cast<double>(outcome.shown) / static_cast<double>(outcome.sent));
        corrupt += outcome.corrupt;
    }
    Report("share_corrupt_frames", static_cast<double>(corrupt));
}

} // namespace
} // namespace vantu::bench

int main()
{
    vantu::bench::Content().Init();
    vantu::bench::ReportAll();
    vantu::bench::Content().Uninit();
}
