/*
 * Checks the translation of annotation tool formats to the library's form and back, and counts the
 * trace lines that bad values cause. A value that cannot be translated becomes zero on the way
 * out, but leaves the host's old field alone on the way in.
 */
#include "sharing/annotation/tool_format.h"

#include "support/trace_log.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

constexpr TraceSite kSite{nullptr, "Owner", "Operation"};

TEST(ToolFormat, EveryAlphaSurvivesTheRoundTrip)
{
    for (int nAlpha = 0; nAlpha <= UINT8_MAX; ++nAlpha)
        EXPECT_EQ(AlphaFromLibrary(AlphaToLibrary(static_cast<uint8_t>(nAlpha))), nAlpha);
    // Half of 255 is 127.5, so the expected 127 pins down that the fraction is dropped.
    EXPECT_EQ(AlphaFromLibrary(0.5f), 127);
}

TEST(ToolFormat, AFieldOutOfRangeIsTracedAndSentAsZero)
{
    const CTraceLog log;
    const ASAnnoToolFormat fmt{{2, {7, 2, 1}}, {1}, {1, {.weight = 0.5f}}};
    const LibraryToolFormat format = ToolFormatToLibrary(kSite, fmt);

    EXPECT_EQ((std::vector{format.line.type, format.line.style, format.fill.type}), (std::vector{0U, 0x230U, 1U}));
    EXPECT_TRUE(format.text.weight == 0.0f);
    EXPECT_TRUE(log.Has("Owner::Operation() invalid argument. fmt.lineFormat.colorLine.dashStyle = 7."));
    // The three are the line type 2, the dash style 7 and the weight 0.5.
    EXPECT_EQ(log.Count("invalid argument."), 3U);
}

TEST(ToolFormat, AnUnknownLibraryValueLeavesTheHostsField)
{
    const CTraceLog log;
    ASAnnoToolFormat fmt{{1, {4, 1, 1}}, {1}, {1, {.weight = kAnnoWeightBold}}};
    ToolFormatFromLibrary(kSite, {{5, 0x340}, {0}, {.style = 0x1FF, .weight = 0.5f, .size = 0x120}}, fmt);

    const auto line = fmt.lineFormat.colorLine;
    const auto font = fmt.fontFormat.colorFont;
    // Type 5 is unknown, so the line type stays 1. Of 0x340 only the cap style is understood. Font
    // style and size keep their low byte: 0x1FF gives 0xFF and 0x120 gives 0x20.
    EXPECT_EQ((std::vector<uint32_t>{fmt.lineFormat.type, line.dashStyle, line.joinStyle, line.capStyle,
                                     fmt.fillFormat.type, font.style, font.size}),
              (std::vector<uint32_t>{1, 4, 1, 2, 0, 0xFF, 0x20}));
    EXPECT_TRUE(font.weight == kAnnoWeightBold);
    EXPECT_EQ(log.Count("unknown line_style.style = 832."), 2U);
    // Line type, weight, and the line style twice, once for each part not understood.
    EXPECT_EQ(log.Count("unknown"), 4U);
}

} // namespace
} // namespace vantu
