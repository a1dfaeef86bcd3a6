#pragma once

#include "call/support/call.h"
#include "receive/support/cipher.h"
#include "support/counters_near_wrap.h"
#include "support/engine_fixture.h"
#include "support/wait.h"
#include "transport/payload/recovery_request.h"

#include <random>

namespace vantu::test {

// The millisecond clock wraps two seconds into every call, and the sequence numbers some 100 packets into it.
class CallFixture : public EngineTest
{
protected:
    CCall& Open(Stream stream, uint32_t ulSeed = 1)
    {
        return m_call.emplace(m_content, m_clock, m_watch, stream, ulSeed);
    }

    // Drops every packet of the next base picture that is not an IDR picture, or only its first.
    static void LoseNextBasePicture(Route& route, bool bWholly = true)
    {
        route.drop = [bWholly, victim = std::optional<uint16_t>()](const WirePacket& packet) mutable {
            if (!victim && packet.layer.bBase && !packet.layer.bIdr)
                victim = packet.layer.usPictureId;
            return victim == packet.layer.usPictureId && (bWholly || packet.bFec || packet.layer.bStart);
        };
    }

    enum class Lateness
    {
        kAlone,    // one packet in twenty, chosen by the seed, one or two places late
        kTogether, // the last of a picture's packets two places late, and the next picture's last one place late with
                   // it when that picture has two
    };

    // Four seconds in which packets come late on the viewer's way, and a little more to let the last ones in: the
    // viewer decodes just what the reference does, and asks for nothing. A packet that is a whole picture stays in
    // place, since nothing tells that it is missing before the next picture is shown.
    void ExpectLatePacketsToCostNothing(const Viewer& reference, Viewer& viewer, uint32_t ulSeed,
                                        Lateness lateness = Lateness::kAlone)
    {
        size_t late = 0, together = 0;
        if (lateness == Lateness::kAlone) {
            viewer.route.lateBy = [&late, random = std::mt19937(ulSeed),
                                   ulQuiet = 0U](const WirePacket& packet) mutable {
                if (ulQuiet > 0) {
                    --ulQuiet;
                    return 0U;
                }
                if ((packet.layer.bStart && packet.layer.bEnd) || random() % 20 != 0)
                    return 0U;
                ++late;
                ulQuiet = 3;
                return static_cast<uint32_t>(1 + random() % 2);
            };
        } else {
            viewer.route.lateBy = [&late, &together, ulStep = 0U](const WirePacket& packet) mutable {
                const bool bFirst = !packet.bFec && packet.layer.bStart && !packet.layer.bEnd;
                const bool bLast = !packet.bFec && packet.layer.bEnd && !packet.layer.bStart;
                if (ulStep == 2 && bLast) {
                    ulStep = 0;
                    ++together;
                    return 1U;
                }
                ulStep = ulStep == 1 && bFirst ? 2 : 0;
                if (!bLast)
                    return 0U;
                ++late;
                ulStep = 1;
                return 2U;
            };
        }
        m_call->Seconds(4);
        viewer.route.lateBy = nullptr;
        m_call->Frames(2);

        EXPECT_GT(late, 5U);
        EXPECT_EQ(together > 0, lateness == Lateness::kTogether);
        EXPECT_EQ(viewer.receiver.PictureCount(), reference.receiver.PictureCount());
        EXPECT_TRUE(Bitstreams(viewer) == Bitstreams(reference));
        EXPECT_EQ(viewer.CorruptPictures(reference), 0U);
        EXPECT_EQ(Requests(viewer), 0U);
    }

    // The spatial layers on which such pictures were sent since that time of the relay.
    std::vector<int> LayersWith(bool WirePacket::Layer::*pFlag, uint32_t ulSinceMs) const
    {
        std::vector<int> layers;
        for (const WirePacket& packet : m_call->PicturesSince(ulSinceMs)) {
            if (packet.layer.*pFlag)
                layers.push_back(packet.layer.uSpatialId);
        }
        return layers;
    }

    static std::vector<ByteVector> Bitstreams(const Viewer& viewer)
    {
        std::vector<ByteVector> streams;
        for (Bitstream& bitstream : viewer.receiver.Got().bitstreams)
            streams.push_back(std::move(bitstream.bytes));
        return streams;
    }

    static size_t Requests(const Viewer& viewer) { return viewer.receiver.Got().requests.size(); }
    static Picture Last(const Viewer& viewer)
    {
        return viewer.receiver.Got().pictures.at(viewer.receiver.PictureCount() - 1);
    }

    // Moves the source's stamps on, so that the RTP time stamp wraps in a second. Viewers join afterwards.
    void ApproachTimestampWrap()
    {
        m_call->Frames(1);
        const uint32_t ulToWrapMs = (0U - m_call->relay.Sent().at(0).ulTimestamp) / 90;
        m_call->source.ulStampOffsetMs = ulToWrapMs - std::min(ulToWrapMs, 1000U);
        CHANNEL_CALL(*m_call, ForceIDRFrame());
    }

    CManualClock m_clock{0U - 2000};
    CCountersNearWrap m_counters;
    CDecodeWatch m_watch{&m_log, kTraceWarning | kTraceError};
    CTestCipher m_cipher;
    std::optional<CCall> m_call;
};

constexpr auto kIdr = &WirePacket::Layer::bIdr;
constexpr auto kSyncPoint = &WirePacket::Layer::bSyncPoint;

} // namespace vantu::test

namespace vantu {

inline void PrintTo(const VideoSize& size, std::ostream* pOut)
{
    *pOut << size.ulWidth << 'x' << size.ulHeight;
}

} // namespace vantu
