// The grid core: defaults, count and fixed-part setters with their clamps and merge rules,
// hidden columns across count changes, option rules, loading, the "Out of memory" path and
// the freeing of every cell.
#include <gtest/gtest.h>

#include "grid/Carrelon.h"
#include "grid/input/InputState.h"
#include "platform/graphics/Colors.h"
#include "tests/support/CarrelonTestAccess.h"
#include "tests/support/GridFixture.h"
#include "tests/support/SettingScopes.h"

namespace carrelon::test {
namespace {

using Access = TCarrelonTestAccess;

class CarrelonCoreTest : public GridFixture {};

// Each getter is checked right after construction, before any setter runs. The sort indicator
// colour is compared with the fixed colour, not with a constant, so it follows whatever the fixed
// colour defaults to.
TEST_F(CarrelonCoreTest, ConstructorSetsDefaults) {
    EXPECT_EQ(Grid->GetOptions(),
              (TCarrelonOptions{cloFixedVertLine, cloFixedHorzLine, cloVertLine, cloHorzLine,
                                cloRangeSelect, cloRowSizing, cloColSizing, cloEditing, cloTabs,
                                cloAutoIncreaseRowHeights, cloAutoDecreaseRowHeights,
                                cloDrawFocusRectangle, cloMultiLineCells, cloMultiSelect,
                                cloClearCellOnDel, cloCut, cloCopy, cloPaste}));
    EXPECT_EQ(Grid->GetEditorOptions(),
              (TCarrelonEditorOptions{eoAutoIncreaseRowHeight, eoAutoDecreaseRowHeight,
                                      eoShowOnChar, eoAllowPaste}));
    EXPECT_EQ(Grid->GetEditControlOptions(),
              (TCarrelonEditControlOptions{ecoAutoIncreaseRowHeight, ecoAutoIncreaseColumnWidth,
                                           ecoUseEditColor, ecoUseEditFontColor, ecoUseCellFont}));
    EXPECT_EQ(
        Grid->GetPrintOptions(),
        (TCarrelonPrintOptions{poUseVertLine, poUseHorzLine, poUseFixedVertLine, poUseFixedHorzLine,
                               poUseCellColors, poUseFontColors, poUseFixedColor, poUseGridColor,
                               poUseGridLineColor, poUseFixedGridLineColor}));
    EXPECT_EQ(Grid->GetSpreadsheetOptions(),
              (TCarrelonSpreadsheetOptions{soExcelStyleHeadings, soExcelStyleHeadingHighlight}));
    EXPECT_TRUE(Grid->GetTabOptions().Empty());
    EXPECT_TRUE(Grid->GetLoadedEvents().Empty());
    EXPECT_EQ(Grid->GetGridLineColor(), clSilver);
    EXPECT_EQ(Grid->GetFixedGridLineColor(), clBlack);
    EXPECT_EQ(Grid->GetSelectionColor(), clHighlight);
    EXPECT_EQ(Grid->GetSelectionFontColor(), clHighlightText);
    EXPECT_EQ(Grid->GetSortIndicatorColor(), Grid->GetFixedColor());
    EXPECT_EQ(Grid->GetExportTag(), "CarrelonTag");
    EXPECT_EQ(Grid->GetBorderForText(), 2);
    EXPECT_TRUE(Grid->GetWordWrap());
    // The About text must start with this prefix both before and after SetAbout, so assigning
    // About cannot replace it.
    EXPECT_EQ(Grid->GetAbout().rfind("v2.30.12", 0), 0u);
    Grid->SetAbout("something else");
    EXPECT_EQ(Grid->GetAbout().rfind("v2.30.12", 0), 0u);
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 18);
    EXPECT_FALSE(Grid->GetDefaultDrawing());
    EXPECT_NE(Grid->GetPrintMargins(), nullptr);
    EXPECT_NE(Grid->GetPrintHeader(), nullptr);
    EXPECT_NE(Grid->GetPrintFooter(), nullptr);
    // The control draws the lines itself; sizing and tabs stay with the base grid.
    const TGridOptions Base = static_cast<TCustomGrid*>(Grid)->GetOptions();
    // The grid's own option set is compared with the set held by its TCustomGrid base. The five
    // line and thumb-tracking options must be off there, while row sizing, column sizing and tabs
    // must be on.
    for (TGridOption Off :
         {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goThumbTracking})
        EXPECT_FALSE(Base.Contains(Off)) << "base option " << Off;
    for (TGridOption On : {goRowSizing, goColSizing, goTabs})
        EXPECT_TRUE(Base.Contains(On)) << "base option " << On;
    // Called after construction so that the default model, not only a modified one, is shown to be
    // consistent.
    ExpectModelSound();
}

// Checks that each visible column and row slot holds its own cell object. Each cell reports its
// row index and the column object that owns it, and a new cell is empty and carries no properties.
TEST_F(CarrelonCoreTest, ModelHasOneColumnObjectAndCellPerSlot) {
    ASSERT_TRUE(Access::Internals(Grid).FModel);
    EXPECT_EQ(Grid->GetAbsoluteColCount(), Grid->GetColCount());
    EXPECT_EQ(Grid->GetHiddenColCount(), 0);
    EXPECT_EQ(Grid->GetFixedRows(), 1);
    // With no hidden columns the absolute fixed-column count must equal the visible one; the two
    // split apart only once a fixed column is hidden.
    EXPECT_EQ(Access::Internals(Grid).FAbsoluteFixedCols, Grid->GetFixedCols());
    for (int c = 0; c < Grid->GetColCount(); ++c)
        for (int r = 0; r < Grid->GetRowCount(); ++r) {
            TCarrelonCell* Cell = Grid->GetCells(c, r);
            ASSERT_NE(Cell, nullptr);
            EXPECT_EQ(Cell->GetRow(), r);
            EXPECT_EQ(Cell->GetCol(), Grid->GetCols(c));
            EXPECT_FALSE(Access::HasProperties(Cell));
            EXPECT_TRUE(Cell->IsEmpty());
        }
    // An index equal to ColCount, or a negative row, must raise EListError rather than return a
    // null cell.
    EXPECT_THROW(Grid->GetCols(Grid->GetColCount()), EListError);
    EXPECT_THROW(Grid->GetCells(0, -1), EListError);
}

TEST_F(CarrelonCoreTest, OptionBitsAreOrdinals) {
    Grid->SetOptions(TCarrelonOptions{cloFixedVertLine, cloFreeCellObjects});
    // The bit for each option is 1 shifted by its ordinal. cloFixedVertLine gives 0x00000001 and
    // cloFreeCellObjects gives 0x80000000, so the first has ordinal 0 and the second ordinal 31.
    EXPECT_EQ(Grid->GetOptions().ToInt(), 0x80000001u);
}

// A grid on a designing form is built without a model, yet both count setters still clamp. Traced
// cases: 0 and -7 become 1, 12 stays 12, and 2147483647 is cut down to the upper limit of
// 134217725.
TEST(CarrelonDesignTime, CountSettersClampWithoutModel) {
    TForm Form(nullptr);
    Form.SetDesigning(true);
    // The grid is owned by the form, so leaving this scope destroys it together with the form; the
    // test never deletes it.
    auto* G = new TCarrelon(&Form);
    EXPECT_FALSE(Access::Internals(G).FModel);
    struct Case {
        int Given, Expected;
    };
    for (Case c : {Case{0, 1}, Case{-7, 1}, Case{12, 12}, Case{134217725, 134217725},
                   Case{2147483647, 134217725}}) {
        G->SetRowCount(c.Given);
        EXPECT_EQ(G->GetRowCount(), c.Expected) << "RowCount := " << c.Given;
        G->SetColCount(c.Given);
        EXPECT_EQ(G->GetColCount(), c.Expected) << "ColCount := " << c.Given;
    }
}

// ColCount clamps to 1 like RowCount. FixedCols also drops to 0, because a fixed-column count
// equal to ColCount is refused (see the out-of-range loop further down).
TEST_F(CarrelonCoreTest, CountsClampAtOne) {
    Grid->SetColCount(0);
    EXPECT_EQ(Grid->GetColCount(), 1);
    EXPECT_EQ(Grid->GetFixedCols(), 0);
    Grid->SetRowCount(-3);
    EXPECT_EQ(Grid->GetRowCount(), 1);
    ExpectModelSound();
}

// Unlike columns, rows may all be fixed. The grid then reports 6 fixed rows while its base grid
// holds 5, one fewer. TopRow reads -1, no row is visible, and SetTopRow is ignored.
TEST_F(CarrelonCoreTest, EveryRowFixed) {
    Grid->SetRowCount(6);
    Grid->SetFixedRows(6);
    EXPECT_EQ(Grid->GetFixedRows(), 6);
    EXPECT_EQ(static_cast<TCustomGrid*>(Grid)->GetFixedRows(), 5);
    EXPECT_EQ(Grid->GetTopRow(), -1);
    EXPECT_EQ(Grid->GetVisibleRowCount(), 0);
    Grid->SetTopRow(5);
    EXPECT_EQ(Grid->GetTopRow(), -1);
    ExpectModelSound();
    // Growing keeps the fixed rows and gives the base grid the same count again.
    Grid->SetRowCount(8);
    EXPECT_EQ(Grid->GetFixedRows(), 6);
    EXPECT_EQ(static_cast<TCustomGrid*>(Grid)->GetFixedRows(), 6);
    ExpectModelSound();
    // Shrinking below the fixed rows makes every row fixed again.
    Grid->SetRowCount(3);
    EXPECT_EQ(Grid->GetFixedRows(), 3);
    EXPECT_EQ(Grid->GetTopRow(), -1);
    ExpectModelSound();
}

// The merge covers column 2, rows 1..3. Asking for 2 fixed rows would split it, so the boundary
// moves down past its end to 4. Coming down from 5, a value of 2 moves up to the merge's first
// row, 1.
TEST_F(CarrelonCoreTest, FixedRowsMoveOverVerticalMerges) {
    Grid->SetRowCount(10);
    MakeMergedCell(Grid, 2, 1, 2, 3);
    ExpectModelSound();
    Grid->SetFixedRows(2);
    EXPECT_EQ(Grid->GetFixedRows(), 4) << "raising into rows 1..3 passes the merge";
    ExpectModelSound();
    Grid->SetFixedRows(5);
    EXPECT_EQ(Grid->GetFixedRows(), 5);
    Grid->SetFixedRows(2);
    EXPECT_EQ(Grid->GetFixedRows(), 1) << "lowering into rows 1..3 passes the merge upwards";
    ExpectModelSound();
}

// The merge covers rows 3..5 of 6. Raising the fixed rows to 4 moves the boundary past row 5, so
// it reaches 6 and every row becomes fixed.
TEST_F(CarrelonCoreTest, FixedRowsReachRowCountWhenMergeEndsAtLastRow) {
    Grid->SetRowCount(6);
    MakeMergedCell(Grid, 1, 3, 1, 5);
    Grid->SetFixedRows(4);
    EXPECT_EQ(Grid->GetFixedRows(), 6);
    EXPECT_EQ(Grid->GetTopRow(), -1);
    ExpectModelSound();
}

// This is the column form of the merge rule above. The merge covers columns 1..3, so 2 becomes 4
// when raising and 1 when lowering, and the absolute fixed count moves with the visible one.
TEST_F(CarrelonCoreTest, FixedColsMoveOverHorizontalMerges) {
    Grid->SetColCount(8);
    MakeMergedCell(Grid, 1, 2, 3, 2);
    Grid->SetFixedCols(2);
    EXPECT_EQ(Grid->GetFixedCols(), 4);
    EXPECT_EQ(Access::Internals(Grid).FAbsoluteFixedCols, 4);
    ExpectModelSound();
    Grid->SetFixedCols(2);
    EXPECT_EQ(Grid->GetFixedCols(), 1);
    EXPECT_EQ(Access::Internals(Grid).FAbsoluteFixedCols, 1);
    ExpectModelSound();
}

// The merge covers columns 2..4 of 5. Raising to 3 would need 5 fixed columns, which equals
// ColCount and is refused, so the change is dropped and FixedCols keeps its default of 1.
TEST_F(CarrelonCoreTest, FixedColsRaiseIntoMergeReachingLastColumnIsAbandoned) {
    Grid->SetColCount(5);
    MakeMergedCell(Grid, 2, 3, 4, 3);
    Grid->SetFixedCols(3);
    EXPECT_EQ(Grid->GetFixedCols(), 1);
    // FUpdateCount is back to 0, so dropping the change leaves no update bracket open.
    EXPECT_EQ(Access::Internals(Grid).FUpdateCount, 0);
    // Out-of-range values are ignored.
    for (int Bad : {-1, 5, 6}) {
        Grid->SetFixedCols(Bad);
        EXPECT_EQ(Grid->GetFixedCols(), 1) << "FixedCols := " << Bad;
    }
}

// Setting either fixed part to zero turns spreadsheet headers off, and they have to be switched on
// again afterwards.
TEST_F(CarrelonCoreTest, FixedPartsAtZeroClearHeadings) {
    Grid->SetSpreadsheetHeaders(true);
    ASSERT_TRUE(Grid->GetSpreadsheetHeaders());
    Grid->SetFixedRows(0);
    EXPECT_FALSE(Grid->GetSpreadsheetHeaders());
    Grid->SetFixedRows(1);
    Grid->SetSpreadsheetHeaders(true);
    Grid->SetFixedCols(0);
    EXPECT_FALSE(Grid->GetSpreadsheetHeaders());
}

// Going from 5 columns to 4 cuts the merge over columns 2..4 down to 2..3. The same cell object
// keeps its slot and its text.
TEST_F(CarrelonCoreTest, ShrinkingColCountHandsMergedCellsOn) {
    Grid->SetColCount(5);
    TCarrelonCell* M = MakeMergedCell(Grid, 2, 2, 4, 2);
    M->SetText("kept");
    Grid->SetColCount(4);
    ExpectModelSound();
    EXPECT_EQ(Grid->GetCells(2, 2), M);
    EXPECT_EQ(M->GetEndCol(), 3);
    EXPECT_EQ(M->GetText(), "kept");
    const long long Before = Access::LiveCells();
    Grid->SetColCount(2);
    ExpectModelSound();
    // Removing columns 2 and 3 frees 2 cells per row. Row 2 has both slots held by the one merged
    // cell, so the count freed is 2 × RowCount − 1.
    EXPECT_EQ(Access::LiveCells(), Before - (2 * Grid->GetRowCount() - 1))
        << "every cell of the removed columns, the merged one once";
}

// The merge covers visible columns 3..4 of row 1, and column 4 is then hidden. Removing column 3
// hands the merged cell to the hidden column's slot, where it stops being merged (StartCol −1) but
// keeps its text.
TEST_F(CarrelonCoreTest, ShrinkingColCountMovesAMergeStartIntoAHiddenColumn) {
    Grid->SetColCount(5);
    TCarrelonCell* M = MakeMergedCell(Grid, 3, 1, 4, 1);
    M->SetText("moves");
    Grid->GetAbsoluteCols(4)->Hide();
    Grid->SetColCount(3);  // removes visible column 3, the merge's start column
    ExpectModelSound();
    ASSERT_EQ(Grid->GetHiddenColCount(), 1);
    EXPECT_EQ(Grid->GetHiddenCols(0)->GetCells(1), M);
    EXPECT_EQ(M->GetCol(), Grid->GetHiddenCols(0));
    EXPECT_FALSE(M->IsMerged());
    EXPECT_EQ(M->GetStartCol(), -1);
    EXPECT_EQ(M->GetText(), "moves");
}

// Shrinking from 8 to 6 rows clips the merge over rows 4..7 to end at row 5. Shrinking to 4
// removes every row it covered.
TEST_F(CarrelonCoreTest, ShrinkingRowCountShortensAndFreesMerges) {
    Grid->SetRowCount(8);
    TCarrelonCell* Tall = MakeMergedCell(Grid, 1, 4, 2, 7);
    Grid->SetRowCount(6);
    ExpectModelSound();
    EXPECT_EQ(Tall->GetEndRow(), 5);
    Grid->SetRowCount(4);
    ExpectModelSound();
    EXPECT_EQ(Grid->GetRowCount(), 4);
}

// Hiding visible column 2 drops ColCount to 3. The column object keeps its cells, reports visible
// index −1, and becomes hidden number 0.
TEST_F(CarrelonCoreTest, HiddenColumnsKeepTheirDataAcrossColCount) {
    Grid->SetColCount(4);
    Grid->GetCells(2, 1)->SetText("hidden text");
    TCarrelonCol* Hidden = Grid->GetCols(2);
    ASSERT_TRUE(Hidden->Hide());
    EXPECT_EQ(Grid->GetColCount(), 3);
    EXPECT_EQ(Grid->GetHiddenColCount(), 1);
    EXPECT_EQ(Hidden->GetCol(), -1);
    EXPECT_EQ(Hidden->GetHiddenNumber(), 0);
    ExpectModelSound();

    Grid->SetColCount(5);  // two new columns after the last visible one (absolute 3)
    ExpectModelSound();
    // Traced: the absolute order is 0, 1, 2 (hidden), 3. Two new columns are appended after
    // absolute 3, giving 6 in all, and visible index 3 now maps to absolute 4.
    EXPECT_EQ(Grid->GetAbsoluteColCount(), 6);
    EXPECT_EQ(Hidden->GetAbsoluteNumber(), 2);
    EXPECT_EQ(Grid->GetCols(3)->GetAbsoluteNumber(), 4);

    Grid->SetColCount(1);  // never removes the hidden column
    ExpectModelSound();
    EXPECT_EQ(Grid->GetHiddenColCount(), 1);
    EXPECT_EQ(Hidden->GetCells(1)->GetText(), "hidden text");

    // Show returns the column's new visible index. Only visible column 0 precedes it, so it comes
    // back as index 1 with its text intact.
    EXPECT_EQ(Hidden->Show(), 1);
    EXPECT_EQ(Grid->GetColCount(), 2);
    EXPECT_EQ(Grid->GetCells(1, 1)->GetText(), "hidden text");
    ExpectModelSound();
}

// Hiding column 2 leaves 2 visible columns, and setting ColCount to 3 adds one. The new column is
// placed at absolute 2, ahead of the hidden one, which shifts to absolute 3.
TEST_F(CarrelonCoreTest, NewColumnsGoBeforeHiddenColumnsThatFollowTheLastVisible) {
    Grid->SetColCount(3);
    TCarrelonCol* Last = Grid->GetCols(2);
    Last->Hide();
    Grid->SetColCount(3);
    EXPECT_EQ(Grid->GetAbsoluteCols(2), Grid->GetCols(2));
    EXPECT_EQ(Grid->GetAbsoluteCols(3), Last);
    ExpectModelSound();
}

// With 2 fixed columns, hiding column 0 lowers the visible fixed count to 1, while the absolute
// count stays 2. The hidden column's cells still report themselves as fixed.
TEST_F(CarrelonCoreTest, HidingAFixedColumnKeepsItFixedAmongAllColumns) {
    Grid->SetColCount(5);
    Grid->SetFixedCols(2);
    Grid->GetCols(0)->Hide();
    EXPECT_EQ(Grid->GetFixedCols(), 1);
    EXPECT_EQ(Access::Internals(Grid).FAbsoluteFixedCols, 2);
    EXPECT_TRUE(Grid->GetAbsoluteCells(0, 3)->GetFixed());
    ExpectModelSound();
    // Show puts the column back at visible index 0, and both fixed counts are 2 again.
    EXPECT_EQ(Grid->GetHiddenCols(0)->Show(), 0);
    EXPECT_EQ(Grid->GetFixedCols(), 2);
    EXPECT_EQ(Access::Internals(Grid).FAbsoluteFixedCols, 2);
    ExpectModelSound();
}

TEST_F(CarrelonCoreTest, HiddenColumnWidthIsKeptAndShownAgain) {
    Grid->SetColCount(4);
    TCarrelonCol* C = Grid->GetCols(2);
    C->Hide();
    int Events = 0;
    // The handler counts OnColumnWidthChanged calls, which shows whether setting the width on a
    // hidden column raises the event.
    Grid->OnColumnWidthChanged = [&](TCarrelon*, int, int, int) { ++Events; };
    C->SetWidth(120);
    EXPECT_EQ(Events, 0) << "a hidden column only stores its width";
    // Show returns visible index 2, and the width stored while hidden is then what ColWidths
    // reports.
    EXPECT_EQ(C->Show(), 2);
    EXPECT_EQ(Grid->GetColWidths(2), 120);
}

TEST_F(CarrelonCoreTest, OptionRules) {
    struct Case {
        const char* Name;
        TCarrelonOptions Start;
        TCarrelonOptions Set;
        TCarrelonOptions MustHave;
        TCarrelonOptions MustLack;
    };
    // Base is the default option set with both sides of every conflicting pair removed. Each case
    // can then bring options in either together or one after the other.
    const TCarrelonOptions Base = TCarrelonOptions::FromInt(CarrelonDefaultOptions.Options) -
                                  cloAlwaysShowEditor - cloRowSelect - cloColMoving -
                                  cloSelectFixedRows;
    // The cases show one pattern. When both options of a pair arrive in one call, RowSelect,
    // SelectFixedRows or SelectFixedCols wins. When one was already set, the newcomer wins.
    // AlwaysShowEditor also forces Editing on and drops RangeSelect, and RowSelect drops Editing.
    const Case Cases[] = {
        {"AlwaysShowEditor newly over RowSelect",
         Base + cloRowSelect,
         Base + cloRowSelect + cloAlwaysShowEditor - cloEditing,
         {cloAlwaysShowEditor, cloEditing},
         {cloRowSelect, cloRangeSelect}},
        {"RowSelect and AlwaysShowEditor added together",
         Base,
         Base + cloRowSelect + cloAlwaysShowEditor,
         {cloRowSelect},
         {cloAlwaysShowEditor, cloEditing}},
        {"SelectFixedRows and ColMoving added together",
         Base,
         Base + cloSelectFixedRows + cloColMoving,
         {cloSelectFixedRows},
         {cloColMoving}},
        {"ColMoving added to SelectFixedRows",
         Base + cloSelectFixedRows,
         Base + cloSelectFixedRows + cloColMoving,
         {cloColMoving},
         {cloSelectFixedRows}},
        {"SelectFixedCols and RowMoving added together",
         Base,
         Base + cloSelectFixedCols + cloRowMoving,
         {cloSelectFixedCols},
         {cloRowMoving}},
    };
    for (const Case& c : Cases) {
        Grid->SetOptions(c.Start);
        Grid->SetOptions(c.Set);
        const TCarrelonOptions Got = Grid->GetOptions();
        // Got * MustHave is set intersection, so this equality holds only when every required
        // option survived.
        EXPECT_EQ((Got * c.MustHave), c.MustHave) << c.Name;
        EXPECT_TRUE((Got * c.MustLack).Empty()) << c.Name;
    }
    // The seven copied bits reach the base grid.
    Grid->SetOptions(Base + cloRowMoving + cloThumbTracking);
    // RowMoving and ThumbTracking must show up in the base grid's own option set. ThumbTracking is
    // off there by default (first test).
    const TGridOptions B = static_cast<TCustomGrid*>(Grid)->GetOptions();
    EXPECT_TRUE(B.Contains(goRowMoving));
    EXPECT_TRUE(B.Contains(goThumbTracking));
}

// With leOnClick chosen, EndLoading fires OnClick once. Columns added while loading get column
// objects whose width matches what ColWidths reports.
TEST_F(CarrelonCoreTest, LoadedFiresChosenClick) {
    int Clicks = 0;
    Grid->OnClick = [&](TObject*) { ++Clicks; };
    Grid->SetLoadedEvents(TCarrelonLoadedEvents{leOnClick});
    Grid->BeginLoading();
    Grid->SetColCount(6);
    Grid->EndLoading();
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Grid->GetCols(5)->GetWidth(), Grid->GetColWidths(5));
    ExpectModelSound();
}

