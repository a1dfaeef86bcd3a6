// The object model, result codes and plain geometry that every other header builds on.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct HWND__;
struct HBITMAP__;

namespace vantu {

using WindowHandle = HWND__*;    // An HWND.
using BitmapHandle = HBITMAP__*; // An HBITMAP.

// What every operation returns. A value with the top bit set is a failure.
enum KvResult : uint32_t
{
    kOk = 0,
    kNothingDone = 1, // Success, but the request did not apply.
    kFailed = 0x80000001,
    kOutOfMemory = 0x80000002,
    kInvalidArgument = 0x80000003,
    kNotImplemented = 0x80000004,
    kNoInterface = 0x80000005,
    kNullPointer = 0x80000006, // QueryInterface was given no place for its result.
    kInputOwned = 0x80000101,  // The input is connected to another output.
};

constexpr bool Failed(KvResult result)
{
    return (result & 0x80000000U) != 0;
}

constexpr bool Succeeded(KvResult result)
{
    return !Failed(result);
}

// An interface identifier, laid out like a GUID.
struct KvIid
{
    uint32_t ulData1;
    uint16_t usData2;
    uint16_t usData3;
    uint8_t data4[8];

    // From the text "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
    constexpr explicit KvIid(const char (&sz)[37])
        : ulData1(Hex32(sz)), usData2(Hex16(sz + 9)),
          usData3(Hex16(sz + 14)), data4{Hex8(sz + 19), Hex8(sz + 21), Hex8(sz + 24), Hex8(sz + 26),
                                         Hex8(sz + 28), Hex8(sz + 30), Hex8(sz + 32), Hex8(sz + 34)}
    {}

    constexpr bool operator==(const KvIid& other) const
    {
        bool bSame = ulData1 == other.ulData1 && usData2 == other.usData2 && usData3 == other.usData3;
        for (size_t i = 0; bSame && i < sizeof(data4); ++i)
            bSame = data4[i] == other.data4[i];
        return bSame;
    }

private:
    static constexpr int Digit(char c) { return c <= '9' ? c - '0' : c >= 'a' ? c - 'a' + 10 : c - 'A' + 10; }
    static constexpr uint8_t Hex8(const char* p) { return static_cast<uint8_t>(Digit(p[0]) << 4 | Digit(p[1])); }
    static constexpr uint16_t Hex16(const char* p) { return static_cast<uint16_t>(Hex8(p) << 8 | Hex8(p + 2)); }
    static constexpr uint32_t Hex32(const char* p) { return uint32_t{Hex16(p)} << 16 | Hex16(p + 4); }
};
static_assert(sizeof(KvIid) == 16, "an identifier has the layout of a GUID");

// An identifier that remembers its interface. Every interface has one, named kIid.
template <class I>
struct InterfaceId : KvIid
{
    using Interface = I;
    using KvIid::KvIid;
};

// The root of every component. Whoever receives an interface through an out pointer owns one reference on it.
// All three operations may be called on any thread.
class IKvUnknown
{
public:
    static constexpr InterfaceId<IKvUnknown> kIid{"00000000-2510-7819-0123-456789ABCDEF"};

    // Hands out the interface with a reference added, or null and kNoInterface.
    virtual KvResult QueryInterface(const KvIid& iid, void** ppOut) = 0;
    // Both return the new count; the component is gone when Release returns 0.
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
};

struct VantuPoint
{
    int32_t x;
    int32_t y;
};

struct VantuSize
{
    int32_t width;
    int32_t height;
};

// Where drawing accepts one, a negative width or height means mirrored.
struct VantuRect
{
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

struct VantuColor
{
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;
};

constexpr bool operator==(const VantuPoint& a, const VantuPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

constexpr bool operator==(const VantuSize& a, const VantuSize& b)
{
    return a.width == b.width && a.height == b.height;
}

constexpr bool operator==(const VantuRect& a, const VantuRect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

constexpr bool operator==(const VantuColor& a, const VantuColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

} // namespace vantu
