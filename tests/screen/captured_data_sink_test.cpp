#include "sharing/capturer/captured_data_sink.h"

#include "screen/sharing_collector.h"
#include "support/trace_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace vantu {
namespace {

class CapturedDataSinkTest : public testing::Test
{
protected:
    CapturedDataSinkTest() { EXPECT_EQ(m_output.ConnectInput(m_pCollector.Get()), kOk); }

    void SendPicture(std::vector<rux_rect> changed, const std::function<void(rux_image_info&)>& edit = nullptr)
    {
        rux_image_info info{32,
                            pf_argb32,
                            120,
                            110,
                            {20, 10, 100, 100},
                            {0, 0, 50, 60},
                            changed.data(),
                            static_cast<uint32_t>(changed.size())};
        if (edit)
            edit(info);
        const std::vector<uint8_t> pixels(120 * 110 * 4);
        m_sink.on_image_data(pixels.data(), static_cast<uint32_t>(pixels.size()), &info, 7);
    }

    void SendRecord(const std::vector<uint8_t>& record)
    {
        m_sink.on_cursor_data(reinterpret_cast<const rux_common*>(record.data()), static_cast<uint32_t>(record.size()),
                              0);
    }

    static std::vector<uint8_t> Position(int32_t x, int32_t y)
    {
        const rux_cursor_position position{{sizeof(position), rux_data_cursor_position}, {x, y}};
        const auto* pBytes = reinterpret_cast<const uint8_t*>(&position);
        return {pBytes, pBytes + sizeof(position)};
    }

    // Two pixels side by side, of which the mask hides the second.
    static std::vector<uint8_t> Shape(const std::vector<uint8_t>& color,
                                      const std::function<void(rux_cursor_shape&)>& edit = nullptr)
    {
        std::vector<uint8_t> record(sizeof(rux_cursor_shape));
        record.insert(record.end(), {0x40, 0, 0, 0});
        record.insert(record.end(), color.begin(), color.end());
        record.push_back(0);
        rux_cursor_shape head{{static_cast<uint32_t>(record.size()), rux_data_cursor_shape}, 0, {1, 0}, 2, 1, 8, 1, 32};
        if (edit)
            edit(head);
        std::memcpy(record.data(), &head, sizeof(head));
        return record;
    }

