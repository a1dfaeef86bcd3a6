#pragma once

#include <dshow.h>
#include <dvdmedia.h>

#include <climits>
#include <cstdint>
#include <optional>

namespace vantu {

// DirectShow counts time in units of 100 ns.
inline constexpr REFERENCE_TIME kTimeUnitsPerSecond = 10'000'000;
// 30 pictures a second; stands in for a time per frame that a camera leaves at 0.
inline constexpr REFERENCE_TIME kDefaultTimePerFrame = 333'333;

// The subtype of a four-character code: the code, then the fields that every such subtype shares.
constexpr GUID FourCcSubtype(const char (&szCode)[sizeof("FOUR")])
{
    return {MAKEFOURCC(szCode[0], szCode[1], szCode[2], szCode[3]), 0, 0x10, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}};
}

// The bytes of an uncompressed picture laid out as a bitmap: each row padded to a whole 32-bit word.
constexpr uint32_t BitmapImageSize(uint32_t ulBitCount, uint32_t ulWidth, uint32_t ulHeight)
{
    constexpr uint32_t kRowAlignmentBits = 32;
    return (ulBitCount * ulWidth + kRowAlignmentBits - 1) / kRowAlignmentBits * (kRowAlignmentBits / CHAR_BIT) *
           ulHeight;
}

// The DirectShow headers lack this one.
inline constexpr GUID kSubtypeI420 = FourCcSubtype("I420");

// The fields that VIDEOINFOHEADER and VIDEOINFOHEADER2 share, inside a media type's format block.
struct VideoHeader
{
    BITMAPINFOHEADER& bitmap;
    REFERENCE_TIME& timePerFrame;
    bool bInterlaced;

    REFERENCE_TIME TimePerFrameOrDefault() const { return timePerFrame > 0 ? timePerFrame : kDefaultTimePerFrame; }
};

// Nothing unless the type is video with a complete format block of one of those two kinds.
std::optional<VideoHeader> VideoHeaderOf(const AM_MEDIA_TYPE& type);

// An AM_MEDIA_TYPE that owns its format block. A copy that finds no memory for the block has none.
class CMediaType : public AM_MEDIA_TYPE
{
public:
    CMediaType() : AM_MEDIA_TYPE{} {}
    explicit CMediaType(const AM_MEDIA_TYPE& other);
    CMediaType(const CMediaType& other) : CMediaType(static_cast<const AM_MEDIA_TYPE&>(other)) {}
    CMediaType& operator=(CMediaType other);
    ~CMediaType();

    // A progressive video type with a VIDEOINFOHEADER or, on request, a VIDEOINFOHEADER2.
    static CMediaType Video(const GUID& subtype, const BITMAPINFOHEADER& bitmap, REFERENCE_TIME timePerFrame,
                            bool bVideoInfo2 = false);
    // Takes over a type that a DirectShow call has allocated.
    static CMediaType Adopt(AM_MEDIA_TYPE* pType);

    // The two ways in which DirectShow calls return a type; their caller frees the copy.
    HRESULT CopyTo(AM_MEDIA_TYPE* pType) const;
    HRESULT CopyTo(AM_MEDIA_TYPE** ppType) const;

    bool Equals(const AM_MEDIA_TYPE& other) const;
    // Like Equals, but what the pattern leaves null matches anything.
    bool Matches(const AM_MEDIA_TYPE& pattern) const;

private:
    [[nodiscard]] bool AllocateFormat(ULONG ulSize);
};

} // namespace vantu
