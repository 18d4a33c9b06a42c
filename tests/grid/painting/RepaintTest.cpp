// The update lock, guarded painting, and the grid's reactions to colour and font changes.
#include "grid/clipboard/ClipboardState.h"
#include "grid/painting/PaintState.h"
#include "platform/controls/WinUser.h"
#include "platform/graphics/Graphics.h"
#include "tests/support/CarrelonTestAccess.h"
#include "tests/support/ControlsTestSupport.h"
#include "tests/support/PaintTestSupport.h"

namespace carrelon::test {
namespace {

using Access = TCarrelonTestAccess;

TEST_F(GridPaintTest, NestedLockSwitchesRedrawOnceAndRepaintsOnce) {
    // Pending messages are flushed first so that PaintCount and RedrawSwitches start from a
    // settled grid.
    test::ProcessPendingEvents();
    Grid->PaintCount = 0;
    Grid->RedrawSwitches.clear();
    // DisableControls and EnableControls return the nesting depth after the call.
    EXPECT_EQ(Grid->DisableControls(), 1);
    EXPECT_EQ(Grid->DisableControls(), 2);
    Grid->GetCells(1, 1)->SetText("changed");
    Grid->Invalidate();
    Grid->Update();
    // Unlocking the inner level leaves the outer lock in force, so nothing paints even after the
    // events are processed.
    EXPECT_EQ(Grid->EnableControls(), 1);
    test::ProcessPendingEvents();
    EXPECT_EQ(Grid->PaintCount, 0) << "painted inside the lock";
    EXPECT_EQ(Grid->EnableControls(), 0);
    test::ProcessPendingEvents();
    // Only the outermost unlock repaints, and it repaints once despite the Invalidate and Update
    // made inside the lock.
    EXPECT_EQ(Grid->PaintCount, 1);
    // Redraw was switched off (0) when the first lock was taken and on (1) at the last unlock,
    // with no switch at the inner levels.
    EXPECT_EQ(Grid->RedrawSwitches, (std::vector<std::intptr_t>{0, 1}));
    // Unbalanced unlocking is harmless.
    EXPECT_EQ(Grid->EnableControls(), 0);
    // The counter stops at zero rather than going negative.
    EXPECT_EQ(Access::Internals(Grid).FUpdateCount, 0);
}

TEST_F(GridPaintTest, UnlockDropsWhatWasMarkedDuringTheLock) {
    test::ProcessPendingEvents();
    Grid->PaintCount = 0;
    TCarrelonPrivate& d = Access::Internals(Grid);
    // Taken inside a bulk operation's level, the lock leaves redraw on, so a cell marked for
    // repainting meanwhile stays marked.
    ++d.FUpdateCount;
    Grid->DisableControls();
    // The level is removed again right away, so the unlock below runs at the outermost level.
    --d.FUpdateCount;
    const TRect R = Grid->CellRect(1, 1);
    // Cell (1,1) is marked through the window call itself, without erasing, so the grid's own
    // invalidation is bypassed.
    InvalidateRect(Grid->GetHandle(), &R, false);
    // A paste under way holds the unlock's repaint back; it repaints once at its own end.
    d.ClipboardState().FPasting = true;
    // The flag is cleared before events are processed, so any paint seen afterwards would come
    // from the mark rather than from the paste's end.
    EXPECT_EQ(Grid->EnableControls(), 0);
    d.ClipboardState().FPasting = false;
    test::ProcessPendingEvents();
    // No paint means the unlock discarded the marked region instead of leaving it for the next
    // paint.
    EXPECT_EQ(Grid->PaintCount, 0) << "what was marked during the lock painted after it";
}

// For a grid that is not visible, neither the lock nor the unlock touches the redraw state.
TEST_F(GridPaintTest, LockOnAHiddenGridNeverSwitchesRedraw) {
    Grid->SetVisible(false);
    Grid->RedrawSwitches.clear();
    Grid->DisableControls();
    Grid->EnableControls();
    EXPECT_TRUE(Grid->RedrawSwitches.empty());
}

// With both auto-height options off, the unlock leaves row 2 at 18 even though it now holds three
// lines.
TEST_F(GridPaintTest, UnlockFitsRowsOnlyWithTheAutoHeightOptions) {
    TCarrelonOptions o = Grid->GetOptions();
    o.Exclude(cloAutoIncreaseRowHeights);
    o.Exclude(cloAutoDecreaseRowHeights);
    Grid->SetOptions(o);
    Grid->DisableControls();
    Grid->GetCells(1, 2)->SetText("a\r\nb\r\nc");
    Grid->EnableControls();
    EXPECT_EQ(Grid->GetRowHeights(2), 18);
}

TEST_F(GridPaintTest, PendingSkipDoesNotSwallowARealRepaint) {
    test::ProcessPendingEvents();
    Grid->PaintCount = 0;
    // A skip flag left pending must not eat the paint that the following Invalidate asks for: the
    // flag is cleared and exactly one paint happens.
    Access::Internals(Grid).PaintState().FSkipNextPaint = true;
    Grid->Invalidate();
    test::ProcessPendingEvents();
    EXPECT_FALSE(Access::Internals(Grid).PaintState().FSkipNextPaint);
    EXPECT_EQ(Grid->PaintCount, 1);
    PaintGrid();
    // The real paint still fills backgrounds.
    EXPECT_FALSE(Records(TCanvasOp::FillRect).empty());
}

TEST_F(GridPaintTest, BackgroundColourKeepsLinesVisible) {
    struct Case {
        TColor Lines, Background, Expected;
    } cases[] = {
        {clSilver, clSilver, clGray},
        // A system colour that shows as silver counts as silver.
        {clSilver, clBtnFace, clGray},
        {clRed, clRed, clSilver},
        {clSilver, clWhite, clSilver},
    };
    for (const Case& c : cases) {
        // The background is set to white first, so that each case starts from a background unlike
        // its line colour.
        Grid->SetColor(clWhite);
        Grid->SetGridLineColor(c.Lines);
        Grid->SetColor(c.Background);
        // Lines that would vanish into the new background become gray, or silver when the clash is
        // with another colour. Lines that already differ are kept.
        EXPECT_EQ(Grid->GetGridLineColor(), c.Expected)
            << std::hex << "lines " << c.Lines << " background " << c.Background;
    }
}

// A new background colour overwrites the colours of scrollable columns and cells, while fixed
// column 0 and fixed row 0 keep their own.
TEST_F(GridPaintTest, BackgroundColourResetsScrollableColumnColours) {
    Grid->GetCols(0)->SetColor(clRed);
    Grid->GetCols(2)->SetColor(clRed);
    Grid->GetCells(3, 3)->SetColor(clBlue);
    Grid->GetCells(3, 0)->SetColor(clBlue);
    Grid->SetColor(clYellow);
    EXPECT_EQ(Grid->GetCols(0)->GetColor(), clRed);  // fixed column keeps its colour
    EXPECT_EQ(Grid->GetCols(2)->GetColor(), clYellow);
    EXPECT_EQ(Grid->GetCells(3, 3)->GetColor(), clYellow);
    EXPECT_EQ(Grid->GetCells(3, 0)->GetColor(), clBlue);  // fixed row keeps its own
}

// Setting the fixed colour resets the own colours of fixed cells only, including the fixed-row
// cell of hidden column 3, and does so even when the value does not change.
TEST_F(GridPaintTest, FixedColourTakesBackFixedOverridesOnly) {
    Grid->SetColCount(6);
    Grid->GetAbsoluteCols(3)->Hide();
    Grid->GetAbsoluteCells(0, 3)->SetColor(clRed);  // fixed column, scrollable row
    Grid->GetAbsoluteCells(2, 0)->SetColor(clRed);  // fixed row
    Grid->GetAbsoluteCells(3, 0)->SetColor(clRed);  // fixed row of a hidden column
    Grid->GetAbsoluteCols(2)->SetColor(clBlue);
    Grid->GetAbsoluteCells(2, 2)->SetColor(clAqua);  // scrollable
    Grid->SetFixedColor(Grid->GetFixedColor());      // unchanged value still resets
    const TColor Fixed = Grid->GetFixedColor();
    EXPECT_EQ(Grid->GetAbsoluteCells(0, 3)->GetColor(), Fixed);
    EXPECT_EQ(Grid->GetAbsoluteCells(2, 0)->GetColor(), Fixed);
    EXPECT_EQ(Grid->GetAbsoluteCells(3, 0)->GetColor(), Fixed);
    // The scrollable cell and the column-level colour are left as they were.
    EXPECT_EQ(Grid->GetAbsoluteCells(2, 2)->GetColor(), clAqua);
    EXPECT_EQ(Grid->GetAbsoluteCols(2)->GetColor(), clBlue);
}

// Fixed lines follow the same rule against the fixed colour: black on black becomes gray and red
// on red becomes black.
TEST_F(GridPaintTest, FixedColourKeepsFixedLinesVisible) {
    struct Case {
        TColor Lines, Fixed, Expected;
    } cases[] = {
        {clBlack, clBlack, clGray},
        {clBlack, clWindowText, clGray},  // a system colour showing black
        {clRed, clRed, clBlack},
        {clBlack, clWhite, clBlack},
    };
    for (const Case& c : cases) {
        Grid->SetFixedColor(clWhite);
        Grid->SetFixedGridLineColor(c.Lines);
        Grid->SetFixedColor(c.Fixed);
        EXPECT_EQ(Grid->GetFixedGridLineColor(), c.Expected)
            << std::hex << "lines " << c.Lines << " fixed " << c.Fixed;
        // The sort indicator takes the fixed colour in every case.
        EXPECT_EQ(Grid->GetSortIndicatorColor(), c.Fixed);
    }
}

// The two selection setters overwrite every cell's own selection colours, including cell (3,4) in
// the hidden column 3.
TEST_F(GridPaintTest, SelectionColoursTakeBackEveryCellsOwn) {
    Grid->GetAbsoluteCells(2, 2)->SetSelectedColor(clRed);
    Grid->GetAbsoluteCells(3, 4)->SetSelectedFontColor(clRed);
    Grid->GetAbsoluteCols(3)->Hide();
    Grid->SetSelectionColor(clGreen);
    Grid->SetSelectionFontColor(clYellow);
    EXPECT_EQ(Grid->GetAbsoluteCells(2, 2)->GetSelectedColor(), clGreen);
    EXPECT_EQ(Grid->GetAbsoluteCells(3, 4)->GetSelectedFontColor(), clYellow);
    // Once its only override is replaced, cell (2,2) holds no own properties at all.
    EXPECT_FALSE(Access::HasProperties(Grid->GetAbsoluteCells(2, 2)));
}

TEST_F(GridPaintTest, BorderForTextSetsTheDefaultRowHeight) {
    Grid->SetBorderForText(0);
    // The default row height is the 13-pixel text height plus the border on both sides plus the
    // one-pixel line: 13 + 0 + 1.
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 13 + 1);
    Grid->SetBorderForText(5);
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 13 + 10 + 1);
    Grid->SetBorderForText(1000);  // a one-byte property
    // The value is clamped to 255, the largest a byte can hold.
    EXPECT_EQ(Grid->GetBorderForText(), 255);
}

