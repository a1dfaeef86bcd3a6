/*
 * Connects two CEditor objects so that what one user draws, undoes or clears also reaches the
 * other. A change passes from an editor to its listener, through the wire format and into the
 * other editor's ApplyRemote. The tests then read both stroke lists through Users, which also
 * checks that they are equal. Both editors share one toolbox, so Draw sets the tool just before it
 * uses an editor.
 */
#include "ruxshare/annotation/editor.h"

#include <gtest/gtest.h>

namespace vantu::rux {
namespace {

// Two participants whose changes reach each other in their wire format.
class EditorTest : public testing::Test
{
protected:
    static CEditor::Listener SendTo(CEditor& other)
    {
        return [&other](const DrawingChange& change, bool bLocal) {
            // Passing on just local changes keeps a change that came from the other side from
            // being sent back. A change that cannot be read back makes value() throw, which fails
            // the test.
            if (bLocal)
                other.ApplyRemote(ReadDrawingChange(WriteDrawingChange(change)).value());
        };
    }

    void Draw(CEditor& editor, uint32_t ulTool, const std::vector<VantuPoint>& path)
    {
        m_toolbox.ulTool = ulTool;
        editor.Press(path.front());
        for (const VantuPoint& point : path)
            editor.Drag(point);
        editor.Release();
    }

    // The users of the strokes, on which the two must agree in every detail.
    std::string Users() const
    {
        // With both ends given, std::equal also fails when the lists differ in length.
        EXPECT_TRUE(std::equal(m_ann.Strokes().begin(), m_ann.Strokes().end(), m_bob.Strokes().begin(),
                               m_bob.Strokes().end(), [](const StrokePtr& a, const StrokePtr& b) { return *a == *b; }));
        std::string strUsers;
        for (const StrokePtr& pStroke : m_ann.Strokes())
            strUsers += static_cast<char>(pStroke->ulUserId);
        return strUsers;
    }

    // Declared before the editors, because members are initialised in this order and both take the
    // toolbox.
    Toolbox m_toolbox;
    CEditor m_ann{'a', UINT32_MAX, m_toolbox, SendTo(m_bob)};
    CEditor m_bob{'b', 1, m_toolbox, SendTo(m_ann)};
};

TEST_F(EditorTest, UndoRedoAndClearsReachTheOtherSide)
{
    for (CEditor* pEditor : {&m_ann, &m_bob, &m_ann})
        Draw(*pEditor, kAnnoToolPen, {{-5, 1}, {20, 100000}});
    EXPECT_EQ(Users(), "aba");
    m_ann.Undo();
    m_ann.Undo();
    // Ann has two strokes, so the third undo finds nothing of hers and must leave Bob's stroke
    // alone.
    m_ann.Undo();
    EXPECT_EQ(Users(), "b");
    m_ann.Redo();
    EXPECT_EQ(Users(), "ba");

    m_bob.Clear(DrawingChange::Kind::ClearUser, 'a');
    m_ann.Redo();
    EXPECT_EQ(Users(), "b") << "what was cleared stays away";
    Draw(m_ann, kAnnoToolLine, {{0, 0}, {9, 9}});
    m_bob.Clear(DrawingChange::Kind::ClearOthers, 'a');
    EXPECT_EQ(Users(), "a");
    m_bob.Clear(DrawingChange::Kind::ClearAll, 0);
    EXPECT_EQ(Users(), "");
}

TEST_F(EditorTest, TheEraserTakesOnlyWhatItTouches)
{
    struct Case
    {
        uint32_t ulTool;
        VantuPoint miss, hit;
    };
    // The pen follows the corner at {100, 0}, while the arrow runs straight from the first point
    // to the last, so their hits and misses are swapped. The rectangle counts by its outline. The
    // ellipse has its centre at {50, 50} and radius 50: {15, 15} is 49.5 away, almost on the
    // curve, and {2, 2} is 67.9 away.
    for (const Case& c : {Case{kAnnoToolPen, {50, 50}, {50, 2}}, Case{kAnnoToolArrow, {50, 2}, {50, 50}},
                          Case{kAnnoToolRectangle, {50, 50}, {2, 50}}, Case{kAnnoToolEllipse, {2, 2}, {15, 15}}}) {
        Draw(m_ann, c.ulTool, {{0, 0}, {100, 0}, {100, 100}});
        Draw(m_bob, kAnnoToolEraser, {c.miss});
        EXPECT_EQ(Users(), "a") << c.ulTool;
        Draw(m_bob, kAnnoToolEraser, {c.hit});
        EXPECT_EQ(Users(), "") << c.ulTool;
    }
    m_bob.Undo();
    EXPECT_EQ(Users(), "a");
}

TEST_F(EditorTest, TextIsSentWhenEnteredAndEachUserHasOnePointer)
{
    Draw(m_ann, kAnnoToolText + kAnnoToolPointer, {{3, 4}});
    // The backspace takes the x away again, and nothing is in either list until the carriage
    // return.
    for (const char16_t character : std::u16string(u"Hx\bé"))
        m_ann.Type(character);
    EXPECT_EQ(Users(), "");
    m_ann.Type(u'\r');
    ASSERT_EQ(Users(), "a");
    EXPECT_EQ(m_bob.Strokes()[0]->strText, u"Hé");

    Draw(m_bob, kAnnoToolPointer, {{1, 1}, {2, 2}, {3, 3}});
    ASSERT_EQ(Users(), "ab");
    EXPECT_EQ(m_ann.Strokes()[1]->points, (std::vector<VantuPoint>{{3, 3}}));
    m_bob.PutToolDown();
    EXPECT_EQ(Users(), "a");
}

TEST_F(EditorTest, AnEndlessLineIsSplitWithoutAGap)
{
    std::vector<VantuPoint> path;
    for (int32_t x = 0; x < 5000; ++x)
        path.push_back({x, 0});
    Draw(m_ann, kAnnoToolPen, path);
    // ReadDrawingChange refuses strokes of more than kMaxPoints points, so a long line has to
    // travel as several. The strokes share the point at the cut; otherwise the segment between
    // them would be missing.
    ASSERT_EQ(Users(), "aa");
    EXPECT_EQ(m_bob.Strokes()[0]->points.back(), m_bob.Strokes()[1]->points.front());
    EXPECT_EQ(m_bob.Strokes()[1]->points.back(), path.back());
}

} // namespace
} // namespace vantu::rux
