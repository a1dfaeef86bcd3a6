#pragma once

#include "call/support/call.h"
#include "receive/support/cipher.h"
#include "support/counters_near_wrap.h"
#include "support/engine_fixture.h"
#include "support/wait.h"
#include "transport/payload/recovery_request.h"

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