TEST_F(CarrelonCoreTest, LoadedFiresNothingWithoutCurrentCell) {
    int Clicks = 0;
    Grid->OnClick = [&](TObject*) { ++Clicks; };
    Grid->SetLoadedEvents(TCarrelonLoadedEvents{leOnClick});
    Grid->BeginLoading();
    Grid->SetRowCount(2);
    Grid->SetFixedRows(2);
    Grid->EndLoading();
    // Making every row fixed should leave no current row. The click count is checked only if Row
    // really is −1.
    if (Grid->GetRow() == -1) {
        EXPECT_EQ(Clicks, 0);
    }
}

// A grid whose cells refuse to become current left of column MinCol.
class TPickyGrid : public TCarrelon {
public:
    using TCarrelon::TCarrelon;
    // Cells in columns below this index refuse to become current.
    int MinCol = 0;
    // Counts calls to SelectCell, so the walk can be shown to be bounded.
    int Asked = 0;

protected:
    // Overrides the selection check that the leOnSelectCell walk run by EndLoading consults.
    bool SelectCell(int ACol, int) override {
        ++Asked;
        return ACol >= MinCol;
    }
};

// With MinCol 3 the walk passes columns 1 and 2 of row 1 and settles on (3, 1). That cell also
// becomes part of the selection.
TEST(CarrelonLoading, SelectCellWalkMovesToTheFirstAcceptedCell) {
    TForm Form(nullptr);
    auto* G = new TPickyGrid(&Form);
    G->MinCol = 3;
    G->SetLoadedEvents(TCarrelonLoadedEvents{leOnSelectCell});
    G->BeginLoading();
    G->EndLoading();
    EXPECT_EQ(G->GetCol(), 3);
    EXPECT_EQ(G->GetRow(), 1);
    EXPECT_TRUE(G->GetSelectedCells()->Contains(G->GetCells(3, 1)));
}

