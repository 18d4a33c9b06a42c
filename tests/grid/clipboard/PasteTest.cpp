// Pasting into the grid: copied cells placed relative to the current cell, one copied cell into
// every selected cell, the four shapes of text, pictures, growth by the options, refusals by
// handlers and read-only targets, and hostile component streams that must change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/Carrelon.h"
#include "grid/clipboard/ClipboardState.h"
#include "platform/controls/Streaming.h"
#include "platform/controls/WinUser.h"
#include "platform/devices/Clipboard.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"
#include "platform/rtl/Streams.h"
#include "tests/support/CarrelonTestAccess.h"
#include "tests/support/ControlsTestSupport.h"
#include "tests/support/GridFixture.h"

namespace carrelon::test {
namespace {

using Access = TCarrelonTestAccess;

// Every paste test starts on a grid of six columns and eight rows with an empty clipboard.
// Teardown checks the cell model, so a paste that corrupts it fails even when the visible texts
// look right.
class PasteTest : public GridFixture {
public:
    using GridFixture::Grid;
    void SetUp() override {
        GridFixture::SetUp();
        Grid->SetColCount(6);
        Grid->SetRowCount(8);
        Clipboard()->Clear();
    }
    void TearDown() override {
        ExpectModelSound();
        GridFixture::TearDown();
    }
    TCarrelonCell* C(int Col, int Row) const { return Grid->GetCells(Col, Row); }
    // Adds one option to the grid's current option set and leaves the others as they were.
    void SetOption(TCarrelonOption O) { Grid->SetOptions(Grid->GetOptions() + O); }
    void Select(std::initializer_list<std::pair<int, int>> Slots) {
        // The selection list is filled directly through test access, so a selection can be any set
        // of slots, gaps included, which SetSelection's rectangles cannot give.
        TSelectedCellList& L = Access::List(Grid->GetSelectedCells());
        L.Clear();
        for (auto [k, r] : Slots)
            L.Add(C(k, r));
    }
    // The texts of the slots in rows First..Last, columns 1..ColCount-1, rows joined by "|".
    AnsiString Texts(int First, int Last) const {
        // Each row gives the texts of columns 1 to ColCount-1, joined by commas. With six columns,
        // rows 1 and 2 holding a,b and c,d read "a,b,,,|c,d,,,".
        AnsiString S;
        for (int r = First; r <= Last; ++r) {
            if (r > First) S += "|";
            for (int k = 1; k < Grid->GetColCount(); ++k) {
                if (k > 1) S += ",";
                S += C(k, r)->GetText();
            }
        }
        return S;
    }
    // Puts a list of clipboard cells on the clipboard as a copy would.
    void OfferCells(const std::function<void(TCarrelonClipboardCells&)>& Fill) {
        // The list has no owner and lives only during the call. SetComponent puts its stream on
        // the clipboard the way a copy does.
        TCarrelonClipboardCells L(nullptr);
        Fill(L);
        Clipboard()->SetComponent(&L);
    }
};

// ---- copied cells ---------------------------------------------------------------------------

TEST_F(PasteTest, CopiedBlockKeepsItsOffsetsFromTheCurrentCell) {
    // The block (1,1)-(2,2) pasted at (3,4) keeps each cell's offset from its top-left, so the red
    // colour of (2,2) lands on (4,5) along with the texts.
    C(1, 1)->SetText("a");
    C(2, 1)->SetText("b");
    C(1, 2)->SetText("c");
    C(2, 2)->SetColor(clRed);
    ASSERT_TRUE(Grid->SetSelection(1, 1, 2, 2));
    ASSERT_TRUE(Grid->GetSelectedCells()->CopyToClipboard());
    ASSERT_TRUE(Grid->FocusCell(3, 4));
    EXPECT_TRUE(Grid->PasteFromClipboard());
    EXPECT_EQ(C(3, 4)->GetText(), "a");
    EXPECT_EQ(C(4, 4)->GetText(), "b");
    EXPECT_EQ(C(3, 5)->GetText(), "c");
    EXPECT_EQ(C(4, 5)->GetColor(), clRed);
}

TEST_F(PasteTest, CellsPastRightAndBottomAreLeftOutOrGrowTheGridByTheOptions) {
    C(1, 1)->SetText("a");
    C(3, 1)->SetText("b");
    C(1, 3)->SetText("c");
    // The copied cells sit at offsets (0,0), (2,0) and (0,2). Pasted at (4,6), they aim at (4,6),
    // (6,6) and (4,8); the last two lie past column 5 and row 7.
    Select({{1, 1}, {3, 1}, {1, 3}});
    ASSERT_TRUE(Grid->GetSelectedCells()->CopyToClipboard());
    ASSERT_TRUE(Grid->FocusCell(4, 6));
    // Without the growth options, the two outside targets are skipped and only (4,6) is written.
    EXPECT_TRUE(Grid->PasteFromClipboard());  // skipped targets still count as success
    EXPECT_EQ(Grid->GetColCount(), 6);
    EXPECT_EQ(Grid->GetRowCount(), 8);
    EXPECT_EQ(C(4, 6)->GetText(), "a");

    SetOption(cloAddColsOnPaste);
    SetOption(cloAddRowsOnPaste);
    // With both options, the grid grows just enough, by one column and one row, for (6,6) and
    // (4,8).
    EXPECT_TRUE(Grid->PasteFromClipboard());
    EXPECT_EQ(Grid->GetColCount(), 7);
    EXPECT_EQ(Grid->GetRowCount(), 9);
    EXPECT_EQ(C(6, 6)->GetText(), "b");
    EXPECT_EQ(C(4, 8)->GetText(), "c");
}

// A cell left out for its column asks for no rows, and one left out for its row for no columns.
TEST_F(PasteTest, GridGrowsOnlyForTheCellsItPlaces) {
    // Offsets (0,0), (1,2) and (2,3) from (4,5) aim at (4,5), (5,7) and (6,8) in a grid of columns
    // 0 to 5 and rows 0 to 6. (5,7) is outside only by row, and (6,8) by both.
    Grid->SetRowCount(7);
    C(1, 1)->SetText("a");
    C(2, 3)->SetText("b");
    C(3, 4)->SetText("c");
    Select({{1, 1}, {2, 3}, {3, 4}});
    ASSERT_TRUE(Grid->GetSelectedCells()->CopyToClipboard());
    struct TCase {
        bool Cols, Rows;
        int ColCount, RowCount;
    };
    // With rows only, (5,7) asks for one row, and (6,8), still outside by column, asks for none,
    // giving 8 rows rather than 9. With columns only, both targets stay outside by row, so no
    // column is added. With both options, the grid becomes 7 columns by 9 rows.
    for (const TCase& T : {TCase{false, false, 6, 7}, TCase{false, true, 6, 8},
                           TCase{true, false, 6, 7}, TCase{true, true, 7, 9}}) {
        Grid->SetColCount(6);
        Grid->SetRowCount(7);
        Grid->SetOptions(Grid->GetOptions() - cloAddColsOnPaste - cloAddRowsOnPaste);
        if (T.Cols) SetOption(cloAddColsOnPaste);
        if (T.Rows) SetOption(cloAddRowsOnPaste);
        Grid->FocusCell(4, 5);
        // Column times ten plus row equals 45 only at (4,5), so one assertion checks where the
        // focus landed.
        ASSERT_EQ(Grid->GetCol() * 10 + Grid->GetRow(), 45);
        EXPECT_TRUE(Grid->PasteFromClipboard());
        EXPECT_EQ(Grid->GetColCount(), T.ColCount) << T.Cols << T.Rows;
        EXPECT_EQ(Grid->GetRowCount(), T.RowCount) << T.Cols << T.Rows;
        if (T.Rows) {
            // (5,7) is placed only when rows may grow, and its letter shows that the offset was
            // kept.
            EXPECT_EQ(C(5, 7)->GetText(), "b") << T.Cols;
        }
    }
}

TEST_F(PasteTest, OneCopiedCellGoesIntoEverySelectedCellWithItsFormulaShiftedForEach) {
    Grid->SetSpreadsheetEnabled(true);
    C(1, 1)->SetValue(Variant(2.0));
    C(1, 2)->SetValue(Variant(3.0));
    C(2, 1)->SetFormula("B2*10+$B$2");
    // With (1,1) = 2 and (1,2) = 3, the texts 22 here and 32 below show that B2 reads (1,1) and B3
    // reads (1,2).
    ASSERT_EQ(C(2, 1)->GetText(), "22");
    ASSERT_TRUE(C(2, 1)->CopyToClipboard());
    Select({{2, 2}, {3, 1}, {4, 5}});
    std::vector<std::pair<int, int>> Asked;
    // The handler is asked about every selected target in order, sees the source formula unshifted
    // and refuses column 4.
    Grid->OnPaste = [&](TCarrelon*, int K, int R, TCarrelonClipboardCell* S, bool& CanPaste) {
        Asked.emplace_back(K, R);
        EXPECT_EQ(S->GetFormula(), "B2*10+$B$2");
        CanPaste = K != 4;
    };
    EXPECT_FALSE(Grid->PasteFromClipboard());  // one refusal makes the result False
    EXPECT_EQ(Asked, (std::vector<std::pair<int, int>>{{2, 2}, {3, 1}, {4, 5}}));
    // Moved one row down to (2,2), the relative B2 becomes B3 while $B$2 stays, giving 3*10+2 =
    // 32. At (3,1), one column to the right, B2 becomes C2.
    EXPECT_EQ(C(2, 2)->GetFormula(), "B3*10+$B$2");
    EXPECT_EQ(C(2, 2)->GetText(), "32");
    EXPECT_EQ(C(3, 1)->GetFormula(), "C2*10+$B$2");
    // The refused target is left empty, and the single refusal makes the whole paste report false
    // even though the other two targets were written.
    EXPECT_TRUE(C(4, 5)->IsEmpty());
}

TEST_F(PasteTest, MultiCellFormulasShiftByTheOffsetAndAreEvaluatedOnceAtTheEnd) {
    Grid->SetSpreadsheetEnabled(true);
    C(1, 1)->SetValue(Variant(5.0));
    C(2, 1)->SetFormula("B2+1");
    // Copying (1,1)-(2,1) and pasting at (1,3) shifts every cell two rows down, so B2+1 becomes
    // B4+1, which reads the pasted 5 and gives 6.
    ASSERT_TRUE(Grid->SetSelection(1, 1, 2, 1));
    ASSERT_TRUE(Grid->GetSelectedCells()->CopyToClipboard());
    ASSERT_TRUE(Grid->FocusCell(1, 3));
    int Evaluations = 0;
    // The handler counts each cell evaluation during the paste.
    Grid->OnRecalculateCell = [&](TCarrelon*, int, int, bool&, Variant&) { ++Evaluations; };
    EXPECT_TRUE(Grid->PasteFromClipboard());
    EXPECT_EQ(C(2, 3)->GetFormula(), "B4+1");
    EXPECT_EQ(C(2, 3)->GetText(), "6");
    // Spreadsheet mode stays on after the paste.
    EXPECT_TRUE(Grid->GetSpreadsheetEnabled());
    // One recalculation of the grid's two formula cells: one pass that changes, one that does not.
    EXPECT_LE(Evaluations, 4);
}

TEST_F(PasteTest, CopiedCellsOverwriteReadOnlyCellsButTextSkipsThem) {
    C(1, 1)->SetText("new");
    // (1,1) is copied as a single cell, so the paste fills each selected cell with it.
    ASSERT_TRUE(C(1, 1)->CopyToClipboard());
    C(2, 2)->SetText("locked");
    C(2, 2)->SetReadOnly(true);
    Select({{2, 2}});
    // A copied cell replaces a read-only target.
    EXPECT_TRUE(Grid->PasteFromClipboard());
    EXPECT_EQ(C(2, 2)->GetText(), "new");

    C(3, 3)->SetText("locked");
    C(3, 3)->SetReadOnly(true);
    Clipboard()->SetAsText("x\ty");
    ASSERT_TRUE(Grid->FocusCell(2, 3));
    // Text is treated differently: x goes into (2,3), y is refused by the read-only (3,3), and the
    // paste returns false.
    EXPECT_FALSE(Grid->PasteFromClipboard());
    EXPECT_EQ(C(2, 3)->GetText(), "x");
    EXPECT_EQ(C(3, 3)->GetText(), "locked");

    Select({{3, 3}});
    Clipboard()->SetAsText("plain");
    // Plain text into a read-only selected cell is refused in the same way.
    EXPECT_FALSE(Grid->PasteFromClipboard());
    EXPECT_EQ(C(3, 3)->GetText(), "locked");
}

TEST_F(PasteTest, ReplacedAttachedObjectIsFreedWhenTheGridOwnsThem) {
    struct TProbe : TObject {
        // TProbe sets the flag it was given when it is destroyed, so the test can see when the
        // grid frees the cell's object.
        explicit TProbe(bool& F) : Freed(F) {}
        ~TProbe() override { Freed = true; }
        bool& Freed;
    };
    bool Freed = false;
    SetOption(cloFreeCellObjects);
    C(2, 2)->SetObject(new TProbe(Freed));
    ASSERT_TRUE(C(1, 1)->CopyToClipboard());
    Select({{2, 2}});
    // With cloFreeCellObjects set, pasting the empty (1,1) over (2,2) destroys the object (2,2)
    // held and leaves it with none.
    EXPECT_TRUE(Grid->PasteFromClipboard());
    EXPECT_TRUE(Freed);
    EXPECT_EQ(C(2, 2)->GetObject(), nullptr);
}

TEST_F(PasteTest, FormattedMergedAndFormulaCellsGoToAnotherGrid) {
    Grid->SetSpreadsheetEnabled(true);
    C(1, 1)->SetValue(Variant(4.0));
    C(2, 1)->SetFormula("B2*2");
    TFont Bold;
    Bold.SetStyle(TFontStyles{fsBold});
    Bold.SetColor(clBlue);
    C(1, 2)->SetText("merged");
    C(1, 2)->SetFont(&Bold);
    C(1, 2)->SetTextAlignment(taCenter);
    ASSERT_TRUE(Grid->MergeHoriz(1, 2, 2, " "));
    ASSERT_TRUE(Grid->SetSelection(1, 1, 2, 2));
    ASSERT_TRUE(Grid->GetSelectedCells()->CopyToClipboard());
    // The clipboard text has one line per row and a tab between fields; the merged row's second
    // field is empty.
    EXPECT_EQ(Clipboard()->GetAsText(), "4\t8\r\nmerged\t");

    // The second grid is owned and parented by the fixture's form, so it is freed with the form.
    auto* Other = new TCarrelon(Form.get());
    Other->SetParent(Form.get());
    Other->SetColCount(6);
    Other->SetRowCount(6);
    Other->SetSpreadsheetEnabled(true);
    ASSERT_TRUE(Other->FocusCell(3, 3));
    // The block's top-left, (1,1), lands on (3,3), an offset of two columns and two rows.
    EXPECT_TRUE(Other->PasteFromClipboard());
    // The formula reads the cell at the same offset in the grid it lands in.
    EXPECT_EQ(Other->GetCells(4, 3)->GetFormula(), "D4*2");
    // D4 is B2 moved two columns and two rows. It holds the pasted 4, hence the text 8.
    EXPECT_EQ(Other->GetCells(4, 3)->GetText(), "8");
    TCarrelonCell* M = Other->GetCells(3, 4);
    EXPECT_EQ(M->GetText(), "merged");
    EXPECT_EQ(M->GetTextAlignment(), taCenter);
    // Font and alignment travel with the cell. CalcFont gives the font the cell will draw with.
    EXPECT_EQ(M->CalcFont()->GetColor(), clBlue);
    EXPECT_TRUE(M->CalcFont()->GetStyle().Contains(fsBold));
    // A merge is a layout of the source grid: the cell lands alone.
    EXPECT_EQ(M->GetEndCol(), 3);
    // With the merge left behind, the second grid's model checks still pass.
    std::string Why;
    EXPECT_TRUE(Access::CheckModelInvariants(Other, &Why)) << Why;
}

// ---- text ---------------------------------------------------------------------------------

TEST_F(PasteTest, TextShapesFillABlockARowAColumnOrEverySelectedCell) {
    // Rows12 reads the way Texts(1, 2) builds it: five columns per row, commas between fields and
    // a bar between rows.
    struct Case {
        const char* Name;
        const char* Text;
        const char* Rows12;  // rows 1 and 2 afterwards, current cell (1,1)
    };
    // Tabs separate fields and CRLF separates lines. Several lines of several fields fill a block,
    // one line of several fields fills a row and several lines of one field fill a column; a
    // trailing break adds nothing. A lone field with a trailing break goes into every selected
    // cell. A quoted field may hold a line break, and a doubled quote in it stands for one quote.
    const std::vector<Case> Cases{
        {"block", "a\tb\r\nc\td", "a,b,,,|c,d,,,"},
        {"block with a trailing break", "a\tb\r\nc\td\r\n", "a,b,,,|c,d,,,"},
        {"block with a short line", "a\tb\tc\r\nd", "a,b,c,,|d,,,,"},
        {"row", "a\tb\tc", "a,b,c,,|,,,,"},
        {"row with a trailing break", "a\tb\r\n", "a,b,,,|,,,,"},
        {"column", "a\r\nb", "a,,,,|b,,,,"},
        {"column with a trailing break", "a\r\nb\r\n", "a,,,,|b,,,,"},
        {"plain goes into every selected cell", "p\r\n", "p,,p,,|,,,,"},
        {"quoted field with a doubled quote", "\"say \"\"hi\"\"\nnow\"\tx",
         "say \"hi\"\nnow,x,,,|,,,,"},
        {"empty fields", "\t\tz", ",,z,,|,,,,"},
        {"empty quoted field stays as it is", "\"\"\tz", "\"\",z,,,|,,,,"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        // Rows 1 to 3 are cleared before each case so one case's leftovers do not show in the
        // next.
        for (int r = 1; r <= 3; ++r)
            for (int k = 1; k < 6; ++k)
                C(k, r)->SetText("");
        ASSERT_TRUE(Grid->FocusCell(1, 1) || Grid->GetCol() == 1);
        // The selection of (1,1) and (3,1) matters only for plain text. Shaped text starts at the
        // current cell.
        Select({{1, 1}, {3, 1}});
        Clipboard()->SetAsText(K.Text);
        EXPECT_TRUE(Grid->PasteFromClipboard());
        EXPECT_EQ(Texts(1, 2), K.Rows12);
        EXPECT_TRUE(C(1, 3)->IsEmpty());  // a trailing break adds no row
    }
}

TEST_F(PasteTest, TextRunningPastTheGridIsCutOrGrowsItByTheOptions) {
    // A three-by-three text at (4,6) reaches columns 4 to 6 and rows 6 to 8, but the grid ends at
    // column 5 and row 7.
    ASSERT_TRUE(Grid->FocusCell(4, 6));
    Clipboard()->SetAsText("a\tb\tc\r\nd\te\tf\r\ng\th\ti");
    // Only the two-by-two part inside the grid is written, and the paste still succeeds.
    EXPECT_TRUE(Grid->PasteFromClipboard());
    EXPECT_EQ(C(5, 6)->GetText(), "b");
    EXPECT_EQ(C(4, 7)->GetText(), "d");
    EXPECT_EQ(Grid->GetColCount(), 6);
    EXPECT_EQ(Grid->GetRowCount(), 8);

    SetOption(cloAddColsOnPaste);
    SetOption(cloAddRowsOnPaste);
    // With both growth options, one column and one row are added, so the far corner (6,8) gets
    // "i".
    EXPECT_TRUE(Grid->PasteFromClipboard());
    EXPECT_EQ(Grid->GetColCount(), 7);
    EXPECT_EQ(Grid->GetRowCount(), 9);
    EXPECT_EQ(C(6, 8)->GetText(), "i");
}

TEST_F(PasteTest, PlainTextHandlerMayChangeOrRefuseAndFlagsComeBackWhenItThrows) {
    Clipboard()->SetAsText("a\tb");
    // The handler is called once per field with that field's column and may rewrite the text. It
    // refuses column 2, which leaves (2,1) empty and makes the paste return false.
    Grid->OnPastePlainText = [](TCarrelon*, int K, int, AnsiString& Text, bool& CanPaste) {
        Text.insert(0, 1, '<');
        Text += '>';
        CanPaste = K != 2;
    };
    EXPECT_FALSE(Grid->PasteFromClipboard());
    EXPECT_EQ(C(1, 1)->GetText(), "<a>");
    EXPECT_TRUE(C(2, 1)->IsEmpty());

    Grid->SetSpreadsheetEnabled(true);
    Grid->OnPastePlainText = [](TCarrelon*, int, int, AnsiString&, bool&) {
        throw std::runtime_error("handler failed");
    };
    // A throwing plain-text handler passes its exception out of the paste, and the grid's pasting
    // flag is reset rather than left set.
    EXPECT_THROW(Grid->PasteFromClipboard(), std::runtime_error);
    EXPECT_FALSE(Access::Internals(Grid).ClipboardState().FPasting);

    C(1, 1)->SetText("x");
    ASSERT_TRUE(Grid->SetSelection(1, 1, 2, 1));
    ASSERT_TRUE(Grid->GetSelectedCells()->CopyToClipboard());
    // A throwing OnPaste during a copied-cells paste likewise ends the paste, with spreadsheet
    // mode still on afterwards.
    Grid->OnPaste = [](TCarrelon*, int, int, TCarrelonClipboardCell*, bool&) {
        throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(Grid->PasteFromClipboard(), std::runtime_error);
    EXPECT_TRUE(Grid->GetSpreadsheetEnabled());
}

TEST_F(PasteTest, CopiedCellsPasteEndedByAHandlerRestoresRedrawAndTheLock) {
    // The form is shown so that window visibility can reveal whether drawing is turned off during
    // the paste.
    Form->Show();
    ProcessPendingEvents();
    ASSERT_TRUE(IsWindowVisible(Grid->GetHandle()));
    Grid->SetSpreadsheetEnabled(true);
    C(1, 1)->SetText("x");
    ASSERT_TRUE(Grid->SetSelection(1, 1, 2, 1));
    ASSERT_TRUE(Grid->GetSelectedCells()->CopyToClipboard());
    ASSERT_TRUE(Grid->FocusCell(2, 3));
    bool DrawingOffMeanwhile = false;
    Grid->OnPaste = [&](TCarrelon*, int, int, TCarrelonClipboardCell*, bool&) {
        // Inside the handler the window reads as hidden, the sign that drawing is suspended while
        // cells are written.
        DrawingOffMeanwhile = !IsWindowVisible(Grid->GetHandle());
        throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(Grid->PasteFromClipboard(), std::runtime_error);
    EXPECT_TRUE(DrawingOffMeanwhile);
    // After the throw, drawing is back on, the update count is back at zero and spreadsheet mode
    // is on, so nothing stays locked.
    EXPECT_TRUE(IsWindowVisible(Grid->GetHandle()));
    EXPECT_EQ(Access::Internals(Grid).FUpdateCount, 0);
    EXPECT_TRUE(Grid->GetSpreadsheetEnabled());
    // Unlocked, a taller text fits its row again.
    const int Before = Grid->GetRowHeights(5);
    C(1, 5)->SetText("one\r\ntwo\r\nthree");
    // Row heights follow the text again once the lock is gone: a three-line text makes row 5
    // taller.
    EXPECT_GT(Grid->GetRowHeights(5), Before);
}

TEST_F(PasteTest, HandlersThatShrinkTheGridMidPasteLeaveOutOrRegrowTheTargetsPastIt) {
    const char* const Letters[] = {"a", "b", "c", "d", "e", "f"};
    // i % 3 and i / 3 lay the six letters out as a three-by-two block in columns 1 to 3, rows 1
    // and 2.
    for (int i = 0; i < 6; ++i)
        C(1 + i % 3, 1 + i / 3)->SetText(Letters[i]);
    ASSERT_TRUE(Grid->SetSelection(1, 1, 3, 2));
    ASSERT_TRUE(Grid->GetSelectedCells()->CopyToClipboard());
    // The block goes to columns 3..5, rows 4..5; the first target's handler cuts the grid to
    // columns 0..3 and rows 0..4.
    int Calls = 0;
    Grid->OnPaste = [&](TCarrelon*, int, int, TCarrelonClipboardCell*, bool&) {
        if (Calls++ == 0) {
            Grid->SetColCount(4);
            Grid->SetRowCount(5);
        }
    };
    ASSERT_TRUE(Grid->FocusCell(3, 4));
    // After the shrink, only (3,4) is left of the six targets. The rest are skipped, and the paste
    // still returns true.
    EXPECT_TRUE(Grid->PasteFromClipboard());
    EXPECT_EQ(Grid->GetColCount(), 4);
    EXPECT_EQ(Grid->GetRowCount(), 5);
    EXPECT_EQ(C(3, 4)->GetText(), "a");
    ExpectModelSound();

    // With the growth options the targets past the new edges grow the grid back.
    Grid->SetColCount(6);
    Grid->SetRowCount(8);
    SetOption(cloAddColsOnPaste);
    SetOption(cloAddRowsOnPaste);
    Calls = 0;
    ASSERT_EQ(Grid->GetCol(), 3);
    ASSERT_EQ(Grid->GetRow(), 4);
    // The first handler call shrinks the grid again. The targets beyond the new edges then add
    // columns and rows back, up to the six columns and six rows the block needs.
    EXPECT_TRUE(Grid->PasteFromClipboard());
    EXPECT_EQ(Grid->GetColCount(), 6);
    EXPECT_EQ(Grid->GetRowCount(), 6);
    // Rows 4 and 5, columns 1 to 5, now hold the block in columns 3 to 5.
    EXPECT_EQ(Texts(4, 5), ",,a,b,c|,,d,e,f");
    ExpectModelSound();

    // A handler deleting the row of the cell it is asked about: the paste goes on into the
    // slots the grid has then, and every cell it writes is one the grid still holds.
    Grid->OnPaste = [&](TCarrelon*, int, int R, TCarrelonClipboardCell*, bool&) {
        // Each call deletes the target's row unless it is the grid's last row, so rows shift under
        // the paste as it runs.
        if (R < Grid->GetRowCount() - 1) Grid->DeleteRow(R);
    };
    ASSERT_TRUE(Grid->FocusCell(1, 1));
    // The result is not checked; what matters is that the model stays sound.
    Grid->PasteFromClipboard();
    ExpectModelSound();
}

TEST_F(PasteTest, BlockTextGrowsColumnsOnlyForTheLinesItPlaces) {
    struct Case {
        const char* Name;
        const char* Text;
        int Cols;  // the column count afterwards, pasted at (1, 6) of 6 x 8
    };
    // Pasted at (1,6), the first two lines go to rows 6 and 7. A third line would go to row 8,
    // which does not exist and cannot be added because only column growth is on, so the dropped
    // wide line asks for no columns. Seven fields in row 7 reach column 7, so the grid grows to
    // eight columns.
    const std::vector<Case> Cases{
        {"a wide line below the last row adds nothing", "a\tb\r\nc\td\r\n1\t2\t3\t4\t5\t6\t7\t8",
         6},
        {"a wide line in the last row grows the grid", "a\tb\r\n1\t2\t3\t4\t5\t6\t7\r\nc", 8},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        Grid->SetOptions(Grid->GetOptions() - cloAddColsOnPaste - cloAddRowsOnPaste);
        Grid->SetColCount(6);
        Grid->SetRowCount(8);
        SetOption(cloAddColsOnPaste);
        ASSERT_TRUE(Grid->FocusCell(1, 6) || Grid->GetCol() == 1);
        Clipboard()->SetAsText(K.Text);
        EXPECT_TRUE(Grid->PasteFromClipboard());
        EXPECT_EQ(Grid->GetColCount(), K.Cols);
        // Rows never grow here, because cloAddRowsOnPaste was removed and not set back.
        EXPECT_EQ(Grid->GetRowCount(), 8);
        EXPECT_EQ(C(2, 6)->GetText(), "b");
    }
}

TEST_F(PasteTest, NoCurrentCellRefusesShapedText) {
    // Fixing every row leaves no current cell, so shaped text has nowhere to start.
    Grid->SetFixedRows(Grid->GetRowCount());
    ASSERT_EQ(Grid->GetRow(), -1);
    Clipboard()->SetAsText("a\tb\r\nc\td");
    EXPECT_FALSE(Grid->PasteFromClipboard());
}

// ---- pictures -----------------------------------------------------------------------------

TEST_F(PasteTest, PictureGoesIntoTheCurrentCellAfterItsHandler) {
    TBitmap B;
    // A five-by-four bitmap sits on the clipboard without a text format, so the paste takes the
    // picture route.
    B.SetSize(5, 4);
    Clipboard()->Assign(&B);
    ASSERT_FALSE(Clipboard()->HasFormat(CF_TEXT));
    C(1, 1)->SetText("replaced");
    int Asked = 0;
    // The handler is called once, for the current cell, with the picture itself.
    Grid->OnPasteGraphics = [&](TCarrelon*, int K, int R, TGraphic* G, bool&) {
        ++Asked;
        EXPECT_EQ(K, 1);
        EXPECT_EQ(R, 1);
        EXPECT_EQ(G->GetWidth(), 5);
    };
    EXPECT_TRUE(Grid->PasteFromClipboard());
    EXPECT_EQ(Asked, 1);
    ASSERT_NE(C(1, 1)->GetGraphic(), nullptr);
    EXPECT_EQ(C(1, 1)->GetGraphic()->GetHeight(), 4);
    // The picture replaces the cell's content, and the earlier text's value is gone.
    EXPECT_TRUE(C(1, 1)->GetValue().IsEmpty());

    Grid->OnPasteGraphics = [](TCarrelon*, int, int, TGraphic*, bool& CanPaste) {
        CanPaste = false;
    };
    // The cell's own PasteFromClipboard goes through the same handler. A refusal returns false and
    // leaves no picture.
    EXPECT_FALSE(C(2, 2)->PasteFromClipboard());
    EXPECT_EQ(C(2, 2)->GetGraphic(), nullptr);
}

// ---- hostile streams ----------------------------------------------------------------------

// The grid's texts, formulas, colours and counts, to tell whether a paste changed anything.
AnsiString Snapshot(TCarrelon* Grid) {
    // The string starts with the column and row counts, then adds text, formula and colour for
    // every slot, column by column. Any change to any of them or to the counts alters the string.
    AnsiString S = std::to_string(Grid->GetColCount()) + "x" + std::to_string(Grid->GetRowCount());
    for (int k = 0; k < Grid->GetColCount(); ++k)
        for (int r = 0; r < Grid->GetRowCount(); ++r) {
            TCarrelonCell* X = Grid->GetCells(k, r);
            S += '|';
            S += X->GetText();
            S += '/';
            S += X->GetFormula();
            S += '/';
            S += std::to_string(X->GetColor());
        }
    return S;
}

TEST_F(PasteTest, HostileComponentStreamsChangeNothing) {
    // Each case puts something on the clipboard that the grid must refuse. Both the grid's paste
    // and a cell's paste must return false and leave the snapshot unchanged.
    struct Case {
        const char* Name;
        std::function<void(PasteTest&)> Offer;
    };
    const std::vector<Case> Cases{
        {"truncated bytes",
         [](PasteTest& T) {
             T.C(1, 1)->SetText("x");
             T.Grid->SetSelection(1, 1, 2, 2);
             // A real copy is cut to half its bytes, so the stream ends partway through.
             T.Grid->GetSelectedCells()->CopyToClipboard();
             std::vector<Byte> B = Clipboard()->GetAsBytes(CF_COMPONENT);
             B.resize(B.size() / 2);
             Clipboard()->SetAsBytes(CF_COMPONENT, B);
         }},
        {"garbage",
         [](PasteTest&) {
             Clipboard()->SetAsBytes(CF_COMPONENT, {1, 2, 3, 4, 5});
         }},
        {"foreign class",
         [](PasteTest&) {
             // The clipboard gets the stream of a plain component, not a clipboard-cells list.
             TComponent Other(nullptr);
             Clipboard()->SetComponent(&Other);
         }},
        {"negative coordinates",
         [](PasteTest& T) {
             // In the lists below, the first cell is ordinary and the second carries the bad
             // field.
             T.OfferCells([](TCarrelonClipboardCells& L) {
                 L.AddCell()->SetValue(Variant("first"));
                 // Column -3 lies to the left of every slot.
                 L.AddCell()->SetCol(-3);
             });
         }},
        {"coordinates past the largest count",
         [](PasteTest& T) {
             T.OfferCells([](TCarrelonClipboardCells& L) {
                 L.AddCell()->SetValue(Variant("first"));
                 L.AddCell()->SetRow(INT_MAX);
             });
         }},
        {"picture claiming more pixels than may be decoded",
         [](PasteTest& T) {
             TBitmap Small;
             Small.SetSize(4, 4);
             T.OfferCells([&](TCarrelonClipboardCells& L) {
                 L.AddCell()->SetValue(Variant("first"));
                 L.AddCell()->SetGraphic(&Small);
             });
             // The bitmap's header in the stream says 30000 x 30000 pixels.
             std::vector<Byte> B = Clipboard()->GetAsBytes(CF_COMPONENT);
             const Byte Signature[] = {'B', 'M'};
             auto At = std::search(B.begin(), B.end(), std::begin(Signature), std::end(Signature));
             // The stream must contain the bitmap's signature before it can be patched.
             ASSERT_NE(At, B.end());
             for (std::size_t Field : {std::size_t{18}, std::size_t{22}}) {
                 const std::size_t i = static_cast<std::size_t>(At - B.begin()) + Field;
                 // The check keeps all four patched bytes inside the stream.
                 ASSERT_LT(i + 3, B.size());
                 B[i] = 0x30;
                 B[i + 1] = 0x75;
                 B[i + 2] = B[i + 3] = 0;
             }
             Clipboard()->SetAsBytes(CF_COMPONENT, B);
         }},
        {"huge child count against the budget",
         [](PasteTest& T) {
             T.OfferCells([](TCarrelonClipboardCells& L) {
                 // Sixty cells are offered against the budget of fifty set below.
                 for (int i = 0; i < 60; ++i)
                     L.AddCell()->SetRow(i);
             });
             T.Grid->SetCellBudget(50);
         }},
        {"growth past the largest count",
         [](PasteTest& T) {
             T.SetOption(cloAddColsOnPaste);
             T.OfferCells([](TCarrelonClipboardCells& L) {
                 L.AddCell()->SetCol(0);
                 // With column growth on, cells at column 0 and at MaxCount - 1, pasted from
                 // column 2, would need more than MaxCount columns.
                 L.AddCell()->SetCol(TCarrelon::MaxCount - 1);
             });
         }},
        {"growth past the cell budget",
         [](PasteTest& T) {
             T.SetOption(cloAddRowsOnPaste);
             T.Grid->SetCellBudget(1000);
             T.OfferCells([](TCarrelonClipboardCells& L) {
                 L.AddCell()->SetValue(Variant("first"));
                 // Row 100000 with row growth on would need far more cells than the budget of 1000
                 // allows.
                 L.AddCell()->SetRow(100000);
             });
         }},
        {"bad colour",
         [](PasteTest& T) {
             T.OfferCells([](TCarrelonClipboardCells& L) {
                 L.AddCell()->SetValue(Variant("first"));
                 L.AddCell()->SetColor(0x7F000000);
             });
         }},
        {"a value no cell can show",
         [](PasteTest& T) {
             T.OfferCells([](TCarrelonClipboardCells& L) {
                 L.AddCell()->SetValue(Variant("first"));
                 L.AddCell()->SetValue(Variant(TDateTime(1e12)));
             });
         }},
        {"an error value",
         [](PasteTest& T) {
             T.OfferCells(
                 [](TCarrelonClipboardCells& L) { L.AddCell()->SetValue(Variant::MakeError(5)); });
         }},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        // Two cases lower the budget, so it is reset here to keep one case's budget out of the
        // next.
        Grid->SetCellBudget(TCarrelon::DefaultCellBudget);
        Clipboard()->Clear();
        K.Offer(*this);
        // The focus check also passes when the grid already stands on (2,2).
        ASSERT_TRUE(Grid->FocusCell(2, 2) || Grid->GetCol() == 2);
        const AnsiString Before = Snapshot(Grid);
        // Both entry points are tried, the grid's and the cell's, and both must refuse.
        EXPECT_FALSE(Grid->PasteFromClipboard());
        EXPECT_FALSE(C(2, 2)->PasteFromClipboard());
        EXPECT_EQ(Snapshot(Grid), Before);
        ExpectModelSound();
    }
}

TEST_F(PasteTest, AStreamNamingAnotherRegisteredClassBuildsNothing) {
    Register();
    // The grid's own class, as the application registered it, made through a counting factory.
    static int Made = 0;
    // The factory is a captureless lambda, so it counts through the static Made, which goes up for
    // every grid built through this class.
    static TComponentClassInfo Counted{"TCarrelon", [](TComponent* Owner) -> TComponent* {
                                           ++Made;
                                           return new TCarrelon(Owner);
                                       }};
    {
        // The source grid exists only long enough to put its stream on the clipboard.
        TCarrelon Source(nullptr);
        Clipboard()->SetComponent(&Source);
    }
    // The counting class is registered after the copy, so any grid made while pasting shows up in
    // Made.
    RegisterClass(&Counted);
    Made = 0;
    ASSERT_TRUE(Grid->FocusCell(2, 2));
    const AnsiString Before = Snapshot(Grid);
    const int Owned = Grid->GetComponentCount();
    EXPECT_FALSE(Grid->PasteFromClipboard());
    EXPECT_FALSE(C(2, 2)->PasteFromClipboard());
    EXPECT_EQ(Made, 0) << "a grid was built from the clipboard's stream";
    EXPECT_EQ(Snapshot(Grid), Before);
    // Neither paste may build a grid, change a slot or add a component owned by the grid.
    EXPECT_EQ(Grid->GetComponentCount(), Owned);
    Register();
}

TEST_F(PasteTest, StatedMinimaAreRecomputedFromTheCells) {
    OfferCells([](TCarrelonClipboardCells& L) {
        L.SetMinCol(100);  // a child lies left of it: the offsets come from the children
        L.SetMinRow(-5);
        TCarrelonClipboardCell* A = L.AddCell();
        A->SetCol(3);
        A->SetRow(3);
        A->SetValue(Variant("a"));
        TCarrelonClipboardCell* B = L.AddCell();
        B->SetCol(4);
        B->SetRow(4);
        B->SetValue(Variant("b"));
    });
    // The stated minimum column 100 and row -5 are ignored. The lowest child is at (3,3), so
    // pasted at (2,2), A lands on (2,2) and B, one column and one row further, lands on (3,3).
    ASSERT_TRUE(Grid->FocusCell(2, 2));
    EXPECT_TRUE(Grid->PasteFromClipboard());
    EXPECT_EQ(C(2, 2)->GetText(), "a");
    EXPECT_EQ(C(3, 3)->GetText(), "b");
}

}  // namespace
}  // namespace carrelon::test
