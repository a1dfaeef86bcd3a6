#pragma once

#include "send/control/encode_config.h"
#include "send/control/encoded_layer.h"
#include "send/packet/rtp_writer.h"
#include "transport/fec/fec_tables.h"
#include "transport/packet_list.h"
#include "transport/rtp/rtp_header_extension.h"

namespace vantu {

// What the packets of one layer say.
struct PackLayerInfo
{
    EncodedLayer layer; // its data may be encrypted, but for the first byte
    uint32_t ulTimestamp = 0;
    PriorityElement priorities{};
    int8_t iFecLevel = kNoFecLevel;
    uint8_t uEncryptionMethod = 0;
    uint8_t uRotation = 0;    // camera video: quarter turns
    Resolution logicalSize{}; // shared screens
};

// What tells the engine's three payloads apart.
struct PayloadDialect
{
    const char* szPacker;
    uint8_t uPayloadType;
    uint32_t ulBasePayloadSize; // the most strongly protected base pictures are cut this fine, for FEC to work on
    bool bVideoElement;
    bool bSharingElement; // with the logical size; without it the rotation is sent
};

constexpr uint32_t kMaxPayloadSize = 1200;
constexpr PayloadDialect kCameraDialect{"CVideoPacker", kVideoPayloadType, 500, true, false};
constexpr PayloadDialect kSharingDataDialect{"CASPacker", kSharingPayloadType, kMaxPayloadSize, false, true};
constexpr PayloadDialect kSharingVideoDialect{"CASVideoPacker", kSharingPayloadType, kMaxPayloadSize, true, true};

// Cuts an encoded layer into RTP packets, and marks the groups that the FEC packer protects.
class CLayerPacker
{
public:
    void Init(const PayloadDialect& dialect, uint32_t ulSSRC);

    // In sending order; none, traced, on failure.
    PacketList Pack(const PackLayerInfo& info, CSimpleBufferPool& pool);

    void DumpToLog(const char* szTag) const;

private:
    TraceSite Site(const char* szOperation) const { return {this, m_dialect.szPacker, szOperation}; }
    size_t CountPackets(const PackLayerInfo& info) const;
    RtpElements Describe(const PackLayerInfo& info, const NalPiece& piece) const;

    PayloadDialect m_dialect{};
    uint32_t m_ulSSRC = 0;
    CRtpWriter m_writer;
};

} // namespace vantu