    CTraceLog m_log;
    const RefPtr<CSharingCollector> m_pCollector = MakeComponent<CSharingCollector>();
    CASOutput m_output;
    const CCapturedDataSink::ObserverRef m_pObserver = nullptr;
    CCapturedDataSink m_sink{this, m_output, m_pObserver};
};

TEST_F(CapturedDataSinkTest, ClipsRegionsAndCountsOnlyChangedFrames)
{
    SendPicture({{5, 5, 10, 10}, {95, 90, 10, 20}, {100, 0, 10, 10}, {101, 0, 10, 10}, {-1, 0, 5, 5}});
    SendPicture({});
    SendPicture({{0, 101, 1, 1}});
    SendPicture({{0, 0, 1, 1}}, [](rux_image_info& info) { info.color_format = pf_i420; });

    const auto frames = m_pCollector->frames.All();
    ASSERT_EQ(frames.size(), 4U);
    EXPECT_EQ(frames[0].changed, (std::vector<ASRgn>{{5, 5, 10, 10}, {95, 90, 5, 10}, {100, 0, 0, 10}}));
    EXPECT_EQ(frames[0].format, (ASFormat{atBGR32, 120, 110}));
    EXPECT_EQ(frames[0].rgnValid, (ASRgn{20, 10, 100, 100}));
    EXPECT_EQ(frames[0].logicalSize, (ASSize{50, 60}));
    EXPECT_EQ(frames[3].format.astype, atI420);
    EXPECT_EQ((std::vector{frames[0].ulId, frames[1].ulId, frames[2].ulId, frames[3].ulId}),
              (std::vector{1U, 1U, 1U, 2U}));
    EXPECT_EQ(m_log.Count("incorrect(half intersect)."), 2U);
    EXPECT_TRUE(
        m_log.Has("CASCapturer::on_image_data()RECT 3 incorrect(not intersect)! wh(120,110) valid(20,10:100,100)"));
    EXPECT_TRUE(m_log.Has("RECT 4 incorrect! (-1,0:5,5)."));
}

TEST_F(CapturedDataSinkTest, DropsMalformedPictures)
{
    const std::pair<const char*, void (*)(rux_image_info&)> cases[] = {
        {"NULL == img_info.rect && img_info.rect_num = 3!", [](rux_image_info& info) { info.rect_num = 3; }},
        {"invalid valid_rect. img_info.valid_rect.x = -1,", [](rux_image_info& info) { info.valid_rect.x = -1; }},
        {"invalid width height or valid_rect.", [](rux_image_info& info) { info.valid_rect.x = 21; }},
        {"invalid valid_rect. (0,0,50,-1)", [](rux_image_info& info) { info.rect.height = -1; }},
        {"pf_argb32 img_info.bits_per_pixel = 24!", [](rux_image_info& info) { info.bits_per_pixel = 24; }},
        {"unknown img_info.color_format 515.", [](rux_image_info& info) { info.color_format = 515; }},
    };
    for (const auto& [szTrace, edit] : cases) {
        SendPicture({}, edit);
        EXPECT_TRUE(m_log.Has(szTrace)) << szTrace;
    }
    EXPECT_EQ(m_pCollector->frames.Count(), 0U);

    SendPicture({}, [](rux_image_info& info) { info.width = 121; });
    EXPECT_TRUE(m_log.Has("expect width height are multiples of 2."));
    EXPECT_EQ(m_pCollector->frames.Count(), 1U);
}

TEST_F(CapturedDataSinkTest, DeliversTheCursorOnceBothHalvesAreKnown)
{
    SendRecord(Shape({1, 2, 3, 0, 4, 5, 6, 0}));
    EXPECT_EQ(m_pCollector->cursors.Count(), 0U);
    SendRecord(Position(7, -8));
    SendRecord(Shape({1, 2, 3, 0, 4, 5, 6, 1}));
    SendRecord(Shape({1, 2, 3, 0, 4, 5}));

    const auto cursors = m_pCollector->cursors.All();
    ASSERT_EQ(cursors.size(), 3U);
    EXPECT_EQ(cursors[0].position, (ASPoint{7, -8}));
    EXPECT_EQ(cursors[0].color, (std::vector<uint8_t>{1, 2, 3, 255, 0, 0, 0, 0})) << "alpha comes from the mask";
    EXPECT_EQ(cursors[1].color, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 1})) << "unless there is some";
    EXPECT_EQ(cursors[2].color, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5})) << "and only for whole pixels";
    EXPECT_EQ(cursors[1].ulId, cursors[0].ulId + 1);
}

TEST_F(CapturedDataSinkTest, DropsCursorRecordsShorterThanTheirContent)
{
    SendRecord(Position(1, 1));
    SendRecord(Shape({}, [](rux_cursor_shape& head) { head.common.size = 1000; }));
    SendRecord(Shape({}, [](rux_cursor_shape& head) { head.height = 2; }));
    SendRecord(Shape({}, [](rux_cursor_shape& head) { head.width = -64; }));
    SendRecord(Shape({}, [](rux_cursor_shape& head) { head.width = head.height = INT32_MAX; }));
    for (std::vector<uint8_t> record : {Shape({}), Position(1, 1)})
        SendRecord({record.begin(), record.begin() + 10});
    EXPECT_EQ(m_log.Count("the record is shorter than its content!"), 6U);

    SendRecord(Shape({}, [](rux_cursor_shape& head) { head.common.data_type = 201; }));
    EXPECT_TRUE(m_log.Has("unsupported data_type 201!"));
    EXPECT_EQ(m_pCollector->cursors.Count(), 0U);
}

} // namespace
} // namespace vantu
