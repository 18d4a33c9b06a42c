// Column and row positions, cell rectangles and the height a cell's content needs.
#include "grid/editing/EditorState.h"
#include "platform/graphics/Pictures.h"
#include "tests/support/CarrelonTestAccess.h"
#include "tests/support/GridFixture.h"
#include "tests/support/PaintTestSupport.h"

namespace carrelon::test {
namespace {

using Access = TCarrelonTestAccess;

// Default columns are 64 wide and default rows 18 high, so an unscrolled position is the sum of
// the sizes before it. For example, GetX(3) adds columns 0 and 1 at 64 each and column 2 at 100.
TEST_F(GridPaintTest, PositionsFollowScrollingAndSizes) {
    Grid->SetColCount(10);
    Grid->SetRowCount(10);
    Grid->GetCols(2)->SetWidth(100);
    Grid->SetRowHeights(3, 30);
    EXPECT_EQ(Access::Internals(Grid).GetX(0), 0);
    EXPECT_EQ(Access::Internals(Grid).GetX(1), 64);
    EXPECT_EQ(Access::Internals(Grid).GetX(3), 64 + 64 + 100);
    // Rows 0 to 2 are 18 each (54), and row 3 is 30, so row 4 starts at 84.
    EXPECT_EQ(Access::Internals(Grid).GetY(4), 18 * 3 + 30);
    Grid->SetLeftCol(3);
    Grid->SetTopRow(4);
    // Slots scrolled out lie left of and above the fixed boundary.
    EXPECT_EQ(Access::Internals(Grid).GetX(3), 64);
    // Slots scrolled out keep counting leftward from the first scrollable slot: column 2 ends
    // where column 3 starts, so it begins 100 left of x 64. Column 1 begins a further 64 left, at
    // 64 - 164.
    EXPECT_EQ(Access::Internals(Grid).GetX(2), 64 - 100);
    EXPECT_EQ(Access::Internals(Grid).GetX(1), 64 - 164);
    // Column 0 stays at 0 after scrolling because it belongs to the fixed part.
    EXPECT_EQ(Access::Internals(Grid).GetX(0), 0);
    // TopRow 4 puts row 4 directly under fixed row 0. Row 3, which is 30 high, then starts 12
    // above the top, and row 6 comes after rows 4 and 5 at 18 each.
    EXPECT_EQ(Access::Internals(Grid).GetY(4), 18);
    EXPECT_EQ(Access::Internals(Grid).GetY(3), 18 - 30);
    EXPECT_EQ(Access::Internals(Grid).GetY(6), 18 + 36);
}

TEST_F(GridPaintTest, PositionsOnAMillionRowsDoNotDependOnTheDistance) {
    TCarrelonOptions o = Grid->GetOptions();
    // Both auto-height options are excluded so that every row keeps the height it was given rather
    // than being fitted to its content.
    o.Exclude(cloAutoIncreaseRowHeights);
    o.Exclude(cloAutoDecreaseRowHeights);
    Grid->SetOptions(o);
    Grid->SetRowCount(1'000'000);
    Grid->SetRowHeights(10, 40);
    Grid->SetTopRow(999'990);
    // Row 999995 is five rows below top row 999990, so it lies 5 * 18 below the fixed row.
    EXPECT_EQ(Access::Internals(Grid).GetY(999'995), 18 + 5 * 18);
    // The 999979 rows from 11 up to the top row are each 18 high, and row 10's 40 lies before row
    // 11, so it is not counted. The result, -17,999,604, still fits in an int.
    EXPECT_EQ(Access::Internals(Grid).GetY(11), 18 - (999'990 - 11) * 18);
    // Painting at this far scroll position must still produce background fills.
    PaintGrid();
    EXPECT_FALSE(Records(TCanvasOp::FillRect).empty());
}

TEST_F(GridPaintTest, CellRectangleLeavesOutTheLineStrips) {
    const TCarrelonCell* Cell = Grid->GetCells(2, 2);
    // Cell (2,2) starts after two 64-wide columns and two 18-high rows. Its right and bottom edges
    // stop one pixel short (191, 53) to leave the grid-line strips.
    EXPECT_EQ(Access::Internals(Grid).CalcCellRect(Cell), (TRect{128, 36, 191, 53}));
    Grid->GetCols(2)->SetGridLineWidth(3);
    // A 3-pixel line on column 2 takes 3 pixels off the right edge: 192 - 3 = 189.
    EXPECT_EQ(Access::Internals(Grid).CalcCellRect(Cell), (TRect{128, 36, 189, 53}));
    TCarrelonOptions o = Grid->GetOptions();
    o.Exclude(cloHorzLine);
    Grid->SetOptions(o);
    // With horizontal lines excluded, the bottom regains its pixel: 36 + 18 = 54.
    EXPECT_EQ(Access::Internals(Grid).CalcCellRect(Cell), (TRect{128, 36, 189, 54}));
}

// Cell() fetches cell (1,1) again on every call, so it sees whatever object the grid holds at that
// position now.
class CalcHeightTest : public GridPaintTest {
protected:
    TCarrelonCell* Cell() { return Grid->GetCells(1, 1); }
};

TEST_F(CalcHeightTest, TextLinesBordersAndLine) {
    // Text height 13, BorderForText 2 on each side, a one-pixel line.
    struct Case {
        const char* Text;
        int Height;
    } cases[] = {
        {"", 18},        // no text: the default row height
        {"a", 18},       // one line: 13 + 4 + 1
        {"a\r\nb", 31},  // two lines
        {"a\r\nb\r\nc", 44},
    };
    for (const Case& c : cases) {
        Cell()->SetText(c.Text);
        // A second argument of -1 supplies no editor height, so the cell's own content is
        // measured; OpenEditorDecidesTheHeight passes a real value.
        EXPECT_EQ(Access::CalcHeight(Cell(), -1), c.Height) << '"' << c.Text << '"';
    }
}

TEST_F(CalcHeightTest, WrappingFollowsTheColumnsWidth) {
    Cell()->SetText("one two three four five six seven eight");
    const int wrapped = Access::CalcHeight(Cell(), -1);
    // In the 64-pixel column the long text wraps to more than two lines.
    EXPECT_GT(wrapped, 31);
    Cell()->SetWordWrap(false);
    // Without wrapping, the text stays on one line, which needs 18.
    EXPECT_EQ(Access::CalcHeight(Cell(), -1), 18);
    Cell()->SetWordWrap(true);
    Grid->GetCols(1)->SetWidth(600);
    // At 600 pixels wide, the whole text fits on a single line, so wrapping changes nothing.
    EXPECT_EQ(Access::CalcHeight(Cell(), -1), 18);
}

TEST_F(CalcHeightTest, PictureStacksOrOverlapsWithText) {
    TBitmap Pic;
    Pic.SetSize(10, 40);
    Cell()->SetText("a");
    Cell()->SetGraphic(&Pic);
    // Text at the top, picture at the top too: the larger of the two.
    EXPECT_EQ(Access::CalcHeight(Cell(), -1), 40 + 1);
    Cell()->SetGraphicLayout(tlBottom);
    // With the picture below the text they stack: 13 + 4 for the text, 40 for the picture, 1 for
    // the line.
    EXPECT_EQ(Access::CalcHeight(Cell(), -1), 17 + 40 + 1);
    TCarrelonOptions o = Grid->GetOptions();
    o.Include(cloStretchImages);
    Grid->SetOptions(o);
    // A stretched image adds no height of its own, so only the one text line counts.
    EXPECT_EQ(Access::CalcHeight(Cell(), -1), 18);
}

TEST_F(CalcHeightTest, CellWithoutWidthOrWithHugeBorderStaysSound) {
    Cell()->SetText("some text");
    Grid->GetCols(1)->SetWidth(0);
    // A column of zero width gives the default height instead of a measured one.
    EXPECT_EQ(Access::CalcHeight(Cell(), -1), Grid->GetDefaultRowHeight());
    Grid->GetCols(1)->SetWidth(64);
    Grid->SetBorderForText(200);  // wider than the cell: the text gets no width, never less
    EXPECT_GE(Access::CalcHeight(Cell(), -1), Grid->GetDefaultRowHeight());
}

TEST_F(CalcHeightTest, HiddenColumnsGiveTheDefaultHeight) {
    // The merge spans columns 2 to 3 of row 1. Once both columns are hidden, it has no visible
    // start column, which is what the -1 shows.
    TCarrelonCell* M = MakeMergedCell(Grid, 2, 1, 3, 1);
    M->SetText("a\r\nb\r\nc");
    Grid->GetAbsoluteCols(2)->Hide();
    Grid->GetAbsoluteCols(3)->Hide();
    EXPECT_EQ(M->GetStartCol(), -1);
    // With no visible column to measure in, the three lines are ignored and the default height is
    // returned; the cell's rectangle is empty as well.
    EXPECT_EQ(Access::CalcHeight(M, -1), Grid->GetDefaultRowHeight());
    EXPECT_TRUE(Access::Internals(Grid).CalcCellRect(M).IsEmpty());
}

TEST_F(CalcHeightTest, OpenEditorDecidesTheHeight) {
    Grid->SetCol(1);
    Grid->SetRow(1);
    Cell()->SetText("a");
    // The editor flag is set directly on the current cell (1,1) and reset at the end so that it
    // does not leak into later tests.
    Access::Internals(Grid).EditorState().FEditorShowing = true;
    // An editor height of 50 is used as the text height, and the one-pixel line brings it to 51.
    EXPECT_EQ(Access::CalcHeight(Cell(), 50), 51);
    // The rich editor's own text is measured (no application control is open).
    EXPECT_EQ(Access::CalcHeight(Cell(), -1), 18);
    Access::Internals(Grid).EditorState().FEditorShowing = false;
}

}  // namespace
}  // namespace carrelon::test
