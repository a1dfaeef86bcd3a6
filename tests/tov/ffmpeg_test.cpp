// Interworking with another implementation: the ffmpeg command and its x264.
#include "support/codecs.h"
#include "support/scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace vantu::test {
namespace {

// The final "-" sends ffmpeg's output to the pipe. It is read to its end before pclose, which
// waits for the command and returns its status. byte is an int so that EOF differs from the value
// 0xFF.
ByteVector Ffmpeg(const std::string& sArguments)
{
    ByteVector output;
    FILE* pPipe = popen(("ffmpeg -nostdin -v error -threads 1 " + sArguments + " -").c_str(), "r");
    for (int byte; (byte = getc_unlocked(pPipe)) != EOF;)
        output.push_back(static_cast<uint8_t>(byte));
    EXPECT_EQ(pclose(pPipe), 0) << sArguments;
    return output;
}

ByteVector FfmpegDecode(const std::string& sFormat, const ByteVector& stream)
{
    std::string sPath = testing::TempDir() + "vantu_stream_XXXXXX";
    // mkstemp replaces the six X in place, so sPath names the real file from here on.
    const int file = mkstemp(sPath.data());
    EXPECT_EQ(write(file, stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
    close(file);
    // -xerror turns a decoding error into a failed exit, and passthrough keeps ffmpeg from
    // repeating or dropping pictures to even out the timing.
    ByteVector pixels = Ffmpeg("-xerror -f " + sFormat + " -i " + sPath + " -fps_mode passthrough -f rawvideo");
    unlink(sPath.c_str());
    return pixels;
}

// Cuts the stream wherever a picture starts.
std::vector<ByteVector> Pictures(const ByteVector& stream, bool (*startsPicture)(const uint8_t*))
{
    std::vector<ByteVector> pictures;
    size_t start = 0;
    // Starts at 4 so that the first picture's own start is not taken for a cut, even behind a
    // four-byte start code, where it would match at 1. startsPicture may read four bytes, so it is
    // not called nearer the end; the end itself closes the last piece.
    for (size_t end = 4; end <= stream.size(); ++end) {
        if (end < stream.size() && (end + 4 > stream.size() || !startsPicture(&stream[end])))
            continue;
        pictures.emplace_back(stream.begin() + static_cast<ptrdiff_t>(start),
                              stream.begin() + static_cast<ptrdiff_t>(end));
        start = end;
    }
    return pictures;
}

// The first expectedDelay pieces must give no picture and add no pixels. Nothing is flushed at the
// end, so as many pictures stay in the decoder.
ByteVector DecodeAll(CTestDecoder& decoder, const ByteVector& stream, bool (*startsPicture)(const uint8_t*),
                     int expectedDelay = 0)
{
    ByteVector pixels;
    for (const ByteVector& piece : Pictures(stream, startsPicture)) {
        const tovResult result = decoder.Decode(piece);
        EXPECT_EQ(result, expectedDelay-- > 0 ? Code_NoPicture : Code_Ok);
        const ByteVector picture = result == Code_Ok ? decoder.Picture().Bytes() : ByteVector();
        pixels.insert(pixels.end(), picture.begin(), picture.end());
    }
    return pixels;
}

// An H.264 picture without its units of one type.
ByteVector Without(const ByteVector& picture, uint8_t uType)
{
    const ByteVector startCode{0, 0, 1};
    const auto find = [&](auto from) { return std::search(from, picture.end(), startCode.begin(), startCode.end()); };
    auto at = find(picture.begin());
    ByteVector kept(picture.begin(), at);
    while (at != picture.end()) {
        // A unit runs to the next three-byte start code. The extra zero of a four-byte one thus
        // belongs to the unit before it and is kept or dropped with that.
        const auto next = find(at + startCode.size());
        if ((at[startCode.size()] & 0x1F) != uType)
            kept.insert(kept.end(), at, next);
        at = next;
    }
    return kept;
}

bool IsAccessUnitDelimiter(const uint8_t* p)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 9;
}

// The start code is 22 bits, sixteen zeros and then 100000, so the third byte is 0x80 to 0x83. A
// group of blocks starts alike but has a number other than 0 in the last five bits: 0x84 >> 2 is
// 0x21 and does not match.
bool IsH263PictureStart(const uint8_t* p)
{
    return p[0] == 0 && p[1] == 0 && p[2] >> 2 == 0x20;
}

// -aud 1 puts a delimiter before each picture for Pictures to cut at, and -g 25 makes a second IDR
// within the 40 frames. 354x202 is no multiple of 16, so the decoder has to crop.
ByteVector X264(const std::string& sOptions)
{
    return Ffmpeg("-f lavfi -i testsrc2=size=354x202 -frames:v 40 -c:v libx264 -threads 1 -g 25 -aud 1 " + sOptions +
                  " -f h264");
}

TEST(Ffmpeg, DecodesOurCameraAndRoomStreamsToTheSamePixels)
{
    for (const uint16_t mode : {kTovConnectLayered, kTovConnectRoomCamera, kTovConnectRoomContent}) {
        const bool bRoom = mode != kTovConnectLayered;
        LayerEncodeConfig layer = Layer(322, 182, 30, 500'000, bRoom ? 1 : 3);
        layer.profile = bRoom ? kTovProfileBaseline : kTovProfileHigh;
        layer.level = 8;
        layer.nSliceBits = bRoom ? 1100 : 0;
        CTestEncoder encoder(mode == kTovConnectRoomContent ? kTovCodecScreen : kTovCodecCamera);
        encoder.Configure({layer}, 30, mode);

        CTestDecoder decoder;
        ByteVector stream;
        ByteVector pixels;
        for (const CodedLayer& picture : EncodeScene(encoder, 322, 182, 20)) {
            // picture.stream begins at a unit's header, so a start code goes before each picture
            // to make one stream of them.
            stream.insert(stream.end(), {0, 0, 0, 1});
            stream.insert(stream.end(), picture.stream.begin(), picture.stream.end());
            ASSERT_EQ(decoder.Decode(picture.stream), Code_Ok);
            // decoder.buffer holds the latest picture, so it must be copied before the next
            // Decode.
            pixels.insert(pixels.end(), decoder.buffer.begin(), decoder.buffer.end());
        }
        EXPECT_TRUE(FfmpegDecode("h264", stream) == pixels);
        EXPECT_EQ(decoder.buffer.size(), 322u * 182 * 3 / 2);
    }
}

TEST(Ffmpeg, ItsH264GivesUsTheSamePixels)
{
    // Neither set reorders pictures, Baseline having no B pictures and the other -bf 0, so each
    // piece must give its picture at once. The fade gives weighted prediction something to do.
    for (const char* szOptions : {"-profile:v baseline -slices 3",
                                  "-profile:v high -bf 0 -refs 4 -x264-params cqm=jvt:weightp=2 -vf fade=in:0:30"}) {
        const ByteVector stream = X264(szOptions);
        CTestDecoder decoder;
        EXPECT_TRUE(DecodeAll(decoder, stream, IsAccessUnitDelimiter) == FfmpegDecode("h264", stream)) << szOptions;
    }
}

TEST(Ffmpeg, ItsReorderedPicturesComeLateButInOrder)
{
    const ByteVector stream = X264("-profile:v high -bf 3 -vf setsar=4/3");
    CTestDecoder decoder;
    const ByteVector pixels = DecodeAll(decoder, stream, IsAccessUnitDelimiter, 2);
    const ByteVector expected = FfmpegDecode("h264", stream);
    // Two of the 40 pictures are still held back when the input ends, so 38 are compared; equal
    // quotients mean equal picture sizes.
    ASSERT_EQ(pixels.size() / 38, expected.size() / 40);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), expected.begin()));
    EXPECT_EQ(std::pair(decoder.extension.SarWidth, decoder.extension.SarHeight), std::pair(4u, 3u));
}