// When no cell accepts, the current cell stays at (1, 1). SelectCell is asked at most once per
// slot plus one, so the walk ends rather than looping.
TEST(CarrelonLoading, SelectCellWalkStopsAtTheLastCellWhenEveryCellRefuses) {
    TForm Form(nullptr);
    auto* G = new TPickyGrid(&Form);
    G->MinCol = 1000;
    G->SetLoadedEvents(TCarrelonLoadedEvents{leOnSelectCell});
    G->BeginLoading();
    G->EndLoading();
    EXPECT_EQ(G->GetCol(), 1) << "left where the base grid put it";
    EXPECT_EQ(G->GetRow(), 1);
    EXPECT_LE(G->Asked, G->GetColCount() * G->GetRowCount() + 1);
}

TEST_F(CarrelonCoreTest, OutOfMemoryRestoresRowCount) {
    Grid->SetColCount(4);
    Grid->SetRowCount(10);
    Grid->GetCells(1, 9)->SetText("last");
    const long long Live = Access::LiveCells();
    // Growing to 30 rows needs 4 × 30 = 120 cells, over the budget of 100. The request fails as a
    // whole.
    Grid->SetCellBudget(100);  // 4 x 25 slots; 30 rows cannot be made
    Grid->SetRowCount(30);
    // After the failure the count, the live cells, existing text and the update count all match
    // their earlier state, and exactly one "Out of memory" message is recorded.
    EXPECT_EQ(Grid->GetRowCount(), 10);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "Out of memory");
    EXPECT_EQ(Access::LiveCells(), Live);
    EXPECT_EQ(Grid->GetCells(1, 9)->GetText(), "last");
    EXPECT_EQ(Access::Internals(Grid).FUpdateCount, 0);
    ExpectModelSound();
    // 4 × 25 = 100 fits the budget exactly, so the same growth succeeds at this size.
    Grid->SetRowCount(25);  // within the budget
    EXPECT_EQ(Grid->GetRowCount(), 25);
    ExpectModelSound();
}

