// Find and replace over the cells, and the hints the grid shows for them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid/Carrelon.h"
#include "grid/editing/CarrelonInplaceEditor.h"
#include "grid/input/InputState.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Messages.h"
#include "tests/support/CarrelonTestAccess.h"
#include "tests/support/ControlsTestSupport.h"
#include "tests/support/GridFixture.h"
#include "tests/support/SettingScopes.h"

namespace carrelon::test {
namespace {

using Access = TCarrelonTestAccess;

// Each find and hint test runs on a grid of five columns and six rows. Teardown checks the cell
// model before the fixture releases the grid, so a search that leaves the model inconsistent fails
// even when its own expectations pass.
class FindTest : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        Grid->SetColCount(5);
        Grid->SetRowCount(6);
    }
    void TearDown() override {
        ExpectModelSound();
        GridFixture::TearDown();
    }
    // C looks a slot up by column, then row. Current returns the current cell in the same (column,
    // row) order, so it compares directly with the std::pair values the tests expect.
    TCarrelonCell* C(int Col, int Row) const { return Grid->GetCells(Col, Row); }
    std::pair<int, int> Current() const { return {Grid->GetCol(), Grid->GetRow()}; }
    void MoveTo(int K, int R) {
        // The move counts as done when FocusCell succeeds or when the grid already stands on (K,
        // R), since either way the next search starts from that slot.
        ASSERT_TRUE(Grid->FocusCell(K, R) || Current() == std::pair(K, R));
    }
};

// Down holds frDown alone. The tests pass empty options, {}, for a search that walks backward.
const TFindOptions Down{frDown};

TEST_F(FindTest, WalksRowByRowInBothDirectionsWithoutWrapping) {
    // The three matches lie at (3,1), (1,3) and (4,4), so the forward order shows that the walk
    // finishes a row left to right before moving to the next row.
    C(3, 1)->SetText("apple");
    C(1, 3)->SetText("pineapple");
    C(4, 4)->SetText("apple pie");
    MoveTo(1, 1);
    EXPECT_TRUE(Grid->Find("apple", Down));
    EXPECT_EQ(Current(), std::pair(3, 1));
    EXPECT_TRUE(Grid->Find("apple", Down));
    EXPECT_EQ(Current(), std::pair(1, 3));
    EXPECT_TRUE(Grid->Find("apple", Down));
    EXPECT_EQ(Current(), std::pair(4, 4));
    EXPECT_FALSE(Grid->Find("apple", Down));  // no wrap-around
    EXPECT_EQ(Current(), std::pair(4, 4));
    // Searching backward from (4,4) passes over that cell's own match and lands on (1,3), which
    // shows that the walk starts beside the current cell rather than on it.
    EXPECT_TRUE(Grid->Find("apple", {}));
    EXPECT_EQ(Current(), std::pair(1, 3));

    // (4,5) is the last slot of the five-by-six grid, so a forward walk from it has no slots left
    // to examine.
    MoveTo(4, 5);
    EXPECT_FALSE(Grid->Find("nothing", Down));  // the last cell: nothing after it
    EXPECT_EQ(Current(), std::pair(4, 5));
    // An empty search text reports no match.
    EXPECT_FALSE(Grid->Find("", Down));
}

TEST_F(FindTest, CaseAndWholeWordOptions) {
    struct Case {
        const char* Cell;
        const char* Find;
        TFindOptions Options;
        bool Found;
    };
    // Matching ignores case unless frMatchCase is given, also for letters outside ASCII.
    // frWholeWord refuses "totals" for "total" but accepts a cell where one occurrence stands
    // alone.
    const std::vector<Case> Cases{
        {"grand total", "TOTAL", Down, true},
        {"grand total", "TOTAL", TFindOptions{frDown, frMatchCase}, false},
        {"Straße ÄPFEL", "äpfel", Down, true},
        {"ΣΟΦΙΑ", "σοφ", Down, true},
        {"totals", "total", TFindOptions{frDown, frWholeWord}, false},
        {"a total, totals", "total", TFindOptions{frDown, frWholeWord}, true},
        {"Total", "total", TFindOptions{frDown, frWholeWord, frMatchCase}, false},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(std::string(K.Cell) + " / " + K.Find);
        MoveTo(1, 1);
        C(2, 2)->SetText(K.Cell);
        // Each case starts at (1,1) and writes only (2,2), so a match moves the current cell there
        // and a miss leaves it at (1,1).
        EXPECT_EQ(Grid->Find(K.Find, K.Options), K.Found);
        EXPECT_EQ(Current(), K.Found ? std::pair(2, 2) : std::pair(1, 1));
    }
}

