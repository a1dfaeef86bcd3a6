#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vantu {

template <class T>
constexpr T LoadBigEndian(const uint8_t* pBytes)
{
    static_assert(std::is_unsigned_v<T>);
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>((value << 8) | pBytes[i]);
    return value;
}

template <class T>
constexpr void StoreBigEndian(uint8_t* pBytes, std::type_identity_t<T> value)
{
    static_assert(std::is_unsigned_v<T>);
    for (size_t i = 0; i < sizeof(T); ++i)
        pBytes[i] = static_cast<uint8_t>(value >> (8 * (sizeof(T) - 1 - i)));
}

// Reads and writes fields at a moving position, in network byte order unless bNoSwap. It checks no bounds: the caller
// sizes the buffer before it writes and checks lengths before it reads. Over const bytes it only reads.
template <class Byte = uint8_t>
class CByteStream
{
public:
    explicit CByteStream(Byte* pBase, uint32_t ulPosition = 0, bool bNoSwap = false)
        : m_pBase(pBase), m_ulPosition(ulPosition), m_bNoSwap(bNoSwap)
    {}

    uint32_t Position() const { return m_ulPosition; }
    // Moves past ulCount bytes and returns their start.
    Byte* Skip(uint32_t ulCount)
    {
        m_ulPosition += ulCount;
        return m_pBase + (m_ulPosition - ulCount);
    }

    CByteStream& WriteUInt8(uint8_t value) { return Write(value); }
    CByteStream& WriteUInt16(uint16_t value) { return Write(value); }
    CByteStream& WriteUInt32(uint32_t value) { return Write(value); }
    CByteStream& WriteBytes(const void* pSource, uint32_t ulCount)
    {
        std::memcpy(Skip(ulCount), pSource, ulCount);
        return *this;
    }
    // For runs that may be empty, and null with it.
    CByteStream& AppendBytes(const void* pSource, uint32_t ulCount)
    {
        return ulCount ? WriteBytes(pSource, ulCount) : *this;
    }

    uint8_t ReadUInt8() { return Read<uint8_t>(); }
    uint16_t ReadUInt16() { return Read<uint16_t>(); }
    uint32_t ReadUInt32() { return Read<uint32_t>(); }
    void ReadBytes(void* pDestination, uint32_t ulCount) { std::memcpy(pDestination, Skip(ulCount), ulCount); }

private:
    template <class T>
    CByteStream& Write(T value)
    {
        if (m_bNoSwap)
            return WriteBytes(&value, sizeof(T));
        StoreBigEndian<T>(Skip(sizeof(T)), value);
        return *this;
    }

    template <class T>
    T Read()
    {
        if (!m_bNoSwap)
            return LoadBigEndian<T>(Skip(sizeof(T)));
        T value;
        ReadBytes(&value, sizeof(T));
        return value;
    }

    Byte* m_pBase;
    uint32_t m_ulPosition;
    bool m_bNoSwap;
};

} // namespace vantu