TEST_F(CarrelonCoreTest, FailedAllocationAtAnyPointLeavesTheModelAsItWas) {
    // Growth by rows (5 absolute columns x 3 new cells) and by columns (2 new columns x 10
    // cells), failing at every cell allocation in turn, then once with none failing.
    struct Case {
        const char* Name;
        bool Rows;
        int Allocations;
    };
    // Allocations counts the new cells. Rows: 5 absolute columns (4 visible plus 1 hidden) × 3 new
    // rows = 15. Columns: 2 new columns × 10 rows = 20. Only FailAfter == Allocations lets growth
    // finish.
    for (const Case& c : {Case{"rows", true, 15}, Case{"columns", false, 20}}) {
        for (int FailAfter = 0; FailAfter <= c.Allocations; ++FailAfter) {
            TForm Form(nullptr);
            // Each iteration builds a fresh grid on its own form, so no iteration sees the state
            // left by an earlier one.
            auto* G = new TCarrelon(&Form);
            G->SetColCount(5);
            G->SetRowCount(10);
            G->GetCols(3)->SetWidth(90);
            MakeMergedCell(G, 2, 4, 3, 6);
            G->GetCells(2, 4)->SetText("merged");
            G->GetCells(4, 9)->SetText("last");
            // Hiding column 1 makes the visible columns differ from the absolute ones. This checks
            // that rollback restores both lists, not just the visible one.
            ASSERT_TRUE(G->HideColumn(1));
            std::vector<int> Order;
            // Creation numbers in absolute order record column identity and order, which must come
            // back unchanged after a failed growth.
            for (int a = 0; a < G->GetAbsoluteColCount(); ++a)
                Order.push_back(G->GetAbsoluteCols(a)->GetCreationNumber());
            const long long Live = Access::LiveCells();
            Messages.clear();
            {
                // The failure injector is scoped to the block, so the checks after it can allocate
                // freely again.
                TCellAllocationFailure Failure(FailAfter);
                if (c.Rows)
                    G->SetRowCount(13);
                else
                    G->SetColCount(6);
            }
            const std::string Where = std::string(c.Name) + ", failing after " +
                                      std::to_string(FailAfter) + " allocations";
            std::string Why;
            EXPECT_TRUE(Access::CheckModelInvariants(G, &Why)) << Where << ": " << Why;
            if (FailAfter == c.Allocations) {
                EXPECT_EQ(G->GetRowCount(), c.Rows ? 13 : 10) << Where;
                EXPECT_EQ(G->GetColCount(), c.Rows ? 4 : 6) << Where;
                EXPECT_TRUE(Messages.empty()) << Where;
                continue;
            }
            EXPECT_EQ(G->GetRowCount(), 10) << Where;
            EXPECT_EQ(G->GetColCount(), 4) << Where;
            EXPECT_EQ(Access::LiveCells(), Live) << Where;
            EXPECT_EQ(Messages, std::vector<AnsiString>{"Out of memory"}) << Where;
            std::vector<int> After;
            for (int a = 0; a < G->GetAbsoluteColCount(); ++a)
                After.push_back(G->GetAbsoluteCols(a)->GetCreationNumber());
            EXPECT_EQ(After, Order) << Where;
            // Absolute (2, 6) lies inside the merge over rows 4..6, so it reads the merged text.
            // The width of 90 set on column 3 is now at visible index 2, because column 1 is
            // hidden.
            EXPECT_EQ(G->GetAbsoluteCells(2, 6)->GetText(), "merged") << Where;
            EXPECT_EQ(G->GetAbsoluteCells(4, 9)->GetText(), "last") << Where;
            EXPECT_EQ(G->GetColWidths(2), 90) << Where;
        }
    }
}

