/*
 * Paints numbered test pictures in planar 4:2:0, reads their number and scene back from luma
 * alone, and measures how far a luma plane strays from its source. A picture depends on nothing
 * but its scene, number and size. Waves come first and cover every sample; ball, digits and mark
 * are then filled over them as boxes. The reader finds the mark's cells by the same geometry as
 * the painter, so the mark survives scaling as long as the picture keeps its shape and gets no
 * bars.
 */
#include "test_scene/test_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vantu {
namespace {

// Positions are in picture heights, with x counted from the middle, so that they hold for every size.
struct Box
{
    double left;
    double top;
    double width;
    double height;
};

struct Colour
{
    uint8_t y;
    uint8_t u;
    uint8_t v;
};

// Limited-range levels: luma runs from 16 to 235, and 128 is neutral chroma.
constexpr Colour kBlack{16, 128, 128};
constexpr Colour kWhite{235, 128, 128};
constexpr Colour kBackgrounds[kSceneCount] = {{120, 160, 104}, {130, 100, 156}, {125, 108, 100}, {115, 156, 154}};
constexpr Colour kBall{200, 50, 146};

// The mark is two rows of black and white cells at the top: the number, the scene and a check value.
constexpr int kNumberBits = 16;
// Holds scenes 0 to 3. A kSceneCount above 4 would spill into the check bits.
constexpr int kSceneBits = 2;
constexpr int kCheckBits = 6;
constexpr int kPayloadBits = kNumberBits + kSceneBits;
// 16 + 2 + 6 = 24 bits, so 12 cells a row. The total must stay even for two full rows.
constexpr int kMarkBits = kPayloadBits + kCheckBits;
constexpr int kCellsPerRow = kMarkBits / 2;
constexpr uint32_t kNumberMask = (1u << kNumberBits) - 1;
constexpr double kCellSize = 1.0 / kCellsPerRow;
// A cell that is neither clearly black nor clearly white belongs to some other picture.
constexpr int kBrightestBlack = 90;
constexpr int kDarkestWhite = 160;

// Right and bottom are exclusive, so equal edges mean an empty box.
struct PixelBox
{
    uint32_t left;
    uint32_t top;
    uint32_t right;
    uint32_t bottom;
};

// Rounds edges, not sizes, so that neighbouring boxes meet without a gap, and clamps them to the
// picture. In 1280x720 the first cell spans 640 - 360 = 280 to 340.
PixelBox ToPixels(const Box& box, uint32_t ulWidth, uint32_t ulHeight)
{
    const auto edge = [&](double position, uint32_t ulLimit) {
        return static_cast<uint32_t>(std::clamp<long>(std::lround(position), 0, static_cast<long>(ulLimit)));
    };
    return {edge(ulWidth / 2.0 + box.left * ulHeight, ulWidth), edge(box.top * ulHeight, ulHeight),
            edge(ulWidth / 2.0 + (box.left + box.width) * ulHeight, ulWidth),
            edge((box.top + box.height) * ulHeight, ulHeight)};
}

// Width and height must be even, since a chroma row is half a luma row and serves two of them.
// Chroma edges round down: luma columns 5 to 7 colour chroma columns 2 and 3, which also tints
// pixel 4.
void Fill(ScenePicture& picture, const Box& box, const Colour& colour)
{
    const PixelBox pixels = ToPixels(box, picture.ulWidth, picture.ulHeight);
    for (size_t y = pixels.top; y < pixels.bottom; ++y) {
        memset(picture.Y() + y * picture.ulWidth + pixels.left, colour.y, pixels.right - pixels.left);
        const size_t chroma = y / 2 * (picture.ulWidth / 2) + pixels.left / 2;
        memset(picture.U() + chroma, colour.u, pixels.right / 2 - pixels.left / 2);
        memset(picture.V() + chroma, colour.v, pixels.right / 2 - pixels.left / 2);
    }
}

// Bit 0 is the top left cell. Bit 13 lies in the second row, second column: left 1/12 - 0.5, top
// 1/12.
Box CellBox(int nBit)
{
    return {nBit % kCellsPerRow * kCellSize - 0.5, nBit / kCellsPerRow * kCellSize, kCellSize, kCellSize};
}

// A CRC, which starts at a value that makes an all-black and an all-white mark invalid.
uint32_t CheckValue(uint32_t ulPayload)
{
    constexpr uint32_t kPolynomial = 0x43;
    uint32_t ulCheck = 0x15;
    for (int nBit = 0; nBit < kPayloadBits; ++nBit) {
        // Takes the payload from its lowest bit up. If bit 6 is set after the shift, the
        // polynomial clears it, so the value stays within 6 bits. From 0x15 a first bit of 0 gives
        // 0x2A; a 1 gives 0x6A, reduced to 0x29.
        ulCheck = ulCheck << 1 ^ (ulPayload >> nBit & 1) << kCheckBits;
        if (ulCheck >> kCheckBits)
            ulCheck ^= kPolynomial;
    }
    return ulCheck;
}

std::optional<bool> ReadCell(const LumaView& luma, int nBit)
{
    const Box cell = CellBox(nBit);
    // Only the middle half of the cell counts, because scaling and coding blur its borders. A 60
    // pixel cell is judged by 30x30 pixels.
    const Box middle{cell.left + kCellSize / 4, cell.top + kCellSize / 4, kCellSize / 2, kCellSize / 2};
    const PixelBox pixels = ToPixels(middle, luma.ulWidth, luma.ulHeight);
    int nSum = 0;
    int nCount = 0;
    for (uint32_t y = pixels.top; y < pixels.bottom; ++y) {
        for (uint32_t x = pixels.left; x < pixels.right; ++x, ++nCount)
            nSum += luma.At(x, y);
    }
    // Compares the sum with limit times count, which spares a rounding division. A picture so
    // small that no pixel falls in the middle has no readable cell.
    if (nCount == 0 || (nSum > kBrightestBlack * nCount && nSum < kDarkestWhite * nCount))
        return std::nullopt;
    return nSum >= kDarkestWhite * nCount;
}

// Soft waves that drift sideways, like the background of a panning camera.
void DrawBackground(const SceneMark& mark, ScenePicture& picture)
{
    // At 720 rows the waves move 3 pixels a picture. They repeat after one picture height, so the
    // drift starts over every 240 pictures.
    constexpr double kDriftPerPicture = 1.0 / 240;
    constexpr int kScale = 64;
    const auto wave = [](double position) {
        const double angle = 2 * std::numbers::pi * position;
        return static_cast<int16_t>(40 * std::sin(3 * angle) + 20 * std::sin(11 * angle));
    };
    std::vector<int16_t> columns(picture.ulWidth);
    for (uint32_t x = 0; x < picture.ulWidth; ++x)
        columns[x] = wave((x + 0.5 - picture.ulWidth / 2.0) / picture.ulHeight + mark.ulNumber * kDriftPerPicture);

    const Colour& colour = kBackgrounds[mark.ulScene];
    uint8_t* pLuma = picture.Y();
    for (uint32_t y = 0; y < picture.ulHeight; ++y) {
        const int nRow = wave((y + 0.5) / picture.ulHeight);
        const int nBase = colour.y;
        // Each wave stays within 60 either way, so the product adds at most 60 * 60 / 64 = 56.
        // With base luma from 115 to 130 the sum stays between 59 and 186 and cannot wrap.
        for (const int16_t nColumn : columns)
            *pLuma++ = static_cast<uint8_t>(nBase + nColumn * nRow / kScale);
    }
    memset(picture.U(), colour.u, picture.LumaSize() / 4);
    memset(picture.V(), colour.v, picture.LumaSize() / 4);
}

// Builds the disc from strips one pixel row high. Its centre moves between 0.30 and 0.66 of the
// height, so with the radius it stays below the mark, which ends at 1/6, and above the digit
// panel, which starts at 37/45.
void DrawBall(uint32_t ulNumber, ScenePicture& picture)
{
    constexpr double kRadius = 0.1;
    const double centreX = 0.5 * std::sin(ulNumber / 19.0);
    const double centreY = 0.66 - 0.36 * std::abs(std::sin(ulNumber / 11.0));
    const double rowHeight = 1.0 / picture.ulHeight;
    for (double y = -kRadius; y < kRadius; y += rowHeight) {
        const double halfWidth = std::sqrt(kRadius * kRadius - y * y);
        Fill(picture, {centreX - halfWidth, centreY + y, 2 * halfWidth, rowHeight}, kBall);
    }
}

// The number again, for people.
void DrawDigits(uint32_t ulNumber, ScenePicture& picture)
{
    constexpr int kDigitCount = 5;
    constexpr int kColumns = 3;
    constexpr int kRows = 5;
    // Bit n of a glyph lights column n % 3 of row n / 3, counted from the top left.
    constexpr uint16_t kGlyphs[] = {0x7B6F, 0x749A, 0x73E7, 0x79E7, 0x49ED, 0x79CF, 0x7BCF, 0x4927, 0x7BEF, 0x79EF};
    constexpr double kDot = 1.0 / 45;
    constexpr Box kPanel{-10.5 * kDot, 37 * kDot, 21 * kDot, 7 * kDot};

    Fill(picture, kPanel, kBlack);
    // Goes from the last digit to the first, as % 10 yields the lowest first. Leading zeros are
    // drawn: 42 shows as 00042. Five digits suffice for 65535, the largest masked number.
    for (int nDigit = kDigitCount - 1; nDigit >= 0; --nDigit, ulNumber /= 10) {
        for (int nDot = 0; nDot < kColumns * kRows; ++nDot) {
            const int nColumn = 1 + nDigit * (kColumns + 1) + nDot % kColumns;
            const int nRow = 1 + nDot / kColumns;
            if (kGlyphs[ulNumber % 10] >> nDot & 1)
                Fill(picture, {kPanel.left + nColumn * kDot, kPanel.top + nRow * kDot, kDot, kDot}, kWhite);
        }
    }
}

} // namespace

