#include "core/trace.h"
#include "receive/room/unpacker2_plugin.h"

#include <climits>
#include <optional>
#include <utility>

namespace vantu {
namespace {

using Payload = std::span<const uint8_t>;

constexpr const char* kClass = "CVideoUnpacker2Plugin_H263";

// The first byte of the payload header.
struct Header
{
    explicit Header(Payload payload)
        : F(payload[0] >> 7), P(payload[0] >> 6 & 1), SBIT(payload[0] >> 3 & 7), EBIT(payload[0] & 7)
    {}

    char Mode() const { return !F ? 'A' : !P ? 'B' : 'C'; }
    size_t Size() const { return !F ? 4 : !P ? 8 : 12; }

    bool F;
    bool P;
    int SBIT; // bits of the first data byte that belong to the packet before
    int EBIT; // bits of the last one that belong to the next
};

// Negative when the packet disowns more bits than it has.
int64_t CountDataBits(Payload payload)
{
    const Header header(payload);
    return static_cast<int64_t>(payload.size() - header.Size()) * CHAR_BIT - header.SBIT - header.EBIT;
}

// Joins the data of packets without gaps. The caller provides the room.
class CBitJoiner
{
public:
    explicit CBitJoiner(uint8_t* pOut) : m_pOut(pOut) {}

    void Append(Payload payload)
    {
        const Header header(payload);
        const Payload data = payload.subspan(header.Size());
        for (size_t i = 0; i < data.size(); ++i) {
            const int nLeading = i == 0 ? header.SBIT : 0;
            const int nTrailing = i + 1 == data.size() ? header.EBIT : 0;
            Put((data[i] & UINT8_MAX >> nLeading) >> nTrailing, CHAR_BIT - nLeading - nTrailing);
        }
    }

    // Fills the last byte with zeros.
    void Finish() { Put(0, CHAR_BIT - 1); }

private:
    void Put(uint32_t ulBits, int nCount)
    {
        m_ulPending = m_ulPending << nCount | ulBits;
        m_nPending += nCount;
        if (m_nPending >= CHAR_BIT) {
            m_nPending -= CHAR_BIT;
            *m_pOut++ = static_cast<uint8_t>(m_ulPending >> m_nPending);
        }
    }

    uint8_t* m_pOut;
    uint32_t m_ulPending = 0; // in its lowest m_nPending bits
    int m_nPending = 0;
};

// The picture header: the start code, the picture's number and its type, of H.263 or of its extended form.
constexpr uint8_t kStartCodeThirdByte = 0x80;
constexpr uint8_t kStartCodeThirdByteMask = 0xFC;
constexpr size_t kSourceFormatBit = 35;
constexpr uint32_t kExtendedSourceFormat = 7;
constexpr size_t kCodingTypeBit = 38;
constexpr size_t kUfepBit = 38;
constexpr uint32_t kUfepWithOptions = 1;
constexpr size_t kOptionsBits = 18;
constexpr size_t kExtendedTypeBit = 41;

// Nothing when the bits are too few.
std::optional<uint32_t> ReadBits(std::span<const uint8_t> bits, size_t nFrom, size_t nCount)
{
    if ((nFrom + nCount + CHAR_BIT - 1) / CHAR_BIT > bits.size())
        return std::nullopt;
    uint32_t ulValue = 0;
    for (size_t n = nFrom; n < nFrom + nCount; ++n)
        ulValue = ulValue << 1 | (bits[n / CHAR_BIT] >> (CHAR_BIT - 1 - n % CHAR_BIT) & 1);
    return ulValue;
}

// From the picture start code on.
bool IsIntraPictureHeader(std::span<const uint8_t> bits)
{
    if (bits.size() < 3 || bits[0] != 0 || bits[1] != 0 || (bits[2] & kStartCodeThirdByteMask) != kStartCodeThirdByte)
        return false;
    const std::optional<uint32_t> sourceFormat = ReadBits(bits, kSourceFormatBit, 3);
    if (sourceFormat != kExtendedSourceFormat)
        return sourceFormat && ReadBits(bits, kCodingTypeBit, 1) == 0u;
    const size_t nTypeBit = kExtendedTypeBit + (ReadBits(bits, kUfepBit, 3) == kUfepWithOptions ? kOptionsBits : 0);
    return ReadBits(bits, nTypeBit, 3) == 0u;
}

class CVideoUnpacker2Plugin_H263 final : public IVideoUnpacker2Plugin
{
public:
    UnpackResult DoProduce(PacketRun& run, CSimpleBufferPool& pool, UnitList& units) const override
    {
        const PacketRun packets = std::exchange(run, {});
        int64_t llBits = 0;
        for (const HeldPacket& packet : packets) {
            if (CountDataBits(packet.payload) < 0)
                return UnpackResult::kMalformed;
            llBits += CountDataBits(packet.payload);
        }
        if (llBits == 0)
            return UnpackResult::kMalformed;

        const auto ulSize = static_cast<uint32_t>((llBits + CHAR_BIT - 1) / CHAR_BIT);
        BufferPtr pPicture = pool.Alloc(ulSize);
        if (!pPicture) {
            Trace(kTraceError, "%s::DoProduce() pool.GetBuffer failed! size = %d.", kClass, ulSize);
            return UnpackResult::kNoBuffer;
        }

        CBitJoiner joiner(pPicture->Data());
        for (const HeldPacket& packet : packets)
            joiner.Append(packet.payload);
        joiner.Finish();
        (void)pPicture->SetDataLength(ulSize); // the buffer was taken for this size
        units.push_back(std::move(pPicture));
        return UnpackResult::kDone;
    }

    bool MayStartFrame(Payload) const override { return true; }

    bool DoCheckPacketPayload(Payload payload) const override
    {
        const Header header(payload);
        if (payload.size() < header.Size())
            Trace(kTraceWarning, "%s::DoCheckPacketPayload() invalid MODE %c packet.", kClass, header.Mode());
        return payload.size() >= header.Size();
    }

    void DoDumpPacketPayload(Payload payload) const override
    {
        const Header header(payload);
        const int SRC = payload[1] >> 5;
        const int I = header.F ? payload[4] >> 7 : payload[1] >> 4 & 1;
        Trace(kTraceInfo, "  %s::DoDumpPacketPayload() F = %d,P = %d,SBIT = %d,EBIT = %d,SRC = %d,I = %d.", kClass,
              header.F, header.P, header.SBIT, header.EBIT, SRC, I);
    }

    bool NumbersPictures() const override { return false; }

    bool IsIntraPicture(const UnitList& units) const override
    {
        return units.size() == 1 && IsIntraPictureHeader(units.front()->Bytes());
    }

    // A picture starts on a byte, in the first packet.
    bool CarriesIntraPicture(Payload payload) const override
    {
        if (payload.empty() || payload.size() < Header(payload).Size() || Header(payload).SBIT != 0)
            return false;
        return IsIntraPictureHeader(payload.subspan(Header(payload).Size()));
    }
};

} // namespace

const IVideoUnpacker2Plugin& H263UnpackerPlugin()
{
    static constexpr CVideoUnpacker2Plugin_H263 kPlugin;
    return kPlugin;
}

} // namespace vantu
