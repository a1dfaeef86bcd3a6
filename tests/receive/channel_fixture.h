/*
 * Feeds one channel of a chosen type with packets packed from scripted pictures, so that a test
 * can compare what comes out: picture ids, recovery requests and trace lines. Open() has to run
 * before the helpers, since it fills both the receiver and the stream that packs for it. Send()
 * moves the clock, pushes and settles, while Push() alone leaves the work in flight.
 */
#pragma once

#include "core/byte_stream.h"
#include "receive/support/cipher.h"
#include "receive/support/scripted_stream.h"
#include "support/engine_fixture.h"
#include "support/manual_clock.h"
#include "support/wait.h"
#include "transport/packets.h"

namespace vantu::test {

using Ids = std::vector<int>;
using Blocks = std::vector<ByteVector>;

// One channel, fed by hand, on a scripted codec and a manual clock that wraps during most tests.
class ChannelFixture : public EngineTest
{
protected:
    void Open(const ChannelType& type, const ReceiverOptions& options = {})
    {
        // The old receiver closes before the watch forgets, so that nothing it does on its way out
        // counts for the new one.
        m_receiver.reset();
        m_watch.Forget();
        m_receiver.emplace(type, options);
        m_stream.emplace(type.stream);
    }

    // Neither lets time pass nor waits.
    void Push(const ScriptedPicture& picture, bool bWhole = true)
    {
        const std::vector<ByteVector> packets = m_stream->Pack(picture);
        // Without bWhole packet 0 is left out, so the picture arrives damaged; a picture of a
        // single packet would then send nothing.
        for (size_t i = bWhole ? 0 : 1; i < packets.size(); ++i)
            EXPECT_EQ(m_receiver->Rtp(packets[i]), kOk);
    }

    void Send(const ScriptedPicture& picture, uint32_t ulAfterMs = CScriptedStream::kFrameMs)
    {
        m_clock.Advance(ulAfterMs);
        Push(picture);
        Settle();
    }

    void Settle() { ASSERT_TRUE(m_receiver->Settle(m_watch)); }

    // Says that the stream's next picture was taken at this NTP time.
    void SendReport(uint64_t ullNtp)
    {
        // The length field 6 means seven 32-bit words, hence the 28 bytes below.
        ByteVector report = FromHex("80 C8 0006 01020304");
        report.resize(28);
        StoreBigEndian<uint64_t>(&report[8], ullNtp);
        StoreBigEndian<uint32_t>(&report[16], m_stream->ulNextTimestamp);
        m_receiver->Rtcp(report);
    }

    // The low bytes of the ids of the pictures shown or parsed.
    Ids Shown() const
    {
        const Received got = m_receiver->Got();
        Ids ids;
        for (const Picture& picture : got.pictures)
            ids.push_back(picture.uFirstLuma);
        // Channels that decode report bitstreams as well, so these count only where the channel
        // parses.
        for (size_t i = 0; m_receiver->type.bParses && i < got.bitstreams.size(); ++i)
            ids.push_back(got.bitstreams[i].info.usLayerId & 0xFF);
        return ids;
    }

    Blocks Requests() const { return m_receiver->Got().requests; }
    bool Traced(const std::string& strText) const { return m_log.Has(m_receiver->type.szClass + strText); }

    CManualClock m_clock{0U - 300};
    CDecodeWatch m_watch{&m_log};
    CScriptedCodec m_codec;
    CTestCipher m_cipher;
    std::optional<CScriptedStream> m_stream;
    // Declared last and so destroyed first, while the clock, watch, codec and cipher still exist.
    std::optional<CReceiver> m_receiver;
};

class TypedChannelFixture : public ChannelFixture, public testing::WithParamInterface<ChannelType>
{
protected:
    TypedChannelFixture() { Open(GetParam()); }

    static bool Is(Stream stream) { return GetParam().stream == stream; }
};

inline std::string ClassOf(const testing::TestParamInfo<ChannelType>& info)
{
    return info.param.szClass;
}

#define CHANNEL(operation) CHANNEL_CALL(*m_receiver, operation)

} // namespace vantu::test