TEST_F(FindTest, MergedCellIsExaminedOnceAtItsTopLeftSlot) {
    // The merged cell covers columns 1 to 3 of row 2. Starting inside its span at (2,1), the
    // search still stops at its top-left slot, (1,2).
    MakeMergedCell(Grid, 1, 2, 3, 2)->SetText("merged");
    MoveTo(2, 1);
    EXPECT_TRUE(Grid->Find("merged", Down));
    EXPECT_EQ(Current(), std::pair(1, 2));
    EXPECT_FALSE(Grid->Find("merged", Down));  // its other slots are not matches again
}

TEST_F(FindTest, ReplaceStartsAtTheCurrentCellAndReplacesEveryOccurrenceInIt) {
    C(1, 1)->SetText("cat and Cat and category");
    C(3, 2)->SetText("cat");
    MoveTo(1, 1);
    // Unlike Find, the replace examines the current cell itself. It replaces every occurrence
    // there regardless of case, including the one inside "category", and then stops without
    // reaching the match at (3,2).
    EXPECT_TRUE(Grid->FindAndReplace("cat", "dog", TFindOptions{frDown, frReplace}));
    EXPECT_EQ(C(1, 1)->GetText(), "dog and dog and dogegory");
    EXPECT_EQ(C(3, 2)->GetText(), "cat");
    EXPECT_EQ(Current(), std::pair(1, 1));
}

TEST_F(FindTest, AWholeWordMatchReplacesEveryOccurrenceInTheCellTheLongerWordsToo) {
    struct Case {
        const char* Name;
        TFindOptions Options;
    };
    const std::vector<Case> Cases{
        {"replace", TFindOptions{frDown, frReplace, frWholeWord}},
        {"replace all", TFindOptions{frDown, frReplaceAll, frWholeWord}},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        // The cell qualifies through its standalone "total", after which both occurrences are
        // replaced, turning "totals" into "sums". (3,3) has no standalone word and is untouched
        // even by replace all.
        C(2, 2)->SetText("a total, totals");
        C(3, 3)->SetText("totals only");  // no whole word: left alone
        MoveTo(2, 2);
        EXPECT_TRUE(Grid->FindAndReplace("total", "sum", K.Options));
        EXPECT_EQ(C(2, 2)->GetText(), "a sum, sums");
        EXPECT_EQ(C(3, 3)->GetText(), "totals only");
        EXPECT_EQ(Current(), std::pair(2, 2));
    }
}

TEST_F(FindTest, ReplaceAllRunsToTheEndAndEndsOnTheLastMatch) {
    C(1, 1)->SetText("a word");
    C(2, 2)->SetText("word");
    C(3, 3)->SetText("Words");  // a candidate the whole-word test refuses
    // Spreadsheet mode is on so that (4,1) can hold a formula whose shown text is its value, 2,
    // for the second replace to find.
    Grid->SetSpreadsheetEnabled(true);
    C(4, 1)->SetFormula("1+1");
    MoveTo(1, 1);
    EXPECT_TRUE(
        Grid->FindAndReplace("word", "term", TFindOptions{frDown, frReplaceAll, frWholeWord}));
    EXPECT_EQ(C(1, 1)->GetText(), "a term");
    EXPECT_EQ(C(2, 2)->GetText(), "term");
    EXPECT_EQ(C(3, 3)->GetText(), "Words");
    // Replace all walks to the grid's end. The current cell rests on (2,2), the last cell it
    // changed, because "Words" at (3,3) fails the whole-word test.
    EXPECT_EQ(Current(), std::pair(2, 2));
    // A formula cell's text is its value; replacing it leaves a plain value.
    MoveTo(1, 1);
    // The search text is the formula's computed value. The replace writes "two" as text, and the
    // formula is gone.
    EXPECT_TRUE(Grid->FindAndReplace("2", "two", TFindOptions{frDown, frReplaceAll}));
    EXPECT_EQ(C(4, 1)->GetText(), "two");
    EXPECT_EQ(C(4, 1)->GetFormula(), "");
}

TEST_F(FindTest, FixedCellsAreSearchedButAMatchThereIsPassedOverUnlessReplacingAll) {
    C(0, 3)->SetText("key");  // in the fixed column
    C(2, 4)->SetText("key");
    MoveTo(1, 1);
    // The match at (0,3) in fixed column 0 comes before (2,4) in row order, yet Find moves to
    // (2,4), and a second Find finds nothing more.
    EXPECT_TRUE(Grid->Find("key", Down));
    EXPECT_EQ(Current(), std::pair(2, 4));
    EXPECT_FALSE(Grid->Find("key", Down));
    MoveTo(1, 1);
    // Replace all changes the fixed cell's text as well as the ordinary one.
    EXPECT_TRUE(Grid->FindAndReplace("key", "lock", TFindOptions{frDown, frReplaceAll}));
    EXPECT_EQ(C(0, 3)->GetText(), "lock");
    EXPECT_EQ(C(2, 4)->GetText(), "lock");
}

