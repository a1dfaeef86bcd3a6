// What tov.dll adds to the libraries inside it, what its own filters cost, and how well it keeps a bit rate.
#include "support/bench.h"
#include "tov/common/av_codec.h"
#include "tov/support/codecs.h"
#include "tov/support/scenes.h"

#include <libyuv.h>
#include <wels/codec_api.h>

#include <algorithm>
#include <cmath>

using namespace vantu;
using namespace vantu::bench;
using namespace vantu::test;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFps = 30;
constexpr int kTemporalLayers = 3;
constexpr uint32_t kBitRate = 1'500'000;
// Passed to every MedianRatio call here, so that all the ratios rest on the same number of rounds.
constexpr int kRounds = 11;

// Forwards and back, so that it can be played in a loop without a cut.
std::vector<CTestPicture> MakeClip()
{
    // The 32 frames show positions 16 down to 0 and then 1 up to 15. The next pass starts at 16
    // again, so the motion goes on with neither a jump nor a repeated picture.
    constexpr int kTurningFrame = 16;
    std::vector<CTestPicture> clip;
    for (int i = 0; i < 2 * kTurningFrame; ++i)
        clip.push_back(MovingScene(kWidth, kHeight, std::abs(i - kTurningFrame)));
    return clip;
}

// Encodes the whole clip once per call. The encoder lives as long as the object, so its state
// carries over from one pass to the next. The clip is only referenced and must outlive it.
class CClipEncoder
{
public:
    explicit CClipEncoder(const std::vector<CTestPicture>& clip) : m_clip(clip)
    {
        m_encoder.Configure({Layer(kWidth, kHeight, kFps, kBitRate, kTemporalLayers)});
    }

    void operator()()
    {
        EncodedOutput output;
        for (const CTestPicture& frame : m_clip)
            m_encoder->Encode(frame.Pic(), &output);
    }

private:
    const std::vector<CTestPicture>& m_clip;
    CTestEncoder m_encoder;
};

// Sets up OpenH264 directly, with the same size, frame rate, bit rate and temporal layers as
// CClipEncoder, so that the two do comparable work. The caller owns the result and must give it
// back through WelsDestroySVCEncoder.
ISVCEncoder* CreateBareEncoder()
{
    ISVCEncoder* pEncoder = nullptr;
    WelsCreateSVCEncoder(&pEncoder);
    SEncParamExt settings;
    // The defaults must come first, since this call fills the whole structure and would undo
    // settings made earlier.
    pEncoder->GetDefaultParams(&settings);
    // This assignment replaces the whole layer entry: members not listed become zero and do not
    // keep their defaults. Size, rate and bit rate are given again below for the stream as a
    // whole, and with a single spatial layer the two sets must agree.
    settings.sSpatialLayers[0] = {kWidth, kHeight, kFps, kBitRate, UNSPECIFIED_BIT_RATE, PRO_HIGH};
    settings.iPicWidth = kWidth;
    settings.iPicHeight = kHeight;
    settings.iTargetBitrate = kBitRate;
    settings.fMaxFrameRate = kFps;
    settings.iRCMode = RC_BITRATE_MODE;
    settings.iTemporalLayerNum = kTemporalLayers;
    settings.iComplexityMode = MEDIUM_COMPLEXITY;
    // Selects CABAC, which the High profile set above permits. It costs more time than CAVLC, so
    // it weighs on the ratio.
    settings.iEntropyCodingModeFlag = true;
    // Otherwise the encoder could insert IDR pictures of its own choice, and the work would depend
    // on the content.
    settings.bEnableSceneChangeDetect = false;
    settings.iMinQp = 14;
    pEncoder->InitializeExt(&settings);
    return pEncoder;
}

double EncodeVsBare(const std::vector<CTestPicture>& clip)
{
    ISVCEncoder* pBare = CreateBareEncoder();
    const auto encodeBare = [&] {
        for (const CTestPicture& frame : clip) {
            const tovPic& pic = *frame.Pic();
            const SSourcePicture source{videoFormatI420,
                                        {pic.Stride[0], pic.Stride[1], pic.Stride[2]},
                                        {pic.Data[0], pic.Data[1], pic.Data[2]},
                                        kWidth,
                                        kHeight};
            // The encoded bytes stay in memory of the encoder, so there is nothing to free here.
            SFrameBSInfo output{};
            pBare->EncodeFrame(&source, &output);
        }
    };
    CClipEncoder encodeClip(clip);
    // std::ref passes the encoder itself and not a copy, so every round goes on with the same
    // state, as the bare encoder does.
    const double dRatio = MedianRatio(std::ref(encodeClip), encodeBare, kRounds);
    WelsDestroySVCEncoder(pBare);
    return dRatio;
}