TEST(Ffmpeg, AReceiverThatMissedItsFirstParameterSetsIsToldWhichOne)
{
    constexpr uint8_t kSps = 7;
    constexpr uint8_t kPps = 8;
    const auto pictures = Pictures(X264("-profile:v baseline -x264-params sps-id=3"), IsAccessUnitDelimiter);
    for (const auto& [uType, strWhat] : {std::pair<uint8_t, std::string>(kSps, "SPS 3"), {kPps, "PPS 3"}}) {
        CTestDecoder decoder;
        bool bRefusing = true;
        size_t nRefused = 0;
        for (size_t i = 0; i < pictures.size(); ++i) {
            const ByteVector picture = i == 0 ? Without(pictures[0], uType) : pictures[i];
            // Once false it stays false. Until then a later picture that is unchanged by taking
            // out SPS units brought none, so the decoder must still refuse it.
            bRefusing &= i == 0 || Without(picture, kSps) == picture; // until the sets come again
            EXPECT_EQ(decoder.Decode(picture), bRefusing ? Code_StateLost : Code_Ok) << i;
            nRefused += bRefusing;
        }
        EXPECT_LT(nRefused, pictures.size());
        // Each refused picture gives one text, and it names the set that was taken out, not just
        // any.
        EXPECT_EQ(decoder.events.texts, std::vector(nRefused, "parameter set missing: " + strWhat + " (-512)"));
    }
}

TEST(Ffmpeg, ItsH263GivesUsTheSamePixels)
{
    // -ps 500 asks for short packets, so start codes occur inside pictures too and must not be
    // taken for new ones. 320x240 is not one of the fixed sizes of plain H.263, hence h263p.
    for (const std::string sOptions : {"size=352x288 -c:v h263 -ps 500", "size=320x240 -c:v h263p"}) {
        const ByteVector stream = Ffmpeg("-f lavfi -i testsrc2=" + sOptions + " -threads 1 -frames:v 20 -f h263");
        CTestDecoder decoder{H263()};
        EXPECT_TRUE(DecodeAll(decoder, stream, IsH263PictureStart) == FfmpegDecode("h263", stream)) << sOptions;
    }
}

} // namespace
} // namespace vantu::test
