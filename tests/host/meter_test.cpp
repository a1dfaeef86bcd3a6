// The example host's meter: what it calls corrupt, and what only poor.
#include "meter.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

constexpr vantu::VideoSize kSize{32, 16};
constexpr uint32_t kFrameMs = 40;
constexpr uint32_t kPatienceMs = 1000; // as the meter's

// 'A' to 'E' are pictures of the stream, each another gradient; 'X' is 'C' with one block decoded from a stale
// reference. The captured picture is brighter than all, as after coding at a low rate.
std::vector<uint8_t> Luma(char name)
{
    std::vector<uint8_t> pixels(size_t{kSize.ulWidth} * kSize.ulHeight);
    const int nStep = name == 'X' ? 'C' - 'A' + 1 : name - 'A' + 1;
    for (uint32_t y = 0; y < kSize.ulHeight; ++y)
        for (uint32_t x = 0; x < kSize.ulWidth; ++x)
            pixels[y * kSize.ulWidth + x] = static_cast<uint8_t>(16 + (x * nStep + y * 3) % 160);
    if (name == 'X') {
        for (uint32_t y = 4; y < 8; ++y)
            for (uint32_t x = 8; x < 12; ++x)
                pixels[y * kSize.ulWidth + x] ^= 0x10;
    }
    if (name == 'S')
        std::ranges::fill(pixels, 235);
    return pixels;
}

PictureBytes Bytes(const std::vector<uint8_t>& pixels)
{
    return {pixels.data(), kSize.ulWidth, {0, 0, kSize.ulWidth, kSize.ulHeight}};
}

// A meter on a clock of its own, which has seen the captured picture.
class CViewing
{
public:
    CViewing() { meter.OnSource(Bytes(m_captured)); }

    // Each step takes a frame's time: "rP" the reference is shown picture P, "sP" the view shows it.
    void Play(std::string_view steps)
    {
        for (size_t i = 0; i + 1 < steps.size(); i += 3) {
            m_ulNowMs += kFrameMs;
            const std::vector<uint8_t> pixels = Luma(steps[i + 1]);
            if (steps[i] == 'r')
                meter.OnReference(Bytes(pixels));
            else
                meter.OnShown(Bytes(pixels));
        }
    }
    void Wait(uint32_t ulMs) { m_ulNowMs += ulMs; }

    CMeter meter{[this] { return m_ulNowMs; }};

private:
    uint32_t m_ulNowMs = 5000;
    const std::vector<uint8_t> m_captured = Luma('S');
};

TEST(MeterTest, CountsAsCorruptOnlyWhatTheStreamNeverHeld)
{
    struct Case
    {
        const char* szWhat;
        std::string_view steps;
        uint32_t ulCorrupt;
    };
    const Case cases[] = {
        {"every picture", "rA sA rB sB rC sC", 0},
        {"some lost on the way", "rA rB rC rD sA sD", 0},
        {"the view ahead of the reference", "sA sB rA rB", 0},
        {"a still screen", "rA rA rA sA sA", 0},
        {"a damaged block", "rA sA rB sB rC sX rD sD", 1},
        {"a damaged block, the reference behind", "sA sX rA rB rC sD rD", 1},
        {"an old picture shown again", "rA sA rB sB sA rC sC", 1},
        {"a damaged block at the end", "rA sA rB sX", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CViewing viewing;
        viewing.Play(c.steps);
        viewing.meter.Conclude();
        const Measurements measurements = viewing.meter.Read();
        EXPECT_EQ(measurements.ulCorrupt, c.ulCorrupt);
        EXPECT_LT(measurements.dPsnrSum / measurements.ulShown, 25) << "the quality is poor, and the meter says so";
    }
}

// The reference's thread may fall behind the view's, but not by a second.
TEST(MeterTest, JudgesAPictureThatTheReferenceWasNotShownWithinItsPatience)
{
    CViewing viewing;
    viewing.Play("rA sA sX rB");
    EXPECT_EQ(viewing.meter.Read().ulCorrupt, 0U);
    viewing.Wait(kPatienceMs);
    viewing.Play("sB");
    EXPECT_EQ(viewing.meter.Read().ulCorrupt, 1U);
}

} // namespace