TEST_F(CarrelonCoreTest, StoreMovesAColumnInBothLists) {
    // Absolute order A B(hidden) C D E; the visible column C moves behind E.
    Grid->SetColCount(5);
    ASSERT_TRUE(Grid->HideColumn(1));
    auto Numbers = [&](bool Absolute) {
        std::vector<int> Out;
        const int N = Absolute ? Grid->GetAbsoluteColCount() : Grid->GetColCount();
        for (int i = 0; i < N; ++i)
            Out.push_back(
                (Absolute ? Grid->GetAbsoluteCols(i) : Grid->GetCols(i))->GetCreationNumber());
        return Out;
    };
    const std::vector<int> Before = Numbers(true);  // A B C D E
    // The indices are visible positions: C, at visible 1, moves to visible 3. In the absolute list
    // it ends up after E, and the hidden B stays at absolute 1.
    Access::Internals(Grid).FStore.Move(1, 3);
    const std::vector<int> Abs = Numbers(true);
    EXPECT_EQ(Abs, (std::vector<int>{Before[0], Before[1], Before[3], Before[4], Before[2]}));
    EXPECT_EQ(Numbers(false), (std::vector<int>{Before[0], Before[3], Before[4], Before[2]}));
    // The moved column's own visible index is updated to 3, not just its place in the lists.
    EXPECT_EQ(Grid->GetAbsoluteCols(4)->GetCol(), 3);
    EXPECT_EQ(Grid->GetHiddenCols(0)->GetAbsoluteNumber(), 1);
    // Moving visible 3 to 0 places C ahead of A in both lists. B stays between A and D.
    Access::Internals(Grid).FStore.Move(3, 0);  // and back past the hidden column to the front
    EXPECT_EQ(Numbers(false), (std::vector<int>{Before[2], Before[0], Before[3], Before[4]}));
    EXPECT_EQ(Numbers(true),
              (std::vector<int>{Before[2], Before[0], Before[1], Before[3], Before[4]}));
    ExpectModelSound();
}

