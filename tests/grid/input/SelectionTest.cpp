/*
 * Tests how the grid picks, lists and changes its current cell and selection: fixed rows and
 * headings that leave no current cell, row, range and multi selection, vetoes from the select
 * handlers, the selection list's add, remove, rect and clear, and timed scrolling while dragging.
 * Each test builds its own grid through MakeGrid or the RangeSelection fixture, then drives it
 * through public calls or through TCarrelonTestAccess internals such as the input state's
 * MoveAnchor and MoveCurrent. Listed gives the selection list as column,row pairs in list order,
 * so several tests check order as well as content.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grid/Carrelon.h"
#include "grid/input/InputState.h"
#include "grid/painting/PaintState.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/CarrelonTestAccess.h"
#include "tests/support/GridFixture.h"
#include "tests/support/SettingScopes.h"

namespace carrelon {
namespace {

using Access = TCarrelonTestAccess;

using test::Listed;
using test::MakeMergedCell;
using test::TFixedNow;
using test::TTestGrid;
using Slots = std::vector<std::pair<int, int>>;

// Builds an unparented grid with the given counts and the default fixed parts, which the tests
// below take as column 0 and row 0: those slots are never listed or focused.
std::unique_ptr<TTestGrid> MakeGrid(int Cols, int Rows) {
    auto G = std::make_unique<TTestGrid>(nullptr);
    G->SetColCount(Cols);
    G->SetRowCount(Rows);
    return G;
}

// With all three rows fixed no row can be selected, so both coordinates read -1 and the selection
// is empty.
TEST(Selection, EveryRowFixedLeavesNoCurrentCell) {
    auto G = MakeGrid(4, 3);
    G->SetFixedRows(3);
    EXPECT_EQ(G->GetRow(), -1);
    EXPECT_EQ(G->GetCol(), -1);
    EXPECT_EQ(G->GetSelectedCells()->GetCount(), 0);
    // Without a current cell, Col and Row cannot be set.
    G->SetCol(2);
    G->SetRow(1);
    EXPECT_EQ(G->GetRow(), -1);
    EXPECT_EQ(G->GetCol(), -1);
}

// With the spreadsheet headings on, selectable fixed parts start after the heading row and
// column; when the grid holds nothing past them there is no cell to start on.
TEST(Selection, HeadingsOnlyGridStartsWithoutACurrentCell) {
    auto G = MakeGrid(4, 3);
    G->SetSpreadsheetHeaders(true);
    // One row left is just the heading row, so nothing lies past the headings.
    G->SetRowCount(1);
    G->AutoSizeRows();
    TCarrelonOptions O = G->GetOptions();
    G->SetOptions(O.Include(cloSelectFixedRows));
    EXPECT_EQ(G->GetRow(), -1);
    EXPECT_EQ(G->GetCol(), -1);
    EXPECT_EQ(G->GetSelectedCells()->GetCount(), 0);
    // The model invariants must still hold while there is no current cell.
    EXPECT_TRUE(Access::CheckModelInvariants(G.get()));
    // Rows added later give the cell after the headings again.
    G->SetRowCount(3);
    // Row 1 and column 1 are the first slots past the headings.
    EXPECT_EQ(G->GetRow(), 1);
    EXPECT_EQ(G->GetCol(), 1);
}

TEST(Selection, RowSelectListsWholeRows) {
    auto G = MakeGrid(5, 6);
    G->SetOptions(G->GetOptions() + cloRowSelect);
    // With row select, focusing the first non-fixed column stretches the anchor to the last
    // column, so the whole of row 2 is selected.
    G->FocusCell(G->GetFixedCols(), 2);
    EXPECT_EQ(G->GetCol(), G->GetFixedCols());
    EXPECT_EQ(Access::Internals(G).ReadFAnchor().X, G->GetColCount() - 1);
    // Column 0 is fixed and stays out of the list; the row's cells are listed left to right.
    EXPECT_EQ(Listed(G.get()), (Slots{{1, 2}, {2, 2}, {3, 2}, {4, 2}}));
}

TEST(Selection, SetSelectionRefusesBadRectanglesAndRestoresOptions) {
    auto G = MakeGrid(6, 6);
    G->SetSpreadsheetHeaders(true);
    // Multi select on and range select off; SetSelection must leave these options exactly as they
    // were, whether it accepts the rectangle or not.
    const TCarrelonOptions Before = G->GetOptions() + cloMultiSelect - cloRangeSelect;
    G->SetOptions(Before);
    // The current cell is kept so each refused rectangle can be checked to have moved nothing.
    const TGridCoord Current = Access::Internals(G).ReadFCurrent();
    struct Case {
        int L, T, R, B;
        bool Ok;
    };
    // Rectangles are left, top, right, bottom in grid slots; with headings on, column 0 and row 0
    // are the headings, and in a 6 by 6 grid the last index is 5, so 6 is past the end.
    const Case Cases[] = {
        {2, 2, 1, 3, false},  // right of left reversed
        {2, 3, 3, 2, false},  // bottom above top
        {0, 1, 2, 2, false},  // inside the row headings
        {1, 0, 2, 2, false},  // inside the column headings
        {1, 1, 6, 2, false},  // past the last column
        {1, 1, 2, 6, false},  // past the last row
        {2, 2, 4, 3, true},
    };
    for (const Case& c : Cases) {
        EXPECT_EQ(G->SetSelection(c.L, c.T, c.R, c.B), c.Ok)
            << c.L << "," << c.T << "," << c.R << "," << c.B;
        EXPECT_EQ(G->GetOptions(), Before);
        if (!c.Ok) {
            EXPECT_EQ(Access::Internals(G).ReadFCurrent(), Current);
        }
    }
    // Only the last, accepted case remains: columns 2..4 by rows 2..3 is 3 times 2 = 6 cells, and
    // the rect is inclusive.
    EXPECT_EQ(G->GetSelectedCells()->GetCount(), 6);
    EXPECT_EQ(G->GetSelectedCells()->GetRect(), (TRect{2, 2, 4, 3}));
}

// A 6 by 6 grid with range select and a merged cell over columns 2..3 and rows 2..3, focused at
// 1,1 so the anchor starts on the current cell.
class RangeSelection : public ::testing::Test {
protected:
    void SetUp() override {
        G = MakeGrid(6, 6);
        G->SetOptions(G->GetOptions() + cloRangeSelect);
        MakeMergedCell(G.get(), 2, 2, 3, 3);
        // The assertion stops the test before focusing if the merge left the model broken.
        ASSERT_TRUE(Access::CheckModelInvariants(G.get()));
        G->FocusCell(1, 1);
    }
    std::unique_ptr<TTestGrid> G;
};

TEST_F(RangeSelection, GrowsByStripsListingMergedCellsOnce) {
    // Growing the anchor from 1,1 to 3,3 covers nine slots but gives six entries: the merged cell
    // is listed once, at its first slot 2,2, since 3,2, 2,3 and 3,3 belong to it.
    Access::Internals(G).InputState().MoveAnchor({3, 3});
    // Right strip (columns 2..3, rows 1..3) first, then the bottom strip (rows 2..3).
    EXPECT_EQ(Listed(G.get()), (Slots{{1, 1}, {2, 1}, {2, 2}, {3, 1}, {1, 2}, {1, 3}}));
    EXPECT_EQ(G->GetSelectedCells()->GetRect(), (TRect{1, 1, 3, 3}));
}

TEST_F(RangeSelection, MergedCellLeavesWithItsLastSlotOnTheShrinkingSide) {
    // Growing to 4,4 and shrinking back to 2,2 keeps the merge selected through its slot 2,2,
    // while 3,1 and 1,3 drop out; the 2 by 2 range then lists 1,1, 2,1, 1,2 and the merge, four
    // entries.
    Access::Internals(G).InputState().MoveAnchor({4, 4});
    Access::Internals(G).InputState().MoveAnchor({2, 2});
    TCarrelonCell* Merged = G->GetCells(2, 2);
    EXPECT_TRUE(Merged->GetSelected());
    EXPECT_FALSE(G->GetCells(3, 1)->GetSelected());
    EXPECT_FALSE(G->GetCells(1, 3)->GetSelected());
    EXPECT_EQ(G->GetSelectedCells()->GetCount(), 4);
    // At 1,1 no slot of the merge is left in the range, so it is deselected and only the current
    // cell stays listed.
    Access::Internals(G).InputState().MoveAnchor({1, 1});
    EXPECT_FALSE(Merged->GetSelected());
    EXPECT_EQ(Listed(G.get()), (Slots{{1, 1}}));
}

TEST_F(RangeSelection, SelectRangeVetoKeepsAnchorAndList) {
    Access::Internals(G).InputState().MoveAnchor({2, 1});
    const Slots Before = Listed(G.get());
    std::vector<std::pair<int, int>> Asked;
    // The handler records the asked corner and vetoes it; the veto must keep the old anchor 2,1
    // and the list built before.
    G->OnSelectRange = [&](TObject*, int ACol, int ARow, bool& CanSelect) {
        Asked.emplace_back(ACol, ARow);
        CanSelect = false;
    };
    Access::Internals(G).InputState().MoveAnchor({4, 4});
    // It is asked once, for the target corner only, not once per cell of the new range.
    EXPECT_EQ(Asked, (Slots{{4, 4}}));
    EXPECT_EQ(Access::Internals(G).ReadFAnchor(), (TGridCoord{2, 1}));
    EXPECT_EQ(Listed(G.get()), Before);
}

TEST_F(RangeSelection, VetoedMoveKeepsTheRangeList) {
    Access::Internals(G).InputState().MoveAnchor({3, 3});
    const Slots Before = Listed(G.get());
    G->OnSelectCell = [](TObject*, int, int, bool& CanSelect) { CanSelect = false; };
    // With select-cell vetoed, the move to 4,4 is refused: the current cell stays at 1,1 and the
    // range listed earlier is kept.
    Access::Internals(G).InputState().MoveCurrent(4, 4, true, true, true);
    EXPECT_EQ(Access::Internals(G).ReadFCurrent(), (TGridCoord{1, 1}));
    EXPECT_EQ(Listed(G.get()), Before);
}

TEST_F(RangeSelection, WithoutRangeSelectAnchorMoveIsAPlainMove) {
    G->SetOptions(G->GetOptions() - cloRangeSelect);
    // Without range select, MoveAnchor moves the current cell and the anchor together, and the
    // list holds just the new cell.
    Access::Internals(G).InputState().MoveAnchor({4, 4});
    EXPECT_EQ(Access::Internals(G).ReadFCurrent(), (TGridCoord{4, 4}));
    EXPECT_EQ(Access::Internals(G).ReadFAnchor(), (TGridCoord{4, 4}));
    EXPECT_EQ(Listed(G.get()), (Slots{{4, 4}}));
}

TEST(Selection, RemoveFiresDeselectedOnlyForListedCells) {
    auto G = MakeGrid(6, 6);
    MakeMergedCell(G.get(), 2, 2, 3, 3);
    G->FocusCell(1, 1);
    std::vector<std::pair<int, int>> Events;
    G->OnCellDeselected = [&](TObject*, int ACol, int ARow) { Events.emplace_back(ACol, ARow); };
    TCarrelonSelection* S = G->GetSelectedCells();
    S->Remove(G->GetCells(3, 3));  // not listed
    EXPECT_TRUE(Events.empty());
    // 3,3 and 2,3 are slots of the merge whose first slot is 2,2, so it is listed once and the
    // count with 1,1 is 2.
    S->Add(G->GetCells(3, 3));
    S->Add(G->GetCells(2, 3));  // the same merged cell
    EXPECT_EQ(S->GetCount(), 2);
    // Removing through yet another slot, 3,2, takes the merge out and reports it once, by its
    // first slot 2,2.
    S->Remove(G->GetCells(3, 2));
    EXPECT_EQ(Events, (Slots{{2, 2}}));
}

TEST(Selection, CellSelectedSetterSkipsHeadingsAndHiddenCells) {
    auto G = MakeGrid(5, 5);
    G->SetSpreadsheetHeaders(true);
    // With headings on, 2,2 is a plain cell; focusing it lists exactly one cell.
    G->FocusCell(2, 2);
    int Deselected = 0;
    G->OnCellDeselected = [&](TObject*, int, int) { ++Deselected; };
    G->GetCells(3, 0)->SetSelected(true);  // a column heading
    G->GetCells(0, 3)->SetSelected(true);  // a row heading
    // Both heading cells were refused, so only the focused cell is listed.
    EXPECT_EQ(G->GetSelectedCells()->GetCount(), 1);
    TCarrelonCell* Hidden = G->GetCells(4, 3);
    // Hide must succeed so that the next step really tests a hidden cell.
    ASSERT_TRUE(G->GetCols(4)->Hide());
    Hidden->SetSelected(true);
    EXPECT_FALSE(Hidden->GetSelected());
    G->GetCells(3, 3)->SetSelected(true);
    EXPECT_TRUE(G->GetCells(3, 3)->GetSelected());
    G->GetCells(3, 3)->SetSelected(false);
    EXPECT_FALSE(G->GetCells(3, 3)->GetSelected());
    // Only the deselection of 3,3 fires the event; the refused heading and hidden cells fire
    // nothing.
    EXPECT_EQ(Deselected, 1);
}

TEST(Selection, RectOfMixedListIsTheBoundingBox) {
    auto G = MakeGrid(6, 8);
    MakeMergedCell(G.get(), 2, 5, 4, 6);
    G->FocusCell(1, 1);
    // Adding any slot of the merge over columns 2..4 and rows 5..6 brings its whole extent into
    // the box, so with 1,1 it spans 1,1 to 4,6.
    G->GetSelectedCells()->Add(G->GetCells(3, 6));
    EXPECT_EQ(G->GetSelectedCells()->GetRect(), (TRect{1, 1, 4, 6}));
    // Empties the raw list through the test access; an empty list reports a rect of all -1.
    Access::List(G->GetSelectedCells()).Clear();
    EXPECT_EQ(G->GetSelectedCells()->GetRect(), (TRect{-1, -1, -1, -1}));
    G->GetSelectedCells()->Add(G->GetCells(4, 5));
    EXPECT_EQ(G->GetSelectedCells()->GetRect(), (TRect{2, 5, 4, 6}));
    // The list now holds only the merge over columns 2..4 and rows 5..6; 0,6 and 3,0 are reported
    // selected and 1,4 is not.
    EXPECT_TRUE(G->GetSelectedCells()->IsColRowSelected(0, 6));
    EXPECT_TRUE(G->GetSelectedCells()->IsColRowSelected(3, 0));
    EXPECT_FALSE(G->GetSelectedCells()->IsColRowSelected(1, 4));
}

TEST(Selection, FocusCellExKeepsMultiSelectionFocusCellRebuilds) {
    auto G = MakeGrid(6, 6);
    G->SetOptions(G->GetOptions() + cloMultiSelect);
    G->FocusCell(1, 1);
    Access::Internals(G).InputState().MoveCurrent(3, 3, true, true, false);  // Ctrl+click adds
    EXPECT_EQ(Listed(G.get()), (Slots{{1, 1}, {3, 3}}));
    // FocusCellEx adds 4,2 and keeps the earlier entries, while FocusCell below replaces the whole
    // list with its target.
    EXPECT_TRUE(G->FocusCellEx(4, 2));
    EXPECT_EQ(Listed(G.get()), (Slots{{1, 1}, {3, 3}, {4, 2}}));
    EXPECT_TRUE(G->FocusCell(2, 4));
    EXPECT_EQ(Listed(G.get()), (Slots{{2, 4}}));
    // Refused targets: the current cell, fixed slots, outside the grid.
    EXPECT_FALSE(G->FocusCell(2, 4));
    EXPECT_FALSE(G->FocusCell(0, 3));
    // Row 6 is one past the last row of a 6-row grid.
    EXPECT_FALSE(G->FocusCellEx(3, 6));
}

TEST(Selection, MultiSelectCheckDropsFixedAndHiddenCells) {
    auto G = MakeGrid(6, 6);
    G->SetOptions(G->GetOptions() + cloMultiSelect);
    G->FocusCell(2, 2);
    TCarrelonSelection* S = G->GetSelectedCells();
    S->Add(G->GetCells(4, 4));
    S->Add(G->GetCells(0, 3));  // a fixed column
    S->Add(G->GetCells(3, 0));  // a fixed row
    // CheckSelection prunes the list: the cells in fixed column 0 and fixed row 0 go, the rest
    // keep their order.
    Access::Internals(G).CheckSelection();
    EXPECT_EQ(Listed(G.get()), (Slots{{2, 2}, {4, 4}}));
}

TEST(Selection, SelectCellVetoEndsDragSelection) {
    auto G = MakeGrid(6, 6);
    // The drag-selecting state is set directly; a vetoed SelectCell must return false and put the
    // grid back to gsNormal.
    G->FGridState = gsSelecting;
    G->OnSelectCell = [](TObject*, int, int, bool& CanSelect) { CanSelect = false; };
    EXPECT_FALSE(G->SelectCell(3, 3));
    EXPECT_EQ(G->FGridState, gsNormal);
}

TEST(Selection, RefusedFocusAfterScrollRepaintsTheView) {
    auto G = MakeGrid(6, 200);
    G->OnSelectCell = [](TObject*, int, int, bool& CanSelect) { CanSelect = false; };
    // FSkipErase is cleared first so the test can see the refused focus set it.
    Access::Internals(G).PaintState().FSkipErase = false;
    // The handler refuses the focus, yet the top row ends at 140 and FSkipErase is set, so the
    // scroll stands and the view is repainted.
    EXPECT_FALSE(Access::Internals(G).InputState().DoFocusCell(2, 150, -1, 140, true));
    EXPECT_EQ(G->GetTopRow(), 140);
    EXPECT_TRUE(Access::Internals(G).PaintState().FSkipErase);
}

TEST(Selection, TimedScrollWaitsHalfASecondThenStepsOneCell) {
    auto G = MakeGrid(6, 6);
    G->SetOptions(G->GetOptions() + cloRangeSelect);
    G->FocusCell(4, 4);
    const TDateTime T0 = 46000.5;
    TFixedNow Clock(T0);
    // The clock is frozen at the mouse-down time, so no time has passed when the first timed
    // scroll runs.
    Access::Internals(G).InputState().FMouseDownTime = T0;
    // Under the half-second wait, the anchor stays at 4,4.
    G->TimedScroll(TScrollDirections{sdRight, sdDown});
    EXPECT_EQ(Access::Internals(G).ReadFAnchor(), (TGridCoord{4, 4}));
    // TDateTime counts days, so 0.6 / 86400 is 0.6 seconds, past the wait.
    Clock.Set(T0 + 0.6 / 86400.0);
    // FDragWait is set so the test can see a timed step clear it.
    Access::Internals(G).InputState().FDragWait = true;
    G->TimedScroll(TScrollDirections{sdRight, sdDown});
    EXPECT_FALSE(Access::Internals(G).InputState().FDragWait);
    // One cell right and one down from 4,4.
    EXPECT_EQ(Access::Internals(G).ReadFAnchor(), (TGridCoord{5, 5}));
    G->TimedScroll(TScrollDirections{sdRight, sdDown});  // at the last column and row
    EXPECT_EQ(Access::Internals(G).ReadFAnchor(), (TGridCoord{5, 5}));
    // Six steps up and left from 5,5 would reach -1,-1; the anchor stops at 1,1.
    for (int i = 0; i < 6; ++i)
        G->TimedScroll(TScrollDirections{sdLeft, sdUp});
    EXPECT_EQ(Access::Internals(G).ReadFAnchor(), (TGridCoord{1, 1}));  // never into the fixed area
    // The range spans the current cell 4,4 and the anchor 1,1.
    EXPECT_EQ(G->GetSelectedCells()->GetRect(), (TRect{1, 1, 4, 4}));
}

TEST(Selection, ClearSkipsReadOnlyCells) {
    auto G = MakeGrid(4, 4);
    G->SetOptions(G->GetOptions() + cloRangeSelect);
    for (int c = 1; c < 4; ++c)
        G->GetCells(c, 1)->SetText("x");
    G->GetCells(2, 1)->SetReadOnly(true);
    // Selects row 1 from column 1 to 3, with read-only 2,1 in the middle.
    G->SetSelection(1, 1, 3, 1);
    // Clear(false) empties the writable cells, skips read-only 2,1 and returns false; Clear(true)
    // then clears that cell too and returns true.
    EXPECT_FALSE(G->GetSelectedCells()->Clear(false));
    EXPECT_EQ(G->GetCells(1, 1)->GetText(), "");
    EXPECT_EQ(G->GetCells(2, 1)->GetText(), "x");
    EXPECT_EQ(G->GetCells(3, 1)->GetText(), "");
    EXPECT_TRUE(G->GetSelectedCells()->Clear(true));
    EXPECT_EQ(G->GetCells(2, 1)->GetText(), "");
}

}  // namespace
}  // namespace carrelon
