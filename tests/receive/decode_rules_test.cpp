/*
 * Tests the decisions on which pictures may be decoded and what to request after a loss, on bare
 * records without a channel or codec. Both fixtures have a Take() that runs the helper's steps in
 * the order it needs: a first check, the decision, and then the result, on which later decisions
 * rest. Ids are 16 bits wide and wrap, so several tests deal with rounds and steps back.
 */
#include "receive/decode/as_decode_helper.h"
#include "receive/decode/video_decode_helper.h"

#include "core/memory/simple_buffer_pool.h"
#include "transport/packets.h"

#include <gtest/gtest.h>

namespace vantu::test {
namespace {

BufferPtr SomeBits()
{
    // Static, so that the pool outlives the buffers that the records hold.
    static CSimpleBufferPool pool;
    return pool.AllocCopy(ByteVector{1});
}

// Each layout is checked in both directions. The blocks are 6 and 10 bytes long, and each reader
// must reject the block of the other kind.
TEST(RecoveryBlockTest, HasTheLayoutThatPeersExpect)
{
    const VideoRecoveryRequest video{2, 0x1234, 0x1230, true};
    const SharingRecoveryRequest sharing{1, 0x1234, true, 0x1230, false, 0x1102, true};
    const ByteVector videoBlock = FromHex("02 1234 1230 01");
    const ByteVector sharingBlock = FromHex("01 1234 01 1230 00 1102 01");

    EXPECT_EQ(Copy(WriteRecoveryBlock(video)), videoBlock);
    EXPECT_EQ(Copy(WriteRecoveryBlock(sharing)), sharingBlock);
    EXPECT_EQ(ReadVideoRecoveryBlock(videoBlock), video);
    EXPECT_EQ(ReadSharingRecoveryBlock(sharingBlock), sharing);
    EXPECT_FALSE(ReadVideoRecoveryBlock(sharingBlock));
    EXPECT_FALSE(ReadSharingRecoveryBlock(videoBlock));
}

class LayeredRulesTest : public testing::Test
{
protected:
    // A missing bitstream stands for a damaged picture, and a picture that refers to itself is an
    // IDR picture.
    static BsRecord Record(uint16_t usId, uint16_t usRefId, bool bWhole = true)
    {
        return {.pBitstream = bWhole ? SomeBits() : nullptr,
                .layer_id = usId,
                .ref_layer_id = usRefId,
                .bIDRLayer = usId == usRefId};
    }

    bool Take(const BsRecord& record)
    {
        // A picture refused here is not reported to UpdateResult(), so it leaves the history
        // unchanged.
        if (!m_helper.PerCheckDecodable(record))
            return false;
        const bool bDecodable = m_helper.CheckDecodable(record);
        m_helper.UpdateResult(record, bDecodable);
        return bDecodable;
    }