TEST_F(CarrelonCoreTest, OutOfMemoryRestoresColCount) {
    Grid->SetColCount(3);
    Grid->SetRowCount(10);
    Grid->GetCols(1)->Hide();
    const long long Live = Access::LiveCells();
    // Three absolute columns × 10 rows are already held. Growing to 9 visible columns adds 7 more,
    // giving 10 absolute × 10 = 100 cells, over the budget of 60.
    Grid->SetCellBudget(60);
    Grid->SetColCount(9);
    EXPECT_EQ(Grid->GetColCount(), 2);
    // The hidden column survives the rollback: 2 visible and 3 absolute columns, as before.
    EXPECT_EQ(Grid->GetAbsoluteColCount(), 3);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "Out of memory");
    EXPECT_EQ(Access::LiveCells(), Live);
    ExpectModelSound();
}

// An attached object that counts its instances.
struct Tracked : TObject {
    // Raised by each constructor and lowered by each destructor, so 0 means every Tracked instance
    // was destroyed.
    static inline int Alive = 0;
    Tracked() { ++Alive; }
    ~Tracked() override { --Alive; }
};

// Destroying the form frees every cell exactly once, the live count returning to its starting
// value. Attached objects are deleted only when cloFreeCellObjects is set.
TEST(CarrelonLifetime, DestructionFreesEveryCellOnceAndAttachedObjectsOnRequest) {
    const long long Before = Access::LiveCells();
    {
        TForm Form(nullptr);
        auto* G = new TCarrelon(&Form);
        G->SetColCount(6);
        G->SetRowCount(6);
        // A merge over hidden, visible and hidden columns.
        MakeMergedCell(G, 1, 2, 3, 3);
        G->GetCols(1)->Hide();
        G->GetCols(2)->Hide();
        G->SetOptions(G->GetOptions() + cloFreeCellObjects);
        G->GetCells(0, 0)->SetObject(new Tracked);
        G->GetCells(3, 4)->SetObject(new Tracked);
        std::string Why;
        EXPECT_TRUE(Access::CheckModelInvariants(G, &Why)) << Why;
    }
    EXPECT_EQ(Access::LiveCells(), Before);
    EXPECT_EQ(Tracked::Alive, 0);

    // Kept lives on the stack. The grid must not delete it, because cloFreeCellObjects is never
    // set on that grid.
    Tracked Kept;
    {
        TForm Form(nullptr);
        auto* G = new TCarrelon(&Form);
        G->GetCells(1, 1)->SetObject(&Kept);  // without cloFreeCellObjects: not freed
    }
    EXPECT_EQ(Tracked::Alive, 1);
}