double DecodeVsBare(const std::vector<CodedLayer>& pictures)
{
    std::vector<ByteVector> packets;
    for (const CodedLayer& picture : pictures) {
        // FFmpeg's decoder is given no extradata here and so expects start codes. They are put in
        // front before the timing begins, so the bare side is not charged for it.
        ByteVector& packet = packets.emplace_back(ByteVector{0, 0, 0, 1});
        packet.insert(packet.end(), picture.stream.begin(), picture.stream.end());
    }
    const codec::AvPtr<AVCodecContext> pBare = codec::CreateAvContext(avcodec_find_decoder(AV_CODEC_ID_H264));
    const codec::AvPtr<AVPacket> pPacket(av_packet_alloc());
    const codec::AvPtr<AVFrame> pFrame(av_frame_alloc());
    // Asks the decoder to hand out each picture without delay for reordering, which suits the loop
    // below: one packet in, one picture out. It must be set before avcodec_open2.
    pBare->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(pBare.get(), nullptr, nullptr);
    const auto decodeBare = [&] {
        for (ByteVector& packet : packets) {
            // The packet only borrows the vector's bytes. As it has no reference-counted buffer,
            // FFmpeg copies the data when it is sent, and that copy is part of the bare time.
            pPacket->data = packet.data();
            pPacket->size = static_cast<int>(packet.size());
            avcodec_send_packet(pBare.get(), pPacket.get());
            // Receiving first drops the picture that the frame held, so one AVFrame serves for
            // all.
            avcodec_receive_frame(pBare.get(), pFrame.get());
        }
    };

    // Like the bare decoder, this one is kept for all rounds. Each pass starts again at the first
    // picture of the list.
    CTestDecoder decoder;
    const auto decode = [&] {
        for (const CodedLayer& picture : pictures)
            decoder.Decode(picture.stream);
    };
    return MedianRatio(decode, decodeBare, kRounds);
}

// libyuv's functions take a pointer and a stride for each plane of the source, the same for the destination, and the
// size.
template <int kFrom, int kTo, class Function>
double ConversionVsLibyuv(tovFormat from, tovFormat to, Function function)
{
    const CTestPicture source(from, 1920, 1080);
    const CTestPicture destination(to, 1920, 1080);
    // Flattens the planes into pointer, stride, pointer, stride. For NV12 to I420 that makes 4
    // values for the source, 6 for the destination and 2 for the size: the 12 arguments of
    // NV12ToI420. The tuple holds bare pointers, so both pictures must outlive it.
    const auto planes = []<size_t... i>(const tovPic* pPic, std::index_sequence<i...>)
    {
        return std::tuple_cat(std::tuple(pPic->Data[i], pPic->Stride[i])...);
    };
    const auto arguments = std::tuple_cat(planes(source.Pic(), std::make_index_sequence<kFrom>()),
                                          planes(destination.Pic(), std::make_index_sequence<kTo>()),
                                          std::tuple(source.Width(), source.Height()));
    const CTestVpp vpp;
    return MedianRatio([&] { vpp.Transform(Method_ColorSpaceCvt, source, destination); },
                       [&] { std::apply(function, arguments); }, kRounds);
}

