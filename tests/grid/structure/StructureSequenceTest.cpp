// A seeded random sequence of structural edits, merges, splits, sorts, hiding and showing, with
// formulas in the grid: the model stays sound after every step and no cell leaks.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "grid/Carrelon.h"
#include "tests/support/CarrelonTestAccess.h"
#include "tests/support/GridFixture.h"

namespace carrelon::test {
namespace {

using Access = TCarrelonTestAccess;

// Adds nothing to GridFixture, which supplies Grid and ExpectModelSound.
class EditSequence : public GridFixture {};

TEST_F(EditSequence, ModelStaysSoundThroughRandomEdits) {
    // The grid carries over from one seed to the next, so each pass first resets its size and
    // fixed parts. Even seeds switch the spreadsheet on, so half the runs also recalculate the
    // formulas.
    for (unsigned Seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 Rng(Seed);
        // Returns a value in [0, N), or 0 when N is zero or less. That lets an edit still be tried
        // on an empty range, such as showing a hidden column when none is hidden.
        auto Pick = [&](int N) { return N <= 0 ? 0 : static_cast<int>(Rng() % N); };
        Grid->SetColCount(6);
        Grid->SetRowCount(10);
        Grid->SetFixedRows(1);
        Grid->SetFixedCols(1);
        Grid->SetSpreadsheetEnabled(Seed % 2 == 0);
        for (int k = 0; k < Grid->GetColCount(); ++k)
            for (int r = 0; r < Grid->GetRowCount(); ++r) {
                // Values 0 to 9 give the sort plenty of ties. For example, column 2, row 3 gets
                // (14 + 9) % 10 = 3.
                AnsiString Text = std::to_string((k * 7 + r * 3) % 10);
                Grid->GetCells(k, r)->SetText(Text);
            }
        // Set after the text, so these two cells hold formulas whose references every later edit
        // must renumber.
        Grid->GetCells(2, 2)->SetFormula("A1+B3");
        Grid->GetCells(4, 5)->SetFormula("SUM(A1:C4)");
        for (int Step = 0; Step < 600; ++Step) {
            const int Cols = Grid->GetColCount(), Rows = Grid->GetRowCount();
            // Cases 0 to 12 are named below, and 13 falls through to the sort.
            const int Op = Pick(14);
            // Names the seed, step and operation, so a failing assertion points at the exact edit
            // to replay.
            std::string What = "seed " + std::to_string(Seed) + " step " + std::to_string(Step) +
                               " op " + std::to_string(Op);
            switch (Op) {
                case 0:
                    Grid->InsertRow(Pick(Rows));
                    break;
                case 1:
                    Grid->InsertRowEx(Pick(4), Pick(Rows), Pick(2) == 1);
                    break;
                case 2:
                    Grid->DeleteRow(Pick(Rows));
                    break;
                case 3:
                    Grid->InsertColumn(Pick(Cols));
                    break;
                case 4:
                    Grid->DeleteColumn(Pick(Cols));
                    break;
                case 5:
                    Grid->HideColumn(Pick(Cols));
                    break;
                case 6:
                    Grid->ShowHiddenColumn(Pick(Grid->GetHiddenColCount()));
                    break;
                case 7:
                    Grid->MoveRow(Pick(Rows), Pick(Rows));
                    break;
                case 8:
                    Grid->MoveColumn(Pick(Cols), Pick(Cols));
                    break;
                case 9:
                    // The ranges may be reversed, equal or refused. Return values are ignored on
                    // purpose, since only the invariant check counts.
                    Grid->MergeHoriz(Pick(Cols), Pick(Cols), Pick(Rows), ",");
                    break;
                case 10:
                    Grid->MergeVert(Pick(Cols), Pick(Rows), Pick(Rows), ",");
                    break;
                case 11: {
                    const int L = Pick(Cols), T = Pick(Rows);
                    // Up to 3 by 3, so the rectangle can run past the right or bottom edge.
                    Grid->MergeRect(TRect{L, T, L + Pick(3), T + Pick(3)}, Pick(2) == 1, ",", ";");
                    break;
                }
                case 12:
                    Grid->GetCells(Pick(Cols), Pick(Rows))->Split();
                    break;
                default:
                    Grid->SetSortColumn(Pick(Cols));
                    Grid->SetSortDescending(Pick(2) == 1);
                    Grid->Sort();
                    break;
            }
            std::string Why;
            // Checked straight after the edit, before the size limits below change the grid again.
            ASSERT_TRUE(Access::CheckModelInvariants(Grid, &Why)) << What << ": " << Why;
            // The size stays small through the edits themselves.
            while (Grid->GetRowCount() > 30)
                Grid->DeleteRow(Pick(Grid->GetRowCount()));
            while (Grid->GetColCount() > 10)
                Grid->DeleteColumn(Pick(Grid->GetColCount()));
            // The reference is the last row, so each call adds a row below it with no columns
            // joined.
            while (Grid->GetRowCount() < 4)
                Grid->InsertRowEx(0, Grid->GetRowCount() - 1, true);
            if (Grid->GetColCount() < 4) Grid->SetColCount(4);
        }
        // Shows every hidden column so the final check sees the whole grid. ASSERT_GE ends the
        // loop if showing ever fails.
        while (Grid->GetHiddenColCount() > 0)
            ASSERT_GE(Grid->ShowHiddenColumn(0), 0);
        ExpectModelSound();
    }
}

TEST_F(EditSequence, EveryCellIsFreedOnce) {
    // Taken before the grid exists, so the count covers only cells this block makes.
    const long long Before = Access::LiveCells();
    {
        auto Other = std::make_unique<TForm>(nullptr);
        // G is never deleted here. The count returns to Before only if destroying its owner form
        // frees G and all its cells.
        auto* G = new TCarrelon(Other.get());
        G->SetColCount(6);
        G->SetRowCount(6);
        // Each step must succeed, so the cells freed at the end have passed through a merge, a
        // hide, moves, an insert, a sort and a delete.
        ASSERT_TRUE(G->MergeRect(TRect{1, 1, 3, 2}, true, "", ""));
        ASSERT_TRUE(G->HideColumn(2));
        ASSERT_TRUE(G->MoveRow(1, 4));
        ASSERT_TRUE(G->MoveColumn(1, 3));
        ASSERT_TRUE(G->InsertColumn(2));
        ASSERT_TRUE(G->Sort());
        ASSERT_TRUE(G->DeleteColumn(1));
    }
    EXPECT_EQ(Access::LiveCells(), Before);
}

}  // namespace
}  // namespace carrelon::test