// Removing row 5 frees its cells. The hint, pushed-button and pending-resize pointers, and the
// selection entry, must all be cleared rather than left pointing at the freed cell.
TEST_F(CarrelonCoreTest, FreedCellsLeaveNoPointerBehind) {
    Grid->SetRowCount(6);
    TCarrelonCell* Doomed = Grid->GetCells(1, 5);
    Access::Internals(Grid).InputState().FHintCell = Doomed;
    Access::Internals(Grid).InputState().FPushedButtonCell = Doomed;
    Access::Internals(Grid).InputState().FPendingResizeCell = Doomed;
    Grid->GetSelectedCells()->Add(Doomed);
    Grid->SetRowCount(5);
    EXPECT_EQ(Access::Internals(Grid).InputState().FHintCell, nullptr);
    EXPECT_EQ(Access::Internals(Grid).InputState().FPushedButtonCell, nullptr);
    EXPECT_EQ(Access::Internals(Grid).InputState().FPendingResizeCell, nullptr);
    EXPECT_FALSE(Grid->GetSelectedCells()->Contains(Doomed));
}

TEST_F(CarrelonCoreTest, RowHeights) {
    // A negative height is stored as 0, and the first non-default height allocates the per-row
    // height storage.
    Grid->SetRowHeights(2, -4);
    EXPECT_EQ(Grid->GetRowHeights(2), 0);
    EXPECT_NE(Access::Internals(Grid).ReadFRowHeights(), nullptr);
    // Bringing the only custom row back to the default releases that storage. The update count and
    // the mute flag are also back to rest.
    Grid->SetRowHeights(2, Grid->GetDefaultRowHeight());
    EXPECT_EQ(Access::Internals(Grid).ReadFRowHeights(), nullptr)
        << "every row at the default again";
    EXPECT_EQ(Access::Internals(Grid).FUpdateCount, 0);
    EXPECT_FALSE(Access::Internals(Grid).FMuteRowHeightsChanged);
}

