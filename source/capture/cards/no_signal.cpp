#include "capture/cards/no_signal.h"

#include <cstring>
#include <iterator>

namespace vantu {
namespace {

// White, yellow, cyan, green, magenta, red, blue and black.
constexpr uint32_t kBars[] = {0x80E981E9, 0x8ADA12DA, 0x11BC9ABC, 0x1AAC2BAC,
                              0xE64DD74D, 0xEF3E673E, 0x761FEF1F, kBlackYuy2Word};
// Where two bars meet, their colours mix.
constexpr size_t kBarMarginWords = 2;
constexpr size_t kPixelsPerWord = 2;

uint32_t BitsOfWords(const uint8_t* pLine, size_t firstWord, size_t endWord)
{
    uint32_t ulBits = 0;
    for (size_t word = firstWord; word < endWord; ++word) {
        uint32_t ulWord = 0;
        memcpy(&ulWord, pLine + word * sizeof(ulWord), sizeof(ulWord));
        ulBits |= ulWord;
    }
    return ulBits;
}

} // namespace

bool IsBlank(const PictureView& picture, uint32_t ulNoSignalWord)
{
    uint32_t ulBits = 0;
    for (uint32_t y = 0; y < picture.ulHeight; ++y) {
        ulBits |= BitsOfWords(picture.Row(0, y), 0, picture.ulWidth / kPixelsPerWord);
        if (ulBits != ulNoSignalWord && ulBits != kBlackYuy2Word)
            return false;
    }
    return true;
}

// The middle of the picture is left out, where cards write their message.
bool ShowsColourBars(const PictureView& picture)
{
    const size_t barWords = picture.ulWidth / kPixelsPerWord / std::size(kBars);
    for (const uint32_t y : {0U, picture.ulHeight / 4, picture.ulHeight * 3 / 4, picture.ulHeight - 1}) {
        for (size_t bar = 0; bar < std::size(kBars); ++bar) {
            if (BitsOfWords(picture.Row(0, y), bar * barWords + kBarMarginWords,
                            (bar + 1) * barWords - kBarMarginWords) != kBars[bar])
                return false;
        }
    }
    return true;
}

} // namespace vantu
