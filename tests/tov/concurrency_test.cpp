/*
 * Checks that codecs and video processors used on different threads share no state that alters
 * their output. Each pipeline smooths, encodes and decodes eight frames with its own objects and
 * returns the last decoded picture. Four run at once, two of each codec kind, and each must match
 * a further run byte for byte, so the pipeline has to be deterministic.
 */
#include "support/codecs.h"
#include "support/scenes.h"

#include <gtest/gtest.h>

#include <future>

namespace vantu::test {
namespace {

// What one owner makes of a few frames, with objects of its own.
ByteVector RunPipeline(tovCodecKind kind)
{
    constexpr int kWidth = 104;
    constexpr int kHeight = 56;
    const CTestVpp vpp;
    CTestEncoder encoder(kind);
    CTestDecoder decoder(kind);
    EXPECT_EQ(encoder.Configure({Layer(kWidth, kHeight, 30, 300'000)}), Code_Ok);

    const CTestPicture smooth(VIDEOFMT_I420, kWidth, kHeight);
    for (int frame = 0; frame < 8; ++frame) {
        EXPECT_EQ(vpp.Transform(Method_FaceBeautification, MovingScene(kWidth, kHeight, frame), smooth), Code_Ok);
        for (const CodedLayer& picture : encoder.Encode(smooth))
            EXPECT_EQ(decoder.Decode(picture.stream), Code_Ok);
    }
    return decoder.buffer;
}

TEST(Concurrency, OwnersOnSeveralThreadsDoNotDisturbEachOther)
{
    constexpr tovCodecKind kKinds[] = {kTovCodecCamera, kTovCodecScreen, kTovCodecCamera, kTovCodecScreen};
    std::vector<std::future<ByteVector>> results;
    // The async policy forces a thread for each run; the default one could defer them all to
    // get().
    for (const tovCodecKind kind : kKinds)
        results.push_back(std::async(std::launch::async, RunPipeline, kind));
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i].get() == RunPipeline(kKinds[i]));
}

} // namespace
} // namespace vantu::test