TEST_F(GridPaintTest, ScrollBarsComingAndGoingAreReported) {
    std::vector<std::pair<bool, bool>> seen;
    // The handler records the horizontal and vertical flags it is offered each time the bars are
    // decided.
    Grid->OnShowScrollBars = [&](TCarrelon*, bool& H, bool& V) { seen.emplace_back(H, V); };
    Grid->SetRowCount(200);
    test::ProcessPendingEvents();
    ASSERT_FALSE(seen.empty());
    // Two hundred rows need a vertical bar; five rows no longer do, and the change is reported
    // again.
    EXPECT_TRUE(seen.back().second);
    const size_t shown = seen.size();
    Grid->SetRowCount(5);
    test::ProcessPendingEvents();
    ASSERT_GT(seen.size(), shown);
    EXPECT_FALSE(seen.back().second);
}

TEST_F(GridPaintTest, ScrollBarHandlerCanRefuseABar) {
    // Setting V to false in the handler must keep the vertical scroll style off the window even
    // though 200 rows would call for it.
    Grid->OnShowScrollBars = [&](TCarrelon*, bool&, bool& V) { V = false; };
    Grid->SetRowCount(200);
    test::ProcessPendingEvents();
    EXPECT_EQ(GetWindowLongA(Grid->GetHandle(), GWL_STYLE) & WS_VSCROLL, 0);
}