    CVideoDecodeHelper m_helper{CVideoDecodeHelper::kCameraClass};
};

TEST_F(LayeredRulesTest, APictureNeedsItsReferenceDecoded)
{
    // With nothing decoded yet, the last id is 0 and marked as not valid.
    EXPECT_EQ(m_helper.RequestFor(Record(3, 2)), (VideoRecoveryRequest{0, 3, 0, false}));
    EXPECT_TRUE(Take(Record(10, 10)));
    EXPECT_FALSE(Take(Record(11, 10, false)));
    EXPECT_TRUE(Take(Record(12, 10)));

    // CheckDecodable() only asks and records nothing, so the same history can be tried with
    // several references. 9 never came, 11 was damaged and 13 is still to come.
    for (const auto& [usRefId, bDecodable] :
         {std::pair<uint16_t, bool>{9, false}, {10, true}, {11, false}, {12, true}, {13, false}})
        EXPECT_EQ(m_helper.CheckDecodable(Record(20, usRefId)), bDecodable) << usRefId;
    // Picture 11 is late, as 12 has been decoded. The request after it names 12, the last decoded
    // picture, and not the missing reference 11.
    EXPECT_FALSE(m_helper.PerCheckDecodable(Record(11, 10)));
    EXPECT_EQ(m_helper.RequestFor(Record(20, 11)), (VideoRecoveryRequest{0, 20, 12, true}));

    // An IDR picture may reuse the current id, and it ends the history: 10 was decoded before it
    // but no longer serves as a reference.
    EXPECT_TRUE(Take(Record(12, 12)));
    EXPECT_FALSE(Take(Record(13, 10)));
}

TEST_F(LayeredRulesTest, IdsMayComeRoundAgainWithoutAnIdrPicture)
{
    ASSERT_TRUE(Take(Record(60000, 60000)));
    uint16_t usId = 60000;
    // The first 65536 steps mark every id once. The steps of 3 then go round six more times and
    // leave gaps, where marks of earlier rounds must not pass for current ones.
    for (int n = 0; n < 3 * 65536; ++n) {
        const uint16_t usStep = n < 65536 ? 1 : 3;
        usId += usStep;
        ASSERT_TRUE(Take(Record(usId, usId - usStep))) << n;
    }
    // 30000 is a multiple of 3, so that picture was decoded in this round. 30001 back falls into a
    // gap. 33000 back was decoded, but lies more than half the id range away and so counts as
    // ahead.
    EXPECT_TRUE(m_helper.CheckDecodable(Record(usId + 1, usId - 30000)));
    EXPECT_FALSE(m_helper.CheckDecodable(Record(usId + 1, usId - 30001)));
    EXPECT_FALSE(m_helper.CheckDecodable(Record(usId + 1, usId - 33000)));
}

TEST_F(LayeredRulesTest, AFlowThatStepsBackCannotLeanOnTheOldOne)
{
    ASSERT_TRUE(Take(Record(100, 100)));
    // Picture 5 is refused for want of 4, yet it ends the old flow, so 101 no longer finds picture
    // 100.
    EXPECT_FALSE(Take(Record(5, 4)));
    EXPECT_FALSE(Take(Record(101, 100)));
}

// Serves as the receiver of requests itself, so that a test can compare the latest one with
// m_request.
class SharingRulesTest : public testing::Test, public IRequestRecovering
{
protected:
    using enum CASDecodeHelper::Verdict;

    struct Coded
    {
        uint16_t usId;
        uint16_t usRefId;
        uint8_t uTemporalId = 0;
        uint8_t uIFlag = kPredictedPicture;
        bool bBase = true;
        bool bWhole = true;
        uint16_t usKeyId = 1;
    };

    // Gives no verdict when the first check already drops the record. The request is cleared
    // beforehand, so what is there afterwards came from this record.
    std::optional<CASDecodeHelper::Verdict> Take(const Coded& coded)
    {
        const BsRecord record{.pBitstream = coded.bWhole ? SomeBits() : nullptr,
                              .layer_id = coded.usId,
                              .ref_layer_id = coded.usRefId,
                              .bBaseLayer = coded.bBase,
                              .i_flag = coded.uIFlag,
                              .temporal_id = coded.uTemporalId,
                              .ref_i_id = coded.usKeyId};
        m_request.reset();
        if (!m_helper.PerPerDecoding(record))
            return std::nullopt;
        const CASDecodeHelper::Verdict verdict = m_helper.PerDecoding(record, *this);
        // A picture decoded without update is reported as a failure, so that no later picture can
        // lean on it.
        m_helper.UpdateResult(record, verdict == kDecode);
        return verdict;
    }

    void RequestRecovering(bool bBase, uint8_t, uint8_t uTemporalId, uint16_t usLayerId, uint16_t usLastSuccess,
                           bool bValid, uint16_t usLastKey, bool bKeyValid) override
    {
        m_request = {uTemporalId, usLayerId, bBase, usLastSuccess, bValid, usLastKey, bKeyValid};
    }

