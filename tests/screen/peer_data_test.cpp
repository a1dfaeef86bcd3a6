// The library's three readers of what a peer sends.

#include "ruxshare/annotation/annotation_data.h"
#include "ruxshare/control/control_block.h"
#include "ruxshare/mirror/mirror_session.h"

#include <gtest/gtest.h>

namespace vantu::rux {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ControlBlock, HasItsDocumentedLayoutAndRefusesNonsense)
{
    using Kind = ControlEvent::Kind;
    // Numbers are written high byte first and negative ones as two's complement: -120 is FF FF FF
    // 88, -2 is FF FE, and 258 is 01 02.
    const ControlEvent wheel{Kind::Wheel, static_cast<uint32_t>(-120), {-2, 258}};
    const ControlBlock block = WriteControlBlock(wheel);
    EXPECT_EQ(block, (ControlBlock{1, 3, 0xFF, 0xFF, 0xFF, 0x88, 0xFF, 0xFE, 1, 2}));
    EXPECT_EQ(ReadControlBlock(block), wheel);
    EXPECT_FALSE(ReadControlBlock(std::span(block).first(9)));

    // WriteControlBlock writes these without complaint, so the refusal has to come from the
    // reader. Buttons count from 0, which makes kMouseButtonCount one too many, and 0x10000 is the
    // first value that does not fit a 16-bit character.
    for (const ControlEvent& event : {ControlEvent{Kind::ButtonDown, kMouseButtonCount},
                                      {Kind::Wheel, 40000},
                                      {Kind::KeyDown, 1},
                                      {Kind::Character, 0x10000},
                                      {static_cast<Kind>(9), 0}})
        EXPECT_FALSE(ReadControlBlock(WriteControlBlock(event))) << static_cast<int>(event.kind);
}

TEST(AnnotationData, RefusesEveryOtherLengthAndStrokesThatCannotBeDrawn)
{
    const Stroke good{.strFace = "Face", .strText = u"text", .points = {{1, 2}}};
    const auto write = [](const Stroke& stroke) {
        return WriteDrawingChange(DrawingChange::Adding(std::make_shared<Stroke>(stroke)));
    };
    const Bytes data = write(good);
    // Shorter lengths cut the data off at each possible byte, and the longest adds a zero byte, so
    // trailing data are refused as well.
    for (size_t length = 0; length <= data.size() + 1; ++length) {
        Bytes resized = data;
        resized.resize(length);
        EXPECT_EQ(ReadDrawingChange(resized).has_value(), length == data.size()) << length;
    }

    // In turn: no points, a tool that leaves no stroke, a font size of zero, and one point more
    // than allowed.
    for (const Stroke& bad :
         {Stroke{}, Stroke{.tool = kAnnoToolEraser, .points = {{}}}, Stroke{.ucFontSize = 0, .points = {{}}},
          Stroke{.points = std::vector<VantuPoint>(Stroke::kMaxPoints + 1)}})
        EXPECT_FALSE(ReadDrawingChange(write(bad)));
}

// Writes the session's calls into one string in the order they come, so a single comparison checks
// their number, order and content.
struct Listener : CMirrorSession::IListener
{
    void OnPaired(uint32_t ulType) override { strEvents += "paired" + std::to_string(ulType); }
    void OnPicture(PicturePtr pPicture) override
    {
        strEvents += ' ' + std::string(pPicture->pData.get(), pPicture->pData.get() + pPicture->format.Bytes());
    }
    std::string strEvents;
};

TEST(MirrorSession, TakesPicturesOnlyFromAPairedDeviceHoweverTheBytesArrive)
{
    using namespace std::string_literals;
    using State = CMirrorSession::State;
    // The literal is in two parts because an octal escape takes up to three digits: joined, \2 and
    // 12 would be read as one character.
    const std::string strHello = "\1\1\2"
                                 "123456";
    // The s suffix keeps the zero bytes, at which a plain literal would end. The size 2 by 2 is
    // followed by 2 * 2 * 3 / 2 = 6 bytes of I420.
    const std::string strPicture = "\2\0\2\0\2yyyyuv"s;
    // A picture after the goodbye is ignored. A picture before the hello, a second hello, an odd
    // width of 3 and a width of 0x1002 = 4098 all break the session, but what was reported before
    // stays reported.
    const std::tuple<std::string, State, const char*> cases[] = {
        {strHello + strPicture + strPicture + "\3" + strPicture, State::Left, "paired2 yyyyuv yyyyuv"},
        {"\1\1\2"
         "123457" +
             strPicture,
         State::WrongCode, ""},
        {strPicture, State::Broken, ""},
        {strHello + strHello, State::Broken, "paired2"},
        {strHello + "\2\0\3\0\2"s, State::Broken, "paired2"},
        {strHello + "\2\x10\2\0\2"s, State::Broken, "paired2"},
    };
    for (const auto& [strBytes, state, szEvents] : cases) {
        const Bytes bytes(strBytes.begin(), strBytes.end());
        // Pieces of 4 bytes do not line up with the messages: the hello has 9 bytes, so the third
        // piece holds its last byte and the first three of what follows. The session must keep
        // incomplete messages between calls.
        for (const size_t piece : {size_t{1}, size_t{4}, bytes.size()}) {
            Listener listener;
            CMirrorSession session("123456", listener);
            for (size_t i = 0; i < bytes.size(); i += piece)
                session.Receive(std::span(bytes).subspan(i, std::min(piece, bytes.size() - i)));
            EXPECT_EQ(session.GetState(), state) << szEvents;
            EXPECT_EQ(listener.strEvents, szEvents);
        }
    }
}

} // namespace
} // namespace vantu::rux
