// What receiving a camera costs beyond decoding it, and how much of it survives a lossy network.

#include "bench_call.h"

#include "core/byte_stream.h"
#include "core/os/event.h"
#include "receive/decode/video_decode_helper.h"
#include "tov/support/codecs.h"

namespace vantu::bench {
namespace {

constexpr uint32_t kFrameMs = 33;
// In the RTP header the SSRC follows two bytes of flags and payload type, two of sequence number
// and four of timestamp.
constexpr size_t kSsrcOffset = 8;
constexpr int kRounds = 11;

// Two seconds that begin with an IDR picture.
struct Recording
{
    std::vector<std::vector<ByteVector>> packets; // of each picture
    // What the parsing receiver got from the same call; the bare decoder is fed with these.
    std::vector<ByteVector> bitstreams;
};

// With FEC, every tenth picture that has FEC packets lacks its first packet.
Recording Record(VideoSize size, uint32_t ulBitrate, bool bFec)
{
    BenchCall bench(Stream::kCamera);
    CCall& call = bench.call;
    call.source = {.size = size, .ulFrameMs = kFrameMs};
    call.Start(ulBitrate);
    CHANNEL_CALL(call, SetFecConfig(bFec, 110));
    call.Report(50);
    const Viewer& parser = call.Join(kCameraParse);
    call.Seconds(2);

    Recording recording;
    size_t protectedPictures = 0;
    bool bHadFec = false;
    for (const WirePacket& packet : call.relay.Sent()) {
        // The first packet sent must start a picture, since back() below needs an entry.
        if (packet.StartsPicture())
            recording.packets.emplace_back();
        std::vector<ByteVector>& picture = recording.packets.back();
        // True only at the first FEC packet of a run, when the picture already holds its media
        // packets. So protected pictures 10, 20 and so on lose their first packet, which the
        // receiver then has to restore.
        if (!std::exchange(bHadFec, packet.bFec) && packet.bFec && ++protectedPictures % 10 == 0)
            picture.erase(picture.begin());
        picture.push_back(packet.bytes);
    }
    for (const Bitstream& bitstream : parser.receiver.Got().bitstreams)
        recording.bitstreams.push_back(bitstream.bytes);
    return recording;
}

class CFrameCounter final : public CComponent<IVideoInput>
{
public:
    KvResult ReceiveVideoFrame(IVideoFrame*, uint32_t, const VideoFrameExtraInfo*) override
    {
        // The frame that brings the count to zero wakes Receive, whichever channel it came from.
        if (--pending == 0)
            done.Set();
        return kOk;
    }

    std::atomic<size_t> pending = 0;
    CEvent done;
};

// Plays the recording to that many new channels of one session, picture by picture.
void Receive(const Recording& recording, uint32_t ulStreams)
{
    CManualClock clock;
    const auto pCounter = MakeComponent<CFrameCounter>();
    RefPtr<IVideoSession> pSession;
    Content().CreateVideoSession(nullptr, pSession.Put());
    std::vector<RefPtr<IVideoRecvChannel>> channels(ulStreams);
    for (uint32_t i = 0; i < ulStreams; ++i) {
        pSession->CreateVideoRecvChannel(kSSRC + i, 0, nullptr, nullptr, channels[i].Put());
        channels[i]->ConnectInput(pCounter.Get());
    }

    ByteVector packet;
    for (const std::vector<ByteVector>& picture : recording.packets) {
        clock.Advance(10 * kFrameMs); // Late pictures do not wait.
        // Set before the first packet goes in, since a frame may arrive while the loop is still
        // feeding the other channels.
        pCounter->pending = ulStreams;
        for (uint32_t i = 0; i < ulStreams; ++i) {
            for (const ByteVector& original : picture) {
                // A copy, because the SSRC is rewritten for each channel while the recording must
                // stay intact for the next one and the next round. Reusing the vector avoids a new
                // allocation for most packets.
                packet = original;
                StoreBigEndian<uint32_t>(&packet[kSsrcOffset], kSSRC + i);
                channels[i]->ReceiveRTPPacket(packet.data(), static_cast<uint32_t>(packet.size()), NowMs());
            }
        }
        (void)pCounter->done.Wait(); // It waits for ever, so it cannot time out.
    }
}

double ReceiveVsDecoder()
{
    const Recording recording = Record({1280, 720}, 1'800'000, true);
    // The decoder is made anew in each round, just as Receive makes its session and channels anew.
    const auto decode = [&] {
        CTestDecoder decoder;
        for (const ByteVector& bitstream : recording.bitstreams)
            decoder.Decode(bitstream);
    };
    return MedianRatio([&] { Receive(recording, 1); }, decode, kRounds);
}

double ManyStreamsVsOne()
{
    constexpr uint32_t kStreams = 25;
    const Recording recording = Record({640, 360}, 600'000, false);
    // Divided by the number of streams, 1 means that a stream costs as much among 25 as alone; a
    // raw ratio of 30 would give 1.2.
    return MedianRatio([&] { Receive(recording, kStreams); }, [&] { Receive(recording, 1); }, kRounds) / kStreams;
}

void Judge(CVideoDecodeHelper& rules, const BsRecord& record, bool bRecord)
{
    // The second check runs only if the first passes. KeepAlive uses the result, so the compiler
    // cannot drop the checks when nothing is recorded.
    const bool bDecodable = rules.PerCheckDecodable(record) && rules.CheckDecodable(record);
    KeepAlive(bDecodable);
    if (bRecord)
        rules.UpdateResult(record, bDecodable);
}

void ReportAll()
{
    Report("receive_vs_decoder", ReceiveVsDecoder());
    Report("streams25_vs_1", ManyStreamsVsOne());
    Report("history_growth", HistoryGrowth(CVideoDecodeHelper(CVideoDecodeHelper::kCameraClass), Judge));

    const LossOutcome outcome = RunLossyCalls(kCameraRecv, 600'000);
    // Both counts are sums over the three seeds, so this is the share of all pictures sent. The
    // corrupt ones are reported as a plain total.
    Report("shown_at_5pct_loss", static_cast<double>(outcome.shown) / static_cast<double>(outcome.sent));
    Report("corrupt_frames", static_cast<double>(outcome.corrupt));
}

} // namespace
} // namespace vantu::bench

int main()
{
    // Every call and session lives inside ReportAll, so all are gone before Uninit.
    vantu::bench::Content().Init();
    vantu::bench::ReportAll();
    vantu::bench::Content().Uninit();
}