void DrawScene(const SceneMark& mark, ScenePicture& picture)
{
    // Wraps once for all parts, so that digits and mark agree and the background index stays in
    // range. Number 65536 is drawn as 0.
    const SceneMark wrapped{mark.ulScene % kSceneCount, mark.ulNumber & kNumberMask};
    DrawBackground(wrapped, picture);
    DrawBall(wrapped.ulNumber, picture);
    DrawDigits(wrapped.ulNumber, picture);
    DrawSceneMark(wrapped, picture);
}

// Wraps its input itself, as it can also be called without DrawScene, and changes only the mark's
// cells. Scene 1 with number 5 gives the payload 0x10005, with the check value above it from bit
// 18.
void DrawSceneMark(const SceneMark& mark, ScenePicture& picture)
{
    const uint32_t ulPayload = mark.ulScene % kSceneCount << kNumberBits | (mark.ulNumber & kNumberMask);
    const uint32_t ulBits = CheckValue(ulPayload) << kPayloadBits | ulPayload;
    for (int nBit = 0; nBit < kMarkBits; ++nBit)
        Fill(picture, CellBox(nBit), (ulBits >> nBit & 1) ? kWhite : kBlack);
}

// Gives nothing if a single cell is unclear or the check value disagrees, so a damaged mark is not
// taken for another number unless the damage happens to fit the check.
std::optional<SceneMark> ReadSceneMark(const LumaView& luma)
{
    uint32_t ulBits = 0;
    for (int nBit = 0; nBit < kMarkBits; ++nBit) {
        const std::optional<bool> bWhite = ReadCell(luma, nBit);
        if (!bWhite)
            return std::nullopt;
        ulBits |= uint32_t{*bWhite} << nBit;
    }
    const uint32_t ulPayload = ulBits & ((1u << kPayloadBits) - 1);
    if (ulBits >> kPayloadBits != CheckValue(ulPayload))
        return std::nullopt;
    return SceneMark{ulPayload >> kNumberBits, ulPayload & kNumberMask};
}

// The view must be at least as large as the source, whose luma rows are read without gaps. If
// every pixel is off by 5, the result is 10 * log10(65025 / 25), about 34.2 dB.
double LumaPsnr(const LumaView& luma, const ScenePicture& source)
{
    constexpr double kIdentical = 99;
    constexpr double kPeak = 255;
    uint64_t squaredError = 0;
    const uint8_t* pSource = source.data.data();
    for (uint32_t y = 0; y < source.ulHeight; ++y) {
        for (uint32_t x = 0; x < source.ulWidth; ++x) {
            const int nError = luma.At(x, y) - *pSource++;
            squaredError += static_cast<uint64_t>(nError * nError);
        }
    }
    // Equal pictures would divide by zero, so they get a fixed high value.
    if (squaredError == 0)
        return kIdentical;
    return 10 * std::log10(kPeak * kPeak * static_cast<double>(source.LumaSize()) / static_cast<double>(squaredError));
}

} // namespace vantu