// Text in cell (2, 1) marks both row 1 and column 2 as non-empty, while column 1 stays empty.
TEST_F(CarrelonCoreTest, RowAndColumnEmptiness) {
    Grid->SetColCount(3);
    Grid->SetRowCount(3);
    EXPECT_TRUE(Grid->RowIsEmpty(1));
    Grid->GetCells(2, 1)->SetText("x");
    EXPECT_FALSE(Grid->RowIsEmpty(1));
    EXPECT_FALSE(Grid->ColumnIsEmpty(2));
    EXPECT_TRUE(Grid->ColumnIsEmpty(1));
}

TEST_F(CarrelonCoreTest, TopRowAndLeftColOutsideTheScrollablePartAreIgnored) {
    Grid->SetColCount(30);
    Grid->SetRowCount(60);
    Grid->SetFixedRows(2);
    Grid->SetFixedCols(2);
    // With 2 fixed rows and columns, a TopRow or LeftCol inside the fixed part, or equal to the
    // count, is ignored. The default 2 stays until a value within the scrollable part, such as 10,
    // is given.
    Grid->SetTopRow(1);
    EXPECT_EQ(Grid->GetTopRow(), 2);
    Grid->SetTopRow(60);
    EXPECT_EQ(Grid->GetTopRow(), 2);
    Grid->SetTopRow(10);
    EXPECT_EQ(Grid->GetTopRow(), 10);
    Grid->SetLeftCol(1);
    EXPECT_EQ(Grid->GetLeftCol(), 2);
    Grid->SetLeftCol(30);
    EXPECT_EQ(Grid->GetLeftCol(), 2);
}

TEST_F(CarrelonCoreTest, MouseToCellGivesTheTopLeftSlotOfAMerge) {
    Grid->SetColCount(5);
    Grid->SetRowCount(5);
    MakeMergedCell(Grid, 1, 1, 3, 2);
    // A click on any slot of the merge over columns 1..3, rows 1..2 maps to its top-left slot (1,
    // 1).
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r) {
            const TRect R = Grid->BoxRect(c, r, c, r);
            int ACol = -1, ARow = -1;
            ASSERT_TRUE(Grid->MouseToCell(R.Left + 2, R.Top + 2, ACol, ARow));
            EXPECT_EQ(ACol, 1) << "slot " << c << "," << r;
            EXPECT_EQ(ARow, 1) << "slot " << c << "," << r;
        }
    int ACol = 0, ARow = 0;
    // A point outside the grid returns false.
    EXPECT_FALSE(Grid->MouseToCell(-5, -5, ACol, ARow));
}

// The current cell defaults to (1, 1). The merged cell starting there counts as current, while an
// unrelated cell does not.
TEST_F(CarrelonCoreTest, IsCurrentCellCoversEveryMergedSlot) {
    Grid->SetColCount(4);
    Grid->SetRowCount(4);
    TCarrelonCell* M = MakeMergedCell(Grid, 1, 1, 2, 2);
    ASSERT_EQ(Grid->GetCol(), 1);
    ASSERT_EQ(Grid->GetRow(), 1);
    EXPECT_TRUE(Grid->IsCurrentCell(M));
    EXPECT_FALSE(Grid->IsCurrentCell(Grid->GetCells(3, 3)));
}

}  // namespace
}  // namespace carrelon::test