    CASDecodeHelper m_helper;
    std::optional<SharingRecoveryRequest> m_request;
};

TEST_F(SharingRulesTest, APredictedPictureNeedsTheKeyPictureOfItsGroup)
{
    EXPECT_EQ(Take({0, 65535}), kRefuse);
    EXPECT_EQ(m_request, (SharingRecoveryRequest{0, 0, true, 0, false, 0, false}));

    EXPECT_EQ(Take({1, 1, 0, kIdrPicture}), kDecode);
    EXPECT_EQ(Take({2, 1}), kDecode);
    // Picture 2 has been decoded already, so its repetition is dropped before any verdict.
    EXPECT_EQ(Take({2, 1}), std::nullopt);
    // The reference 2 is there, but the group's key picture 3 is not. The request gives what the
    // receiver does have: picture 2 and key picture 1.
    EXPECT_EQ(Take({.usId = 4, .usRefId = 2, .usKeyId = 3}), kRefuse);
    EXPECT_EQ(m_request, (SharingRecoveryRequest{0, 4, true, 2, true, 1, true}));

    // Temporal id 3 is refused without a request, unlike the losses above.
    EXPECT_EQ(Take({5, 5, 3}), kRefuse);
    EXPECT_FALSE(m_request);
}

TEST_F(SharingRulesTest, ReferencesStayInTheirLayerButLowerLayersMustBeSound)
{
    ASSERT_EQ(Take({1, 1, 0, kIdrPicture}), kDecode);
    EXPECT_EQ(Take({2, 2, 2}), kRefuse) << "layer 1 has had no picture";
    EXPECT_EQ(Take({3, 1, 1}), kRefuse) << "picture 1 is in layer 0";
    // A picture that refers to itself can begin layer 1, since layer 0 below it is sound.
    EXPECT_EQ(Take({4, 4, 1}), kDecode);

    // The damaged picture is no base picture, so it spoils layer 0 only for other pictures that
    // are not base: 6 passes and 7 does not.
    ASSERT_EQ(Take({.usId = 5, .usRefId = 1, .bBase = false, .bWhole = false}), kRefuse);
    EXPECT_EQ(Take({6, 4, 1}), kDecode) << "a base picture needs only the base pictures below";
    EXPECT_EQ(Take({.usId = 7, .usRefId = 6, .uTemporalId = 1, .bBase = false}), kRefuse);

    ASSERT_EQ(Take({8, 8, 0, kIdrPicture}), kDecode);
    // IDR picture 8 also clears the layers above its own, so 6 is gone from layer 1.
    EXPECT_EQ(Take({.usId = 9, .usRefId = 6, .uTemporalId = 1, .usKeyId = 8}), kRefuse);
}

TEST_F(SharingRulesTest, AKeyPictureAfterALossIsShownButAsksForTheLostPicture)
{
    ASSERT_EQ(Take({1, 1, 0, kIdrPicture}), kDecode);
    ASSERT_EQ(Take({.usId = 2, .usRefId = 1, .bBase = false, .bWhole = false}), kRefuse);
    EXPECT_EQ(Take({3, 2, 0, kKeyPicture}), kDecodeWithoutUpdate);
    // Asks for the missing reference 2, not for picture 3, which was shown. As 3 was not recorded,
    // picture 4 cannot refer to it.
    EXPECT_EQ(m_request, (SharingRecoveryRequest{0, 2, false, 1, true, 1, true}));
    EXPECT_EQ(Take({4, 3}), kRefuse);

    // An id that was refused may come again, and as a key picture that refers to itself it needs
    // nothing from before.
    EXPECT_EQ(Take({4, 4, 0, kKeyPicture}), kDecode);
    EXPECT_EQ(Take({.usId = 5, .usRefId = 4, .usKeyId = 4}), kDecode);
}

TEST_F(SharingRulesTest, AFlowThatStepsBackOffersNoReferenceOfTheOldOne)
{
    ASSERT_EQ(Take({1, 1, 0, kIdrPicture}), kDecode);
    ASSERT_EQ(Take({2, 1}), kDecode);
    ASSERT_EQ(Take({3, 2}), kDecode);
    // Stepping back from 3 to 0 drops the references, but the last decoded id 3 and the key id 1
    // stay and appear in the next request.
    ASSERT_EQ(Take({0, 65535}), kRefuse);

    EXPECT_EQ(Take({4, 2, 0, kKeyPicture}), kDecodeWithoutUpdate);
    EXPECT_EQ(m_request, (SharingRecoveryRequest{0, 2, false, 3, true, 1, true})) << "picture 2 was not found";
}

} // namespace
} // namespace vantu::test