TEST_F(FindTest, AHandlerThatRefusesTheMoveAndShrinksTheGridEndsTheSearch) {
    struct Case {
        const char* Name;
        std::pair<int, int> Refused;  // the first match, whose move the handler refuses
        std::pair<int, int> Later;    // a match still inside the shrunk grid
        std::function<void(TCarrelon*)> Shrink;
    };
    // In each case the shrink keeps Later inside the grid: four rows leave (3,3) within rows 0 to
    // 3, and three columns leave (1,2) within columns 0 to 2. Later also comes after Refused in
    // row order, so only the search ending explains the miss.
    const std::vector<Case> Cases{
        {"rows deleted", {2, 2}, {3, 3}, [](TCarrelon* G) { G->SetRowCount(4); }},
        {"columns deleted", {3, 1}, {1, 2}, [](TCarrelon* G) { G->SetColCount(3); }},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        // The previous case's handler refers to that case's locals, which no longer exist, so it
        // is dropped before the grid is resized and focused again.
        Grid->OnSelectCell = nullptr;
        Grid->SetColCount(5);
        Grid->SetRowCount(6);
        MoveTo(1, 1);
        C(K.Refused.first, K.Refused.second)->SetText("key");
        C(K.Later.first, K.Later.second)->SetText("key");
        bool Refused = false;
        Grid->OnSelectCell = [&](TObject*, int Col, int Row, bool& CanSelect) {
            // The handler refuses only the first attempt to select Refused and shrinks the grid
            // during that attempt. Every other selection goes through.
            if (Refused || std::pair(Col, Row) != K.Refused) return;
            Refused = true;
            CanSelect = false;
            K.Shrink(Grid);
        };
        // The walk would go on over the slots it counted before the grid shrank.
        EXPECT_FALSE(Grid->Find("key", Down));
        EXPECT_TRUE(Refused);
        // The refused move leaves the current cell where the search started.
        EXPECT_EQ(Current(), std::pair(1, 1));
        // Clearing the text keeps this case's Later match from staying in the grid as a match for
        // the next case.
        C(K.Later.first, K.Later.second)->SetText("");
    }
}

TEST_F(FindTest, NoCurrentCellFindsNothing) {
    C(2, 2)->SetText("x");
    // Making every row fixed leaves no selectable row, so the grid reports -1 as the current row.
    Grid->SetFixedRows(Grid->GetRowCount());
    ASSERT_EQ(Grid->GetRow(), -1);
    EXPECT_FALSE(Grid->Find("x", Down));
    // Without a current cell, both Find and FindAndReplace return false and the cell text stays as
    // it was.
    EXPECT_FALSE(Grid->FindAndReplace("x", "y", TFindOptions{frDown, frReplaceAll}));
    EXPECT_EQ(C(2, 2)->GetText(), "x");
}

// This test builds its own form and grid instead of using the fixture. It focuses the grid and
// lets pending events run before the editor is opened.
TEST(FindEditorTest, ARefusedEditorStopsTheSearch) {
    TTestForm Form;
    auto* Grid = Form.Add<TTestGrid>(0, 0, 380, 280);
    Grid->SetFocus();
    ProcessPendingEvents();
    Grid->GetCells(3, 3)->SetText("target");
    OpenRefusingEditor(Grid, "typed");
    // While the open editor's change is refused, the search cannot leave the current cell: it
    // returns false and the grid stays on (1,1).
    EXPECT_FALSE(Grid->Find("target", Down));
    EXPECT_EQ(Grid->GetCol(), 1);
    EXPECT_EQ(Grid->GetRow(), 1);
    // Allowed to leave, the search commits the edit first.
    Grid->OnCellChanged = nullptr;
    // With OnCellChanged cleared, the search first commits "typed" to (1,1) and then moves to the
    // match in column 3.
    EXPECT_TRUE(Grid->Find("target", Down));
    EXPECT_EQ(Grid->GetCells(1, 1)->GetText(), "typed");
    EXPECT_EQ(Grid->GetCol(), 3);
}

// ---- hints --------------------------------------------------------------------------------

class HintTest : public FindTest {
protected:
    // Asks the grid for the hint of the cell under the pointer, as the application does.
    bool Show(TCarrelonCell* Under, THintInfo& Info) {
        // Show points the input state's hover cell at Under, starts from the grid's Hint text and
        // sends CM_HINTSHOW. A zero result means the hint may be shown, and Info then holds the
        // text and colour the grid chose.
        Access::Internals(Grid).InputState().FHintCell = Under;
        Info.HintStr = Grid->GetHint();
        return Grid->Perform(CM_HINTSHOW, 0, reinterpret_cast<std::intptr_t>(&Info)) == 0;
    }
};