class FontChangeTest : public GridPaintTest {
protected:
    void SetUp() override {
        GridPaintTest::SetUp();
        // Column 1 gets its own red copy of the grid font, and cell (2,2) gets its own font by
        // changing the colour through GetFont.
        TFont Own;
        Own.Assign(Grid->GetFont());
        Own.SetColor(clRed);
        Grid->GetCols(1)->SetFont(&Own);                    // an explicit column font
        Grid->GetCells(2, 2)->GetFont()->SetColor(clBlue);  // an own cell font in use
    }
    // OwnFont gives the object's own font, or null when it uses an inherited one.
    TFont* ColumnFont() { return Access::OwnFont(Grid->GetCols(1)); }
    TFont* CellFont() { return Access::OwnFont(Grid->GetCells(2, 2)); }
};

// Changing only the size copies the new size into both own fonts, keeps their own colours, and
// raises the default row height.
TEST_F(FontChangeTest, OneAttributeIsPushedIntoOwnFonts) {
    Grid->GetFont()->SetSize(14);
    ASSERT_NE(ColumnFont(), nullptr);
    ASSERT_NE(CellFont(), nullptr);
    EXPECT_EQ(ColumnFont()->GetSize(), 14);
    EXPECT_EQ(ColumnFont()->GetColor(), clRed);
    EXPECT_EQ(CellFont()->GetSize(), 14);
    EXPECT_EQ(CellFont()->GetColor(), clBlue);
    EXPECT_GT(Grid->GetDefaultRowHeight(), 18);
}