double ConvertVsLibyuv()
{
    using namespace libyuv;
    // The largest ratio counts, so a single slow conversion shows. The format names differ between
    // the two sides: libyuv names packed RGB by the order in a little-endian word, so its RGB24
    // lies in memory as B, G, R and its RAW as R, G, B. That is why VIDEOFMT_BGR24 is paired with
    // RGB24ToI420, and VIDEOFMT_RGB24 with RAWToI420.
    return std::max({ConversionVsLibyuv<1, 3>(VIDEOFMT_YUYV, VIDEOFMT_I420, YUY2ToI420),
                     ConversionVsLibyuv<1, 3>(VIDEOFMT_UYVY, VIDEOFMT_I420, UYVYToI420),
                     ConversionVsLibyuv<1, 3>(VIDEOFMT_BGR24, VIDEOFMT_I420, RGB24ToI420),
                     ConversionVsLibyuv<1, 3>(VIDEOFMT_RGB24, VIDEOFMT_I420, RAWToI420),
                     ConversionVsLibyuv<1, 3>(VIDEOFMT_RGB565, VIDEOFMT_I420, RGB565ToI420),
                     ConversionVsLibyuv<1, 3>(VIDEOFMT_BGRA, VIDEOFMT_I420, ARGBToI420),
                     ConversionVsLibyuv<1, 3>(VIDEOFMT_RGBA, VIDEOFMT_I420, ABGRToI420),
                     ConversionVsLibyuv<2, 3>(VIDEOFMT_NV12, VIDEOFMT_I420, NV12ToI420),
                     ConversionVsLibyuv<2, 3>(VIDEOFMT_NV21, VIDEOFMT_I420, NV21ToI420),
                     ConversionVsLibyuv<3, 1>(VIDEOFMT_I420, VIDEOFMT_BGRA, I420ToARGB),
                     ConversionVsLibyuv<3, 1>(VIDEOFMT_I420, VIDEOFMT_BGR24, I420ToRGB24),
                     ConversionVsLibyuv<3, 1>(VIDEOFMT_I420, VIDEOFMT_BGR555, I420ToARGB1555),
                     ConversionVsLibyuv<3, 1>(VIDEOFMT_I420, VIDEOFMT_BGR565, I420ToRGB565),
                     ConversionVsLibyuv<3, 1>(VIDEOFMT_I420, VIDEOFMT_YUYV, I420ToYUY2),
                     ConversionVsLibyuv<3, 1>(VIDEOFMT_I420, VIDEOFMT_UYVY, I420ToUYVY),
                     ConversionVsLibyuv<3, 1>(VIDEOFMT_I444, VIDEOFMT_BGRA, I444ToARGB),
                     ConversionVsLibyuv<3, 1>(VIDEOFMT_I444, VIDEOFMT_BGR24, I444ToRGB24),
                     ConversionVsLibyuv<1, 1>(VIDEOFMT_YUYV, VIDEOFMT_BGRA, YUY2ToARGB),
                     ConversionVsLibyuv<1, 1>(VIDEOFMT_UYVY, VIDEOFMT_BGRA, UYVYToARGB),
                     ConversionVsLibyuv<2, 1>(VIDEOFMT_NV12, VIDEOFMT_BGRA, NV12ToARGB),
                     ConversionVsLibyuv<2, 1>(VIDEOFMT_NV12, VIDEOFMT_BGR24, NV12ToRGB24),
                     ConversionVsLibyuv<2, 1>(VIDEOFMT_NV12, VIDEOFMT_BGR565, NV12ToRGB565)});
}

double FilterVsEncode(tovMethod method, const Painter& scene, const std::vector<CTestPicture>& clip)
{
    const CTestVpp vpp;
    // Set whichever method is measured, so both filters run on an equally prepared object.
    vpp.SetBackgroundOption(BgExtraction_SetVirtualBgPic,
                            CTestPicture(VIDEOFMT_BGRA, 64, 64, ColourBars(64, 64)).Pic());
    const CTestPicture source(VIDEOFMT_I420, kWidth, kHeight, scene);
    const CTestPicture destination(VIDEOFMT_I420, kWidth, kHeight);
    CClipEncoder encodeClip(clip);
    // One round filters a single picture but encodes the whole clip, so the ratio is multiplied by
    // the clip's length. With 32 frames, a raw ratio of 0.01 means that filtering a picture takes
    // 0.32 of the time of encoding one.
    return clip.size() *
           MedianRatio([&] { vpp.Transform(method, source, destination); }, std::ref(encodeClip), kRounds);
}

double BitRateError(const std::vector<CodedLayer>& pictures, int seconds)
{
    double dBits = 0;
    for (const CodedLayer& picture : pictures)
        dBits += 8.0 * picture.stream.size();
    // Too many and too few bits count alike. Over 10 seconds the target is 15,000,000 bits, or
    // 1,875,000 bytes; a stream of 1,950,000 bytes gives 1.04 - 1 = 0.04.
    return std::abs(dBits / seconds / kBitRate - 1);
}

} // namespace

int main()
{
    constexpr int kSeconds = 10;
    constexpr int kDecodedPictures = 60;
    const std::vector<CTestPicture> clip = MakeClip();
    CTestEncoder encoder;
    encoder.Configure({Layer(kWidth, kHeight, kFps, kBitRate, kTemporalLayers)});
    // These 300 pictures serve twice: the first 60 for the decoder's timing, and all of them for
    // the bit rate, which needs the longer run to settle.
    const std::vector<CodedLayer> pictures = EncodeScene(encoder, kWidth, kHeight, kSeconds * kFps);

    Report("encode_vs_bare", EncodeVsBare(clip));
    Report("decode_vs_bare", DecodeVsBare({pictures.begin(), pictures.begin() + kDecodedPictures}));
    Report("convert_vs_libyuv", ConvertVsLibyuv());
    Report("background_vs_encode", FilterVsEncode(Method_BackgroundExtraction, GreenScreen(kWidth, kHeight), clip));
    // Nothing but skin is the most work there can be.
    Report("beautify_vs_encode", FilterVsEncode(Method_FaceBeautification, Solid(kSkin), clip));
    Report("bitrate_error", BitRateError(pictures, kSeconds));
}