TEST_F(HintTest, OwnHintGridsHintSuppressedAndFreedCell) {
    Grid->SetHint("grid hint");
    C(2, 2)->SetHint("own hint");
    THintInfo Info;
    // A cell with its own hint shows that text. A cell without one falls back to the grid's hint.
    EXPECT_TRUE(Show(C(2, 2), Info));
    EXPECT_EQ(Info.HintStr, "own hint");
    EXPECT_TRUE(Show(C(3, 3), Info));
    EXPECT_EQ(Info.HintStr, "grid hint");

    std::vector<std::pair<int, int>> Asked;
    // The handler records each slot it is asked about, appends to the hint, colours it and forbids
    // showing only in column 3.
    Grid->OnShowHint = [&](TCarrelon*, int K, int R, AnsiString& Hint, bool& CanShow,
                           THintInfo& HintInfo) {
        Asked.emplace_back(K, R);
        Hint += "!";
        HintInfo.HintColor = clYellow;
        CanShow = K != 3;
    };
    // The merged cell is reported to the handler by its top-left slot, (1,4), and the appended "!"
    // and the yellow colour reach Info.
    EXPECT_TRUE(Show(MakeMergedCell(Grid, 1, 4, 2, 4), Info));
    EXPECT_EQ(Info.HintStr, "grid hint!");
    EXPECT_EQ(Info.HintColor, clYellow);
    // The handler's refusal for column 3 makes CM_HINTSHOW return nonzero, so Show returns false.
    EXPECT_FALSE(Show(C(3, 3), Info));
    EXPECT_EQ(Asked, (std::vector<std::pair<int, int>>{{1, 4}, {3, 3}}));

    // The cell under the pointer goes: the grid forgets it and shows its own hint.
    Asked.clear();
    Access::Internals(Grid).InputState().FHintCell = C(3, 5);
    // Deleting row 5 frees the hovered cell at (3,5), and the input state drops its pointer
    // instead of keeping one to a freed cell.
    ASSERT_TRUE(Grid->DeleteRow(5));
    EXPECT_EQ(Access::Internals(Grid).InputState().FHintCell, nullptr);
    Info.HintStr = Grid->GetHint();
    EXPECT_EQ(Grid->Perform(CM_HINTSHOW, 0, reinterpret_cast<std::intptr_t>(&Info)), 0);
    EXPECT_EQ(Info.HintStr, "grid hint");
    // With no hover cell, the grid keeps its own hint and OnShowHint is not called.
    EXPECT_TRUE(Asked.empty());
}

TEST(HintPointerTest, ThePointerOverACellShowsItsOwnHintAndElsewhereTheGrids) {
    // The scope sets the hint pauses for the test's lifetime. The clock advance in Hover uses the
    // same 10 as the first value given here.
    THintPauseScope Pauses(10, 5);
    TTestForm Form;
    auto* Grid = Form.Add<TTestGrid>(0, 0, 380, 280);
    Grid->SetShowHint(true);
    Grid->SetHint("grid hint");
    Grid->GetCells(2, 2)->SetHint("own hint");
    ProcessPendingEvents();
    // Moving onto a cell forgets the last hint; the pause runs from the next move.
    auto Hover = [&](int K, int R) {
        const TRect Box = Grid->CellRect(K, R);
        // The pointer lands three pixels in from the cell's top-left corner and then moves one
        // pixel right, staying inside the same cell.
        MouseMove(Grid, Box.Left + 3, Box.Top + 3);
        MouseMove(Grid, Box.Left + 4, Box.Top + 3);
        TestClock().Advance(10);
        // "(none)" stands for no hint showing, so a refused hint compares like any text.
        return Application()->HintShowing() ? Application()->CurrentHint().HintStr : "(none)";
    };
    EXPECT_EQ(Hover(2, 2), "own hint");
    EXPECT_EQ(Hover(3, 1), "grid hint");
    EXPECT_EQ(Hover(2, 2), "own hint");
    // With every hint refused, hovering over a cell shows nothing at all.
    Grid->OnShowHint = [](TCarrelon*, int, int, AnsiString&, bool& CanShow, THintInfo&) {
        CanShow = false;
    };
    EXPECT_EQ(Hover(3, 3), "(none)");
    // The last hint is cancelled before the form goes away.
    Application()->CancelHint();
}

}  // namespace
}  // namespace carrelon::test