// Changing size and style in one Assign drops both own fonts, and the column no longer counts its
// font as set.
TEST_F(FontChangeTest, SeveralAttributesDropOwnFonts) {
    TFont F;
    F.Assign(Grid->GetFont());
    F.SetSize(14);
    F.SetStyle(TFontStyles{fsBold});
    Grid->GetFont()->Assign(&F);
    EXPECT_EQ(ColumnFont(), nullptr);
    EXPECT_EQ(CellFont(), nullptr);
    EXPECT_FALSE(Access::FontSet(Grid->GetCols(1)));
}

// A pitch change is not copied, and the own fonts stay as they were.
TEST_F(FontChangeTest, ChangeOfNothingThatCountsKeepsOwnFonts) {
    Grid->GetFont()->SetPitch(fpFixed);
    ASSERT_NE(ColumnFont(), nullptr);
    ASSERT_NE(CellFont(), nullptr);
    EXPECT_EQ(ColumnFont()->GetColor(), clRed);
}

// A colour change overrides the own red and blue, while the size changed in the same Assign still
// raises the row height.
TEST_F(FontChangeTest, ColourIsPushedAndTheRowHeightFollowsASizeChangedWithIt) {
    TFont F;
    F.Assign(Grid->GetFont());
    F.SetColor(clGreen);
    F.SetSize(16);
    Grid->GetFont()->Assign(&F);
    ASSERT_NE(ColumnFont(), nullptr);
    EXPECT_EQ(ColumnFont()->GetColor(), clGreen);
    EXPECT_EQ(CellFont()->GetColor(), clGreen);
    EXPECT_GT(Grid->GetDefaultRowHeight(), 18);
}

}  // namespace
}  // namespace carrelon::test
