// Merging and splitting cells, and sorting rows: joined texts and value types, growth over cut
// merges, refusals, rows fitted to merged and split cells, merges kept or torn by a sort (all or
// none when a cell cannot be made), stability, compare rules and events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/Carrelon.h"
#include "grid/structure/MergeSort.h"
#include "tests/support/CarrelonTestAccess.h"
#include "tests/support/CheckedEdits.h"
#include "tests/support/GridFixture.h"
#include "tests/support/SettingScopes.h"

namespace carrelon::test {
namespace {

using Access = TCarrelonTestAccess;

// The fixture is a 5 by 8 grid with the first row and column fixed. Column(k) joins the scrollable
// rows' texts of column k with commas, and Fill writes texts downward from the first scrollable
// row.
class MergeAndSort : public CheckedEdits {
protected:
    void SetUp() override {
        CheckedEdits::SetUp();
        Grid->SetColCount(5);
        Grid->SetRowCount(8);
    }
    TCarrelonCell* C(int Col, int Row) { return Grid->GetCells(Col, Row); }
    AnsiString Column(int k) {
        AnsiString S;
        for (int r = Grid->GetFixedRows(); r < Grid->GetRowCount(); ++r) {
            if (r > Grid->GetFixedRows()) S += ",";
            S += C(k, r)->GetText();
        }
        return S;
    }
    void Fill(int k, const std::vector<const char*>& Texts) {
        for (std::size_t i = 0; i < Texts.size(); ++i)
            C(k, Grid->GetFixedRows() + static_cast<int>(i))->SetText(Texts[i]);
    }
};

TEST_F(MergeAndSort, MergeHorizJoinsNonEmptyTextsAndKeepsASingleValuesType) {
    C(2, 3)->SetText("one");
    C(4, 3)->SetText("three");
    TCarrelonCell* A = C(2, 3);
    // MergeHoriz takes the first column, last column, row and separator. The empty middle cell
    // adds no text or separator, and the first cell becomes the merged one.
    ASSERT_TRUE(MergeHoriz(2, 4, 3, ", "));
    EXPECT_EQ(C(4, 3), A);
    EXPECT_EQ(A->GetText(), "one, three");
    EXPECT_EQ(A->GetEndCol(), 4);

    C(1, 5)->SetValue(Variant(42.5));
    // A single non-empty value keeps its numeric type rather than becoming joined text.
    ASSERT_TRUE(MergeHoriz(1, 3, 5, "-"));
    EXPECT_TRUE(C(1, 5)->GetValue().IsNumeric());
    EXPECT_EQ(C(1, 5)->GetText(), "42.5");
}

TEST_F(MergeAndSort, MergeRefusals) {
    // No refused merge may free a cell. Each two-cell MakeMergedCell below frees one, which is why
    // the count ends 2 lower.
    const long long Cells = Access::LiveCells();
    EXPECT_FALSE(MergeHoriz(0, 2, 3, ""));  // across the fixed column
    EXPECT_FALSE(MergeHoriz(1, 2, 8, ""));  // no such row
    // A range of one column is refused, as is the one-cell rectangle below.
    EXPECT_FALSE(MergeHoriz(2, 2, 3, ""));
    EXPECT_FALSE(MergeVert(1, 0, 2, ""));  // across the fixed row
    EXPECT_FALSE(MergeRect(TRect{2, 2, 2, 2}, true, "", ""));
    MakeMergedCell(Grid, 1, 2, 1, 3);
    EXPECT_FALSE(MergeHoriz(1, 2, 2, ""));  // heights differ
    MakeMergedCell(Grid, 3, 5, 4, 5);
    EXPECT_FALSE(MergeVert(3, 4, 5, ""));                      // widths differ
    EXPECT_FALSE(MergeRect(TRect{3, 5, 4, 5}, true, "", ""));  // already one cell
    EXPECT_EQ(Access::LiveCells(), Cells - 2);
}

// Column 2 from row 1 to row 5 includes a two-row merge, which gives "b" once, and an empty row 4,
// which adds nothing.
TEST_F(MergeAndSort, MergeVertReadsEachCellOnceAndFreesItAfterOverwriting) {
    C(2, 1)->SetText("a");
    MakeMergedCell(Grid, 2, 2, 2, 3)->SetText("b");
    C(2, 5)->SetText("c");
    ASSERT_TRUE(MergeVert(2, 1, 5, "|"));
    EXPECT_EQ(C(2, 1)->GetText(), "a|b|c");
    EXPECT_EQ(C(2, 5), C(2, 1));
}

TEST_F(MergeAndSort, MergeRectJoinsRowOrColumnMajor) {
    const struct {
        bool RowMajor;
        const char* Text;
    } Cases[] = {{true, "one\ttwo\r\nthree\tfour"}, {false, "one\r\nthree\ttwo\r\nfour"}};
    for (const auto& Case : Cases) {
        C(1, 1)->SetText("one");
        C(2, 1)->SetText("two");
        C(1, 2)->SetText("three");
        C(2, 2)->SetText("four");
        ASSERT_TRUE(MergeRect(TRect{1, 1, 2, 2}, Case.RowMajor, "\t", "\r\n"));
        EXPECT_EQ(C(2, 2)->GetText(), Case.Text) << "row major " << Case.RowMajor;
        // Splitting and clearing the first cell restores four separate cells for the next case.
        ASSERT_TRUE(Split(C(1, 1)));
        C(1, 1)->SetText("");
    }
}

TEST_F(MergeAndSort, MergeRectGrowsOverTheMergesItCuts) {
    MakeMergedCell(Grid, 3, 2, 4, 3);  // reaches right and down
    MakeMergedCell(Grid, 1, 4, 2, 4);  // reached after the first growth
    // The rectangle cuts the merge over columns 3 to 4 and rows 2 to 3, so it grows right to
    // column 4. The result covers columns 2 to 4 and rows 1 to 3.
    ASSERT_TRUE(MergeRect(TRect{2, 1, 3, 3}, true, "", ""));
    TCarrelonCell* M = C(2, 1);
    EXPECT_EQ(M->GetStartCol(), 2);
    EXPECT_EQ(M->GetEndCol(), 4);
    EXPECT_EQ(M->GetRow(), 1);
    EXPECT_EQ(M->GetEndRow(), 3);
    // This rectangle cuts both that merge and the one over columns 1 to 2 of row 4, so everything
    // from (1,1) to (4,4) becomes one cell.
    ASSERT_TRUE(MergeRect(TRect{2, 3, 3, 4}, true, "", ""));
    EXPECT_EQ(C(1, 1), C(4, 4));
}

TEST_F(MergeAndSort, MergesCoverHiddenColumns) {
    // A hidden vertical merge inside a horizontal merge's span is tested and grown over.
    ASSERT_TRUE(MergeVert(2, 1, 2, ""));
    // After hiding, visible column 2 is the old column 3, but the hidden column with its two-row
    // merge still lies inside the span.
    ASSERT_TRUE(HideColumn(2));
    // The hidden merge is two rows high while the row-2 cells are one high, so the plain merge is
    // refused; MergeRect grows over it to rows 1 to 2 instead.
    EXPECT_FALSE(MergeHoriz(1, 2, 2, ""));
    ASSERT_TRUE(MergeRect(TRect{1, 2, 2, 2}, true, "", ""));
    EXPECT_EQ(C(1, 1), C(2, 2));
    // The shown column returns to visible position 2, still part of the same merged cell.
    EXPECT_EQ(ShowHiddenColumn(0), 2);
    EXPECT_EQ(C(2, 1), C(1, 1));
}

TEST_F(MergeAndSort, SplitLeavesTheOldCellTopLeftAndEmptyCellsElsewhere) {
    TCarrelonCell* M = MakeMergedCell(Grid, 1, 2, 3, 3);
    M->SetText("kept");
    // A cell that is not merged cannot be split.
    EXPECT_FALSE(Split(C(4, 4)));
    ASSERT_TRUE(Split(M));
    EXPECT_EQ(C(1, 2), M);
    EXPECT_FALSE(M->IsMerged());
    EXPECT_EQ(M->GetText(), "kept");
    for (int k = 1; k <= 3; ++k)
        for (int r = 2; r <= 3; ++r)
            if (k != 1 || r != 2) {
                EXPECT_TRUE(C(k, r)->IsEmpty()) << k << "," << r;
            }
}

TEST_F(MergeAndSort, MergeAndSplitFitTheRowsToTheCells) {
    TCarrelonOptions O = Grid->GetOptions();
    O.Include(cloAutoIncreaseRowHeights);
    O.Include(cloAutoDecreaseRowHeights);
    Grid->SetOptions(O);
    // Word wrap on columns 1 to 3, together with both auto-height options, makes row 2 follow its
    // content.
    for (int k = 1; k <= 3; ++k)
        Grid->GetCols(k)->SetWordWrap(true);
    C(1, 2)->SetText("one two three four five six");
    const int Narrow = Grid->GetRowHeights(2);
    ASSERT_GT(Narrow, Grid->GetDefaultRowHeight()) << "the text wraps in one column";
    ASSERT_TRUE(MergeHoriz(1, 3, 2, ""));
    const int Wide = Grid->GetRowHeights(2);
    EXPECT_LT(Wide, Narrow) << "fewer lines across three columns";
    ASSERT_TRUE(Split(C(1, 2)));
    // Splitting brings the text back into one column, so it wraps again and the row returns to its
    // earlier height.
    EXPECT_EQ(Grid->GetRowHeights(2), Narrow);
}

TEST_F(MergeAndSort, MergeRecalculatesFormulas) {
    Grid->SetSpreadsheetEnabled(true);
    C(1, 1)->SetText("2");
    C(3, 3)->SetFormula("B2*2");
    C(1, 2)->SetText("5");
    ASSERT_TRUE(MergeVert(1, 1, 2, ""));
    // "2" and "5" are joined with an empty separator into "25", and the formula cell that reads
    // the merged cell recalculates to 25 * 2.
    EXPECT_EQ(C(1, 1)->GetText(), "25");
    EXPECT_EQ(C(3, 3)->GetText(), "50");
}

// ---- sort ---------------------------------------------------------------------------------

TEST_F(MergeAndSort, SortIsStableBothWaysAndKeepsFixedRowsOnTop) {
    // Keys b,a,b,a,c,a,b carry tags 1 to 7. Equal keys keep their tag order in both directions: a
    // gives 2,4,6, b gives 1,3,7, c gives 5.
    C(1, 0)->SetText("head");
    Fill(1, {"b", "a", "b", "a", "c", "a", "b"});
    Fill(2, {"1", "2", "3", "4", "5", "6", "7"});
    Grid->SetSortColumn(1);
    ASSERT_TRUE(Sort());
    EXPECT_EQ(Column(2), "2,4,6,1,3,7,5");
    Grid->SetSortDescending(true);
    ASSERT_TRUE(Sort());
    EXPECT_EQ(Column(1), "c,b,b,b,a,a,a");
    EXPECT_EQ(Column(2), "5,1,3,7,2,4,6");
    EXPECT_EQ(C(1, 0)->GetText(), "head");
    // Column 3 cells must report the row they were moved to.
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(C(3, r)->GetRow(), r);
}

TEST_F(MergeAndSort, SortMovesMergesAsOnePieceOrTearsThem) {
    // After sorting, the "b" merge over rows 3 to 4 lands on rows 2 to 3 in one piece, and the
    // merge beside it on the same rows moves with it.
    Fill(1, {"d", "c", "b", "b", "a", "e", "f"});  // rows 1..7
    MakeMergedCell(Grid, 1, 3, 1, 4);              // key merged over rows 3-4 ("b")
    TCarrelonCell* Same = MakeMergedCell(Grid, 2, 3, 2, 4);
    TCarrelonCell* Torn = MakeMergedCell(Grid, 3, 1, 3, 3);  // keys d, c, b
    TCarrelonCell* Wide = MakeMergedCell(Grid, 1, 7, 2, 7);  // holds the key column
    Torn->SetText("t");
    Grid->SetSortColumn(1);
    ASSERT_TRUE(Sort());
    EXPECT_EQ(Column(1), "a,b,b,c,d,e,f");
    EXPECT_EQ(C(1, 2), C(1, 3));
    EXPECT_EQ(C(2, 2), Same);
    EXPECT_EQ(Same->GetEndRow(), 3);
    EXPECT_FALSE(Torn->IsMerged());
    // Torn spans keys d, c and b, which end up apart, so it is split. The object stays with d's
    // row, 5, and c's new row 4 is left empty.
    EXPECT_EQ(Torn->GetRow(), 5);  // it kept the row of "d"
    EXPECT_EQ(C(3, 4)->GetText(), "");
    EXPECT_EQ(Wide->GetRow(), 7);
    // The merge in row 7 holds key f, which stays last, so it keeps its row.
    EXPECT_EQ(C(2, 7), Wide);
}

TEST_F(MergeAndSort, ASortThatCannotMakeItsCutsChangesNothing) {
    Fill(1, {"d", "c", "b", "a", "e", "f", "g"});              // rows 1-4 come out reversed
    TCarrelonCell* First = MakeMergedCell(Grid, 3, 1, 3, 2);   // keys d, c: torn
    TCarrelonCell* Second = MakeMergedCell(Grid, 4, 3, 4, 4);  // keys b, a: torn
    First->SetText("first");
    Second->SetText("second");
    Grid->SetSortColumn(1);
    std::vector<std::string> Events;
    Grid->OnStartSort = [&](TObject*) { Events.push_back("start"); };
    Grid->OnEndSort = [&](TObject*) { Events.push_back("end"); };
    const long long Cells = Access::LiveCells();
    // One new cell for each cut: failing at the first or at the second cuts neither.
    for (int FailAfter = 0; FailAfter < 2; ++FailAfter) {
        Messages.clear();
        Events.clear();
        bool Sorted;
        {
            TCellAllocationFailure Failure(FailAfter);
            Sorted = Sort();
        }
        const std::string Where = "failing after " + std::to_string(FailAfter);
        EXPECT_FALSE(Sorted) << Where;
        // A failed sort reports the shortage once, still fires both events, and leaves keys,
        // merges and the live cell count unchanged.
        EXPECT_EQ(Messages, std::vector<AnsiString>{"Out of memory"}) << Where;
        EXPECT_EQ(Events, (std::vector<std::string>{"start", "end"})) << Where;
        EXPECT_EQ(Column(1), "d,c,b,a,e,f,g") << Where;
        EXPECT_EQ(First->GetEndRow(), 2) << Where;
        EXPECT_EQ(Second->GetEndRow(), 4) << Where;
        EXPECT_EQ(Access::LiveCells(), Cells) << Where;
    }
    ASSERT_TRUE(Sort());
    EXPECT_EQ(Column(1), "a,b,c,d,e,f,g");
    EXPECT_FALSE(First->IsMerged());
    EXPECT_FALSE(Second->IsMerged());
    // The successful sort splits both merges, and each cut leaves one more live cell.
    EXPECT_EQ(Access::LiveCells(), Cells + 2);
}

TEST_F(MergeAndSort, SortCarriesRowHeightsAndTheCurrentCell) {
    Grid->SetRowCount(4);
    // Row 1 holds "c", the largest key, so it ends in row 3, taking its height of 40 and the
    // current cell with it.
    Fill(1, {"c", "a", "b"});
    Grid->SetRowHeights(1, 40);
    ASSERT_TRUE(Grid->FocusCell(2, 1));
    Grid->SetSortColumn(1);
    ASSERT_TRUE(Sort());
    EXPECT_EQ(Grid->GetRowHeights(3), 40);
    EXPECT_EQ(Grid->GetRowHeights(1), Grid->GetDefaultRowHeight());
    EXPECT_EQ(Grid->GetRow(), 3);
    EXPECT_EQ(Grid->GetCol(), 2);
}

TEST_F(MergeAndSort, ComparisonsAndEventsInOrder) {
    Grid->SetRowCount(4);
    Fill(1, {"10", "9", "100"});
    Grid->SetSortColumn(1);
    std::vector<std::string> Events;
    Grid->OnStartSort = [&](TObject*) { Events.push_back("start"); };
    Grid->OnEndSort = [&](TObject*) { Events.push_back("end"); };
    Grid->SetCompareProc([](const AnsiString& A, const AnsiString& B) {
        return static_cast<int>(A.size()) - static_cast<int>(B.size());
    });
    ASSERT_TRUE(Sort());
    // Comparing by length orders the keys 9, 10, 100.
    EXPECT_EQ(Column(1), "9,10,100");
    EXPECT_EQ(Events, (std::vector<std::string>{"start", "end"}));
    // The column's own comparison comes before the grid's.
    Grid->GetCols(1)->SetCompareProc(
        [](const AnsiString& A, const AnsiString& B) { return B.compare(A); });
    ASSERT_TRUE(Sort());
    // The column's reversed text comparison gives "9" > "100" > "10".
    EXPECT_EQ(Column(1), "9,100,10");
    Grid->GetCols(1)->SetCompareProc(nullptr);
    Grid->SetCompareProc(nullptr);  // back to the default text comparison
    ASSERT_TRUE(Sort());
    // The default comparison is by text, so "10" < "100" < "9".
    EXPECT_EQ(Column(1), "10,100,9");
    // An event decides when assigned; an inconsistent one still ends with a sound model.
    int Calls = 0;
    Grid->OnCompareCells = [&](TCarrelon*, TCarrelonCell*, TCarrelonCell*, int& R) {
        // The result cycles through 0, 1 and -1, an order that cannot be consistent, yet the sort
        // must still finish.
        R = (++Calls % 3) - 1;
    };
    ASSERT_TRUE(Sort());
    EXPECT_GT(Calls, 0);
    // A sort started from a comparison is refused.
    bool Nested = true;
    Grid->OnCompareCells = [&](TCarrelon* G, TCarrelonCell*, TCarrelonCell*, int&) {
        Nested = G->Sort();
    };
    ASSERT_TRUE(Sort());
    EXPECT_FALSE(Nested);
}

TEST_F(MergeAndSort, SortRefusesASortColumnOutOfRange) {
    Grid->SetSortColumn(4);
    // After column 4 is deleted, the sort column is out of range, so Sort fails before any start
    // event.
    ASSERT_TRUE(DeleteColumn(4));
    bool Started = false;
    Grid->OnStartSort = [&](TObject*) { Started = true; };
    EXPECT_FALSE(Sort());
    EXPECT_FALSE(Started);
    // A start handler that removes the sort column ends the sort it began, with its end event.
    Grid->SetSortColumn(3);
    std::vector<std::string> Events;
    Grid->OnStartSort = [&](TObject*) {
        Events.push_back("start");
        Grid->SetColCount(3);
    };
    Grid->OnEndSort = [&](TObject*) { Events.push_back("end"); };
    EXPECT_FALSE(Sort());
    EXPECT_EQ(Events, (std::vector<std::string>{"start", "end"}));
    Grid->OnStartSort = nullptr;
    Grid->OnEndSort = nullptr;
    // With only the fixed row left, there is nothing to sort, and Sort reports success.
    Grid->SetRowCount(1);  // every row fixed, no current cell
    Grid->SetSortColumn(2);
    EXPECT_TRUE(Sort());
}

TEST_F(MergeAndSort, SortSetterRules) {
    // An out-of-range column is ignored, leaving 0.
    Grid->SetSortColumn(9);
    EXPECT_EQ(Grid->GetSortColumn(), 0);
    Grid->SetSpreadsheetHeaders(true);
    // Turning on spreadsheet headers moves the sort column to 1, and 0 is refused afterwards.
    EXPECT_EQ(Grid->GetSortColumn(), 1);
    Grid->SetSortColumn(0);
    EXPECT_EQ(Grid->GetSortColumn(), 1);
    Grid->SetSortOnClick(true);
    // Sorting on click turns on sorting on double-click, which cannot be turned off while click
    // sorting is on.
    EXPECT_TRUE(Grid->GetSortOnDblClick());
    Grid->SetSortOnDblClick(false);
    EXPECT_TRUE(Grid->GetSortOnDblClick());
    Grid->SetSortOnClick(false);
    Grid->SetSortOnDblClick(false);
    EXPECT_FALSE(Grid->GetSortOnDblClick());
}

TEST(StableMergeSortTest, EndsAndKeepsEveryItemUnderAnyComparison) {
    std::vector<int> Items(1000);
    for (int i = 0; i < 1000; ++i)
        Items[i] = (i * 7919) % 1000;
    unsigned Seed = 1;
    StableMergeSort(Items, [&](int, int) {
        // A linear congruential step gives -1, 0 or 1 at random, so the comparator contradicts
        // itself. The sort must still end with every item present, which sorting a copy and
        // finding 0 to 999 confirms.
        Seed = Seed * 1103515245 + 12345;
        return static_cast<int>((Seed >> 16) % 3) - 1;
    });
    std::vector<int> Sorted = Items;
    std::sort(Sorted.begin(), Sorted.end());
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Sorted[i], i);
}

}  // namespace
}  // namespace carrelon::test
