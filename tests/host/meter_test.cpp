// The example host's meter: what it calls corrupt, and what only poor.
#include "meter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr vantu::VideoSize kSize{32, 16};
constexpr uint32_t kFrameMs = 40;
constexpr uint32_t kSecondMs = 1000;

// 'A' to 'E' are pictures of the stream, each another gradient. The wrong ones: 'X' is 'C' and 'Y' is 'B' with one
// block decoded from a stale reference, and 'Z' is the top half of 'A' over the bottom half of 'C', as when the
// pictures between them were lost. The captured picture is brighter than all, as after coding at a low rate.
std::vector<uint8_t> Luma(char name)
{
    if (name == 'Z') {
        std::vector<uint8_t> pixels = Luma('A');
        const std::vector<uint8_t> bottom = Luma('C');
        const size_t half = pixels.size() / 2;
        std::copy(bottom.begin() + static_cast<ptrdiff_t>(half), bottom.end(),
                  pixels.begin() + static_cast<ptrdiff_t>(half));
        return pixels;
    }
    const char damaged = name == 'X' ? 'C' : name == 'Y' ? 'B' : 0;
    std::vector<uint8_t> pixels(size_t{kSize.ulWidth} * kSize.ulHeight);
    const int nStep = (damaged ? damaged : name) - 'A' + 1;
    for (uint32_t y = 0; y < kSize.ulHeight; ++y)
        for (uint32_t x = 0; x < kSize.ulWidth; ++x)
            pixels[y * kSize.ulWidth + x] = static_cast<uint8_t>(16 + (x * nStep + y * 3) % 160);
    if (damaged) {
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

    // Each step takes a frame's time: "rP" the reference is shown picture P, "sP" the view shows it, "cP" it is
    // captured as it is, "dP" it is captured and the sender never sends it (the mailbox replaced it, or the rate
    // control dropped it); "wN" waits N seconds; "bP" the reference is shown P at a time read before the view's last
    // picture, as when its thread is held up between reading the clock and telling the meter. 'A' to 'E' are also
    // the first to the fifth picture sent, but for those that the sender dropped, and the reference's pictures are
    // sent too: "+N" has the sender send N more before the next step, as when the view shows a picture that the
    // reference has not been shown yet.
    void Play(std::string_view steps)
    {
        for (size_t i = 0; i + 1 < steps.size(); i += 3) {
            const char name = steps[i + 1];
            if (steps[i] == 'w') {
                m_ulNowMs += (name - '0') * kSecondMs;
                continue;
            }
            if (steps[i] == '+') {
                m_ulSent += name - '0';
                continue;
            }
            m_ulNowMs += kFrameMs;
            const std::vector<uint8_t> pixels = Luma(name);
            if (steps[i] == 'c' || steps[i] == 'd') {
                m_dropped += steps[i] == 'd' ? std::string{name} : "";
                meter.OnSource(Bytes(pixels));
                continue;
            }
            if (steps[i] == 'r' || steps[i] == 'b') {
                m_ulSent = std::max({m_ulSent, ++m_ulReferenceShown, Number(name)});
                // A frame before the step before this one.
                const uint32_t ulHeldUpMs = steps[i] == 'b' ? 2 * kFrameMs : 0;
                m_ulNowMs -= ulHeldUpMs;
                meter.OnReference(Bytes(pixels), Sent());
                m_ulNowMs += ulHeldUpMs;
                continue;
            }
            m_ulSent = std::max(m_ulSent, Number(name));
            meter.OnShown(Bytes(pixels), Sent());
        }
    }

    // With the number of pictures sent in all.
    void Conclude() { meter.Conclude(m_ulSent); }

    CMeter meter{"stream 7", [this] { return m_ulNowMs; }};

private:
    CMeter::SentCount Sent() const
    {
        return [ulSent = m_ulSent] { return ulSent; };
    }

    // Of a picture of the stream among those sent, counted from 1; 0 for a wrong one.
    uint32_t Number(char name) const
    {
        if (name < 'A' || name > 'E')
            return 0;
        return static_cast<uint32_t>(name - 'A' + 1 -
                                     std::ranges::count_if(m_dropped, [name](char c) { return c < name; }));
    }

    uint32_t m_ulNowMs = 5000;
    uint32_t m_ulSent = 0;
    uint32_t m_ulReferenceShown = 0;
    std::string m_dropped;
    const std::vector<uint8_t> m_captured = Luma('S');
};

struct Case
{
    const char* szWhat;
    std::string_view steps;
    uint32_t ulCorrupt;
    uint32_t ulUnjudged = 0;
};

// What the meter says of the steps, once they are over.
Measurements Concluded(const Case& c)
{
    CViewing viewing;
    viewing.Play(c.steps);
    viewing.Conclude();
    const Measurements measurements = viewing.meter.Read();
    EXPECT_EQ(measurements.ulCorrupt, c.ulCorrupt);
    EXPECT_EQ(measurements.corruptions.size(), c.ulCorrupt);
    EXPECT_EQ(measurements.ulUnjudged, c.ulUnjudged);
    return measurements;
}

// The view shows a damaged picture after the reference has been shown a thousand since the last that both showed.
std::string ViewStalled()
{
    std::string steps = "rA sA ";
    for (int i = 0; i < 1000; ++i)
        steps += std::string{'r', static_cast<char>('B' + i % 4), ' '};
    return steps + "sX";
}

// Pictures that the reference has not been shown by the end, however long it took, are unjudged: never corrupt.
TEST(MeterTest, CountsAsCorruptOnlyWhatTheStreamNeverHeld)
{
    const std::string viewStalled = ViewStalled();
    const Case cases[] = {
        {"every picture", "rA sA rB sB rC sC", 0},
        {"some lost on the way", "rA rB rC rD sA sD", 0},
        {"the view ahead of the reference", "sA sB rA rB", 0},
        {"a still screen", "rA rA rA sA sA", 0},
        {"a damaged block", "rA sA rB sB rC sX rD sD", 1},
        {"a damaged block, the reference behind", "sA +1 sX rA rB rC sD rD", 1},
        {"an old picture shown again", "rA sA rB sB sA rC sC", 1},
        {"a damaged block at the end", "rA sA rB sX", 1},
        {"pictures in flight at the end", "rA sA rB sB sC sD", 0, 2},
        {"the reference a second behind", "sA sB w1 sC sD w1 rA rB rC rD", 0},
        {"the reference's clock read before the view's picture came", "sA sB bA rB", 0},
        {"the reference seconds behind a damaged block", "sA +1 sX sC w3 rA rB rC", 1},
        {"a damaged block in flight at the end", "rA sA rB +1 sX", 0, 1},
        {"a damaged block once the reference has caught up", "rA sA +1 sX w2 rB rC", 1},
        {"a view that showed nothing for too long", viewStalled, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        const Measurements measurements = Concluded(c);
        EXPECT_LT(measurements.dPsnrSum / measurements.ulShown, 25) << "the quality is poor, and the meter says so";
    }
}

// A reference whose channel falls behind skips a picture that the view may show: that is no fault of the stream, but
// a wrong picture there is still one. A picture that the sender never sent leaves the same gap in the reference's, and
// only the counts of pictures sent and shown tell the two apart.
TEST(MeterTest, TellsAPictureThatTheReferenceSkippedFromOneNeverSent)
{
    const Case cases[] = {
        {"the picture that the reference skipped", "cA cB cC rA sA sB rC sC", 0, 1},
        {"a damaged block where the reference skipped", "cA cB cC rA sA +1 sX rC sC", 1, 0},
        {"an old picture shown again where the reference skipped", "cA cB cC cD cE rA sA rB sB rD sA sD rE", 1, 0},
        {"a damaged block where the sender dropped one", "cA dB cC rA sA +1 sX rC sC", 1, 0},
        {"the dropped picture, damaged", "cA dB cC rA sA +1 sY rC sC", 1, 0},
        {"the halves of two pictures around a dropped one", "cA dB cC rA sA +1 sZ rC sC", 1, 0},
        {"the dropped picture, damaged, the reference behind", "cA dB cC cD rA sA +1 sY +1 rC rD sD", 1, 0},
        {"the dropped picture, damaged, and then one that the reference skipped",
         "cA dB cC cD cE rA sA +1 sY rC sC sD rE sE", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        Concluded(c);
    }
}

// A run is judged when the reference was shown every picture sent, and nothing but what was still on its way at the
// end went unjudged.
TEST(MeterTest, SaysWhetherARunWentWell)
{
    const std::string viewStalled = ViewStalled();
    const struct
    {
        const char* szWhat;
        std::string_view steps;
        bool bWentWell;
        uint32_t ulInFlight = 0;
        uint32_t ulReferenceMissed = 0;
    } cases[] = {
        {"every picture", "rA sA rB sB rC sC", true},
        {"some lost on the way", "rA rB rC rD sA sD", true},
        {"nothing shown", "rA rB", false},
        {"a damaged block", "rA sA rB sB rC sX rD sD", false},
        {"a reference that stopped being shown", "rA sA rB sB sC sD sE", false, 3, 3},
        {"a picture that the reference skipped", "cA cB cC rA sA sB rC sC", false, 0, 1},
        {"a view that showed nothing for too long", viewStalled, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CViewing viewing;
        viewing.Play(c.steps);
        viewing.Conclude();
        const Measurements measurements = viewing.meter.Read();
        EXPECT_EQ(measurements.WentWell(), c.bWentWell);
        EXPECT_EQ(measurements.ulInFlight, c.ulInFlight);
        EXPECT_EQ(measurements.ulReferenceMissed, c.ulReferenceMissed);
    }
}

// The pictures of the stream that the reference was never shown were sent after the last time that it was fewer behind
// the sender: here the third, once the reference had been shown the second, which was 0.12 s after the first capture.
TEST(MeterTest, SaysOfWhichStreamAndSinceWhenTheReferenceMissedPictures)
{
    CViewing viewing;
    viewing.Play("rA sA rB sB w2 +1 rD sD");
    viewing.Conclude();

    const Measurements measurements = viewing.meter.Read();
    EXPECT_FALSE(measurements.WentWell());
    ASSERT_EQ(measurements.shortfalls.size(), 1U);
    const Shortfall& shortfall = measurements.shortfalls.front();
    EXPECT_EQ(shortfall.stream, "stream 7");
    EXPECT_EQ(shortfall.ulMissed, 1U);
    EXPECT_EQ(shortfall.ulAfterMs, 3 * kFrameMs) << "not when it was shown the next, 2 s on";
}

// A sender counts its pictures under the lock that it encodes under: the engine's delivery of a picture to the view or
// the reference must not wait for that, or the channel skips pictures to catch up once a few wait behind it.
TEST(MeterTest, ReadsTheSendersCountOutsideTheEnginesDelivery)
{
    std::atomic<int> nReadByTheDelivery = 0;
    CMeter meter{"stream 7"};
    const std::vector<uint8_t> pixels = Luma('A');
    meter.OnSource(Bytes(pixels));
    const auto sent = [&nReadByTheDelivery, delivery = std::this_thread::get_id()] {
        nReadByTheDelivery += std::this_thread::get_id() == delivery;
        return 1U;
    };
    meter.OnReference(Bytes(pixels), sent);
    meter.OnShown(Bytes(pixels), sent);
    meter.Conclude(1);
    EXPECT_EQ(meter.Read().ulShown, 1U);
    EXPECT_EQ(nReadByTheDelivery, 0);
}

// However long the reference takes to be shown as far as the view, which its thread may fall behind.
TEST(MeterTest, JudgesAPictureOnceTheReferenceHasBeenShownAsFar)
{
    CViewing viewing;
    viewing.Play("rA sA +1 sX");
    EXPECT_EQ(viewing.meter.Read().ulCorrupt, 0U);
    viewing.Play("w5");
    EXPECT_EQ(viewing.meter.Read().ulCorrupt, 0U);
    viewing.Play("rB");
    EXPECT_EQ(viewing.meter.Read().ulCorrupt, 1U);
}

TEST(MeterTest, SaysWhenWhereAndWhatACorruptPictureWas)
{
    CViewing viewing;
    viewing.Play("rA sA rB sB w2 rC sX rD sD rE sE");
    viewing.Conclude();

    const Measurements measurements = viewing.meter.Read();
    ASSERT_EQ(measurements.corruptions.size(), 1U);
    const Corruption& corruption = measurements.corruptions.front();
    EXPECT_EQ(corruption.stream, "stream 7");
    EXPECT_EQ(corruption.ulAtMs, 2 * kSecondMs + 6 * kFrameMs)
        << "the sixth picture, after a pause, from the first captured";
    EXPECT_EQ(corruption.ulNearestReference, 3U) << "the third picture that the reference was shown, C";
    EXPECT_GT(corruption.dPsnr, 30) << "one block differs";
    EXPECT_LT(corruption.dPsnr, 99);
}

} // namespace
