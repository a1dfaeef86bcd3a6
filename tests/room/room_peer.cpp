/*
 * Plays the far end of a call and makes packet streams. The peer joins RTP packets back into
 * pictures, counting header faults as they come, until the caller takes the finished ones. The
 * packetiser goes the other way, from H.264 units or H.263 bits to packets, and its header fields
 * run on from picture to picture. Around these are builders of RTCP requests and a reader that
 * splits recorded streams into pictures.
 */
#include "room_peer.h"

#include "core/byte_stream.h"
#include "core/os/system.h"
#include "core/time/wraparound.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace vantu::test {
namespace {

constexpr uint32_t kPeerSSRC = 0x77777777;

enum NalType : uint8_t
{
    kIdr = 5,
    kSps = 7,
    kPps = 8,
    kDelimiter = 9,
    kStapA = 24,
    kFuA = 28,
};

int TypeOf(std::span<const uint8_t> nal)
{
    return nal[0] & 0x1F;
}

void Append(ByteVector& bytes, std::span<const uint8_t> more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// RTCP gives its length in 32-bit words less one. The header is one word itself, so the count of
// the words after it fits: two words make 12 bytes and a length of 2.
ByteVector Rtcp(uint8_t uFormat, uint8_t uType, std::initializer_list<uint32_t> words)
{
    ByteVector packet(4 + 4 * words.size());
    CByteStream stream(packet.data());
    stream.WriteUInt8(0x80 | uFormat).WriteUInt8(uType).WriteUInt16(static_cast<uint16_t>(words.size()));
    for (const uint32_t ulWord : words)
        stream.WriteUInt32(ulWord);
    return packet;
}

} // namespace

ByteVector Fir()
{
    return Rtcp(0, 192, {kPeerSSRC});
}

ByteVector Pli(uint32_t ulMediaSSRC)
{
    return Rtcp(1, 206, {kPeerSSRC, ulMediaSSRC});
}

ByteVector Sli(uint32_t ulMediaSSRC)
{
    return Rtcp(2, 206, {kPeerSSRC, ulMediaSSRC, 0x00080040});
}

bool SentPicture::StartsStream() const
{
    return nals.size() >= 3 && TypeOf(nals[0]) == kSps && TypeOf(nals[1]) == kPps && TypeOf(nals[2]) == kIdr;
}

// Needs at least one unit, since an empty range has no maximum to refer to.
size_t SentPicture::LargestNal() const
{
    return std::ranges::max(nals, {}, &ByteVector::size).size();
}

KvResult CRoomPeer::SendRtpPacket(uint32_t ulSSRC, const uint8_t* pData, uint32_t ulLen)
{
    const CAutoLock lock(m_cs);
    const RtpPacket packet = RtpParsePacket({pData, ulLen}).value();
    // Only a picture's first packet is compared with the picture before. The later ones must
    // repeat its time stamp, which is checked next.
    if (m_current.nPackets++ == 0) {
        m_nFaults += m_lastTimestamp && !IsNewerTimestamp(packet.timestamp, *m_lastTimestamp);
        m_lastTimestamp = m_current.ulTimestamp = packet.timestamp;
    }
    // However many fields are wrong, this adds one fault. The cast lets 0 follow 65535.
    m_nFaults += ulSSRC != kRoomSSRC || packet.ssrc != kRoomSSRC || packet.pt != kRoomPayloadType ||
                 !packet.extension.empty() || packet.timestamp != m_current.ulTimestamp ||
                 (m_lastSeq && packet.seq != static_cast<uint16_t>(*m_lastSeq + 1));
    m_lastSeq = packet.seq;
    m_current.nBytes += ulLen;

    const std::span<const uint8_t> payload = packet.payload;
    // A fragment with the start bit opens a unit, whose header is put together from both leading
    // bytes: 0x7C and 0x85 give 0x65, an IDR slice. Later fragments are added to the unit already
    // open.
    if (TypeOf(payload) != kFuA)
        m_current.nals.emplace_back();
    else if (payload[1] & 0x80)
        m_current.nals.push_back({static_cast<uint8_t>((payload[0] & 0xE0) | (payload[1] & 0x1F))});
    Append(m_current.nals.back(), payload.subspan(TypeOf(payload) == kFuA ? 2 : 0));
    if (packet.marker)
        m_pictures.push_back(std::exchange(m_current, {}));
    return kOk;
}

KvResult CRoomPeer::SendRtcpPacket(uint32_t, const uint8_t* pData, uint32_t ulLen, uint32_t, uint32_t)
{
    const CAutoLock lock(m_cs);
    m_reports.emplace_back(pData, pData + ulLen);
    return kOk;
}

std::vector<SentPicture> CRoomPeer::TakePictures()
{
    const CAutoLock lock(m_cs);
    return std::exchange(m_pictures, {});
}

Packets CRoomPeer::Reports() const
{
    const CAutoLock lock(m_cs);
    return m_reports;
}

size_t CRoomPeer::Faults() const
{
    const CAutoLock lock(m_cs);
    return m_nFaults;
}

ByteVector CPacketiser::Packet(std::span<const uint8_t> payload, bool bMarker)
{
    header.marker = bMarker;
    ByteVector packet(kRtpFixedHeaderSize + payload.size());
    CRtpPacketHelper::Build(header, {}, payload, packet);
    ++header.seq;
    header.timestamp += bMarker ? ulTicksPerPicture : 0;
    return packet;
}

Packets CPacketiser::Picture(const std::vector<ByteVector>& payloads)
{
    Packets packets;
    // Compares addresses, not contents: an earlier payload with the same bytes as the last must
    // not get the marker.
    for (const ByteVector& payload : payloads)
        packets.push_back(Packet(payload, &payload == &payloads.back()));
    return packets;
}

Packets CPacketiser::H264(const Nals& nals, size_t nMaxPayload)
{
    std::vector<ByteVector> payloads;
    for (const ByteVector& nal : nals) {
        // With a limit of 1000, units up to 250 bytes are aggregated, those up to 1000 go alone
        // and longer ones are split.
        if (nal.size() <= nMaxPayload / 4) {
            if (payloads.empty() || TypeOf(payloads.back()) != kStapA)
                payloads.push_back({kStapA});
            Append(payloads.back(), ByteVector{uint8_t(nal.size() >> 8), uint8_t(nal.size())});
            Append(payloads.back(), nal);
        } else if (nal.size() <= nMaxPayload) {
            payloads.push_back(nal);
        } else {
            // Starts at 1 because the receiver rebuilds the header byte. With 2500 bytes and a
            // limit of 1000, fragments begin at 1, 1001 and 2001 and hold 1000, 1000 and 499
            // bytes.
            for (size_t nAt = 1; nAt < nal.size(); nAt += nMaxPayload) {
                const size_t nSize = std::min(nMaxPayload, nal.size() - nAt);
                const int nEnds = (nAt == 1 ? 0x80 : 0) | (nAt + nSize == nal.size() ? 0x40 : 0);
                payloads.push_back({uint8_t((nal[0] & 0xE0) | kFuA), uint8_t(nEnds | TypeOf(nal))});
                Append(payloads.back(), std::span(nal).subspan(nAt, nSize));
            }
        }
    }
    return Picture(payloads);
}

Packets CPacketiser::H263(const ByteVector& picture, size_t nBitsPerPacket)
{
    constexpr std::pair<uint8_t, size_t> kModes[] = {{0x00, 4}, {0x80, 8}, {0xC0, 12}};
    std::vector<ByteVector> payloads;
    for (size_t nFrom = 0; nFrom < picture.size() * 8; nFrom += nBitsPerPacket) {
        const size_t nTo = std::min(nFrom + nBitsPerPacket, picture.size() * 8);
        const auto [uMode, nHeaderSize] = kModes[payloads.size() % std::size(kModes)];
        ByteVector& payload = payloads.emplace_back(nHeaderSize);
        // Bits 30 to 60 in mode B give 0xB4: 6 bits to skip in front and 4 at the end. Bytes 3 to
        // 7 are copied, and the next packet begins with byte 7 again, as they share it.
        payload[0] = static_cast<uint8_t>(uMode | nFrom % 8 << 3 | (8 - nTo % 8) % 8);
        Append(payload, std::span(picture).first((nTo + 7) / 8).subspan(nFrom / 8));
    }
    return Picture(payloads);
}

std::vector<Nals> LoadPictures(const std::string& strName)
{
    const FilePtr pFile = OpenStdioFile(std::getenv("VANTU_SOURCE_DIR") + ("/tests/room/data/" + strName), "rb");
    ByteVector stream;
    for (int c; pFile && (c = std::fgetc(pFile.get())) != EOF;)
        stream.push_back(static_cast<uint8_t>(c));

    const ByteVector startCode{0, 0, 1};
    const auto find = [&](auto from) { return std::search(from, stream.end(), startCode.begin(), startCode.end()); };
    std::vector<Nals> pictures;
    for (auto at = find(stream.begin()); at != stream.end();) {
        const auto start = at + startCode.size();
        ByteVector nal(start, at = find(start));
        // The first zero of a four-byte start code lands at the end of the unit before it. A unit
        // must hold some byte other than zero to stop this loop.
        while (nal.back() == 0)
            nal.pop_back();
        // The delimiter stays in the picture as its first unit. A stream has to begin with one, or
        // there is no picture to add to.
        if (TypeOf(nal) == kDelimiter)
            pictures.emplace_back();
        pictures.back().push_back(std::move(nal));
    }
    return pictures;
}

} // namespace vantu::test
