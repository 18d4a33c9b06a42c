// Copying cells to the clipboard, cutting them and clearing the selection: the record each cell
// becomes, the text other programs read, the cells a cut leaves and the events it fires.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <memory>
#include <string>
#include <vector>

#include "grid/Carrelon.h"
#include "grid/editing/CarrelonInplaceEditor.h"
#include "grid/editing/EditorState.h"
#include "platform/controls/Streaming.h"
#include "platform/controls/WinUser.h"
#include "platform/devices/Clipboard.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/CarrelonTestAccess.h"
#include "tests/support/ControlsTestSupport.h"
#include "tests/support/GridFixture.h"
#include "tests/support/SettingScopes.h"

namespace carrelon::test {
namespace {

using Access = TCarrelonTestAccess;

// A blank bitmap, 4 by 3 unless told otherwise; callers use it only to give a cell a graphic.
std::unique_ptr<TBitmap> SmallBitmap(int W = 4, int H = 3) {
    auto B = std::make_unique<TBitmap>();
    B->SetSize(W, H);
    return B;
}

// The clipboard's component, as the paste reads it.
std::unique_ptr<TComponent> ClipboardComponent() {
    // Takes ownership of the component read from the clipboard, so each record is freed when the
    // test's pointer goes.
    return std::unique_ptr<TComponent>(Clipboard()->GetComponent(nullptr, nullptr));
}

class ClipboardTest : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        // Six columns and eight rows. Clearing the clipboard keeps a format left by an earlier
        // test from answering HasFormat.
        Grid->SetColCount(6);
        Grid->SetRowCount(8);
        Clipboard()->Clear();
    }
    void TearDown() override {
        // Checks the grid's model before the base teardown destroys the grid, so every cut and
        // merge below is followed by that check.
        ExpectModelSound();
        GridFixture::TearDown();
    }
    // Column first, then row, as everywhere in these tests.
    TCarrelonCell* C(int Col, int Row) const { return Grid->GetCells(Col, Row); }
    // Fills the selected-cell list directly, in the given order, without moving the current cell
    // or the anchor. This lets tests use list orders and cell sets that SetSelection cannot make.
    void Select(std::initializer_list<std::pair<int, int>> Slots) {
        TSelectedCellList& L = Access::List(Grid->GetSelectedCells());
        L.Clear();
        for (auto [k, r] : Slots)
            L.Add(C(k, r));
    }
};

// ---- the clipboard record ------------------------------------------------------------------

TEST_F(ClipboardTest, RecordCarriesEffectiveAttributesBordersAndOwnSelectedColours) {
    // Alignment and colour are set on the column, not the cell: the record reports the values the
    // cell shows, not only its own.
    Grid->GetCols(2)->SetTextAlignment(taCenter);  // inherited, so the record carries it
    Grid->GetCols(2)->SetColor(clAqua);
    TCarrelonCell* X = C(2, 3);
    X->SetText("text");
    X->SetHint("a hint");
    X->SetTextLayout(tlBottom);
    X->SetGraphicAlignment(taRightJustify);
    X->SetGraphicLayout(tlCenter);
    X->SetMaxLength(12);
    X->SetReadOnly(true);
    X->SetWordWrap(false);
    X->SetCheckBox(true);
    X->SetCheckBoxChecked(true);
    X->SetCheckBoxAlignment(taCenter);
    X->GetInnerBorder()->SetWidth(3);
    X->GetInnerBorder()->SetColor(clRed);
    X->SetSelectedColor(clYellow);
    X->GetFont()->SetName("Liberation Serif");
    X->GetFont()->SetColor(clNavy);
    // The object lives on the stack, so the cell lets go of it right after the copy. The record
    // must still show no object.
    TObject Attached;
    X->SetObject(&Attached);
    ASSERT_TRUE(X->CopyToClipboard());
    X->SetObject(nullptr);

    auto Read = ClipboardComponent();
    auto* S = dynamic_cast<TCarrelonClipboardCell*>(Read.get());
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(S->GetCol(), 2);
    EXPECT_EQ(S->GetRow(), 3);
    EXPECT_EQ(S->GetValue().AsString(), "text");
    EXPECT_EQ(S->GetHint(), "a hint");
    EXPECT_EQ(S->GetColor(), clAqua);
    EXPECT_EQ(S->GetTextAlignment(), taCenter);
    EXPECT_EQ(S->GetTextLayout(), tlBottom);
    EXPECT_EQ(S->GetGraphicAlignment(), taRightJustify);
    EXPECT_EQ(S->GetGraphicLayout(), tlCenter);
    EXPECT_EQ(S->GetMaxLength(), 12);
    EXPECT_TRUE(S->GetReadOnly());
    EXPECT_FALSE(S->GetWordWrap());
    EXPECT_TRUE(S->GetCheckBox());
    EXPECT_TRUE(S->GetCheckBoxChecked());
    EXPECT_EQ(S->GetCheckBoxAlignment(), taCenter);
    EXPECT_EQ(S->GetInnerBorderWidth(), 3);
    EXPECT_EQ(S->GetInnerBorderColor(), clRed);
    EXPECT_EQ(S->GetOuterBorderWidth(), 0);  // the cell has none
    EXPECT_EQ(S->GetSelectedColor(), clYellow);
    EXPECT_EQ(S->GetSelectedFontColor(), clDefault);  // not the grid's
    EXPECT_FALSE(S->GetButton());
    EXPECT_EQ(S->GetFont()->GetName(), "Liberation Serif");
    EXPECT_EQ(S->GetFont()->GetColor(), clNavy);
    EXPECT_EQ(S->GetCellObject(), nullptr);  // attached objects never travel
    EXPECT_EQ(S->GetGraphic(), nullptr);
}

// A plain test with no grid and no copy beforehand, so only what runs at startup can have
// registered the two classes.
TEST(ClipboardClassesTest, AreRegisteredBeforeAnyCopyOrPaste) {
    // Nothing else registers them: a program can read the clipboard's cells from the start.
    EXPECT_NE(GetClass("TCarrelonClipboardCell"), nullptr);
    EXPECT_NE(GetClass("TCarrelonClipboardCells"), nullptr);
}

TEST_F(ClipboardTest, RecordCarriesTheWholeFontTheOuterBorderAButtonAndOwnColours) {
    TCarrelonCell* X = C(1, 2);
    X->SetText("b");
    X->SetButton(true);
    X->GetOuterBorder()->SetWidth(4);
    X->GetOuterBorder()->SetColor(clGreen);
    X->SetSelectedColor(clMaroon);
    X->SetSelectedFontColor(clLime);
    TFont F;
    F.SetName("Liberation Mono");
    // A negative height; the record must keep its sign.
    F.SetHeight(-17);
    F.SetStyle(TFontStyles{fsBold, fsItalic, fsUnderline});
    F.SetCharset(SYMBOL_CHARSET);
    F.SetPitch(fpFixed);
    F.SetColor(clPurple);
    X->SetFont(&F);
    ASSERT_TRUE(X->CopyToClipboard());

    auto Read = ClipboardComponent();
    auto* S = dynamic_cast<TCarrelonClipboardCell*>(Read.get());
    ASSERT_NE(S, nullptr);
    EXPECT_TRUE(S->GetButton());
    EXPECT_EQ(S->GetOuterBorderWidth(), 4);
    EXPECT_EQ(S->GetOuterBorderColor(), clGreen);
    EXPECT_EQ(S->GetInnerBorderWidth(), 0);
    EXPECT_EQ(S->GetSelectedColor(), clMaroon);
    EXPECT_EQ(S->GetSelectedFontColor(), clLime);
    const TFont* R = S->GetFont();
    EXPECT_EQ(R->GetName(), "Liberation Mono");
    EXPECT_EQ(R->GetHeight(), -17);
    EXPECT_EQ(R->GetStyle(), (TFontStyles{fsBold, fsItalic, fsUnderline}));
    EXPECT_EQ(R->GetCharset(), SYMBOL_CHARSET);
    EXPECT_EQ(R->GetPitch(), fpFixed);
    EXPECT_EQ(R->GetColor(), clPurple);
}

TEST_F(ClipboardTest, ValuesKeepTheirVariantTypeThroughTheStream) {
    // The list covers widths where a narrowing would show, e.g. 1<<40 needs more than 32 bits and
    // 4000000000 is above a signed int's maximum. Each type must come back unchanged.
    const std::vector<Variant> Values{
        Variant(),
        Variant("text"),
        Variant(42),
        Variant(static_cast<long long>(7)),
        Variant(static_cast<long long>(1) << 40),
        Variant(2.5),
        Variant(static_cast<float>(1.5f)),
        Variant(static_cast<short>(-3)),
        Variant(static_cast<unsigned char>(200)),
        Variant(static_cast<unsigned short>(60000)),
        Variant(static_cast<unsigned int>(4000000000u)),
        Variant(static_cast<signed char>(-5)),
        Variant(true),
        Variant(Currency::FromRaw(123456)),
        Variant(TDateTime(45000.5)),
        Variant::MakeOleStr("wide text"),
    };
    for (const Variant& V : Values) {
        // Labels each failure with the variant's type code.
        SCOPED_TRACE(std::to_string(V.Type()));
        TCarrelonCell* X = C(1, 1);
        // The same cell is reused and overwritten for every value, so each copy replaces the
        // clipboard's record.
        Access::StoreValue(X, V);
        ASSERT_TRUE(X->CopyToClipboard());
        auto Read = ClipboardComponent();
        auto* S = dynamic_cast<TCarrelonClipboardCell*>(Read.get());
        ASSERT_NE(S, nullptr);
        EXPECT_EQ(S->GetValue().Type(), V.Type());
        // Empty values are compared by emptiness, not by ==.
        EXPECT_TRUE(S->GetValue().IsEmpty() ? V.IsEmpty() : S->GetValue() == V);
    }
}

TEST_F(ClipboardTest, SeveralCellsBecomeOneListWithItsMinimaAndNoGraphic) {
    C(1, 1)->SetText("a");
    C(3, 2)->SetText("b");
    C(3, 2)->SetGraphic(SmallBitmap().get());
    // Listed out of order: (3,2) first. The minima come from different cells, column 1 and row 1
    // both from (1,1).
    Select({{3, 2}, {1, 1}});
    ASSERT_TRUE(Grid->GetSelectedCells()->CopyToClipboard());
    // With several cells no bitmap is offered, though the cell's own record still carries its
    // graphic.
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
    auto Read = ClipboardComponent();
    auto* L = dynamic_cast<TCarrelonClipboardCells*>(Read.get());
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->GetMinCol(), 1);
    EXPECT_EQ(L->GetMinRow(), 1);
    ASSERT_EQ(L->GetCellCount(), 2);
    EXPECT_EQ(L->GetCell(0)->GetCol(), 3);  // in the list's order
    EXPECT_NE(L->GetCell(0)->GetGraphic(), nullptr);
    EXPECT_EQ(L->GetCell(1)->GetValue().AsString(), "a");
}

// A single cell with a bitmap offers three formats: the record, text and the bitmap.
TEST_F(ClipboardTest, OneCellOffersItsGraphicUnlessItIsAnIcon) {
    C(1, 1)->SetGraphic(SmallBitmap().get());
    ASSERT_TRUE(C(1, 1)->CopyToClipboard());
    EXPECT_TRUE(Clipboard()->HasFormat(CF_COMPONENT));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));

    // An icon made the way a program writes one.
    QImage Image(8, 8, QImage::Format_ARGB32);
    Image.fill(Qt::red);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&Buffer, "ICO").write(Image));
    TIcon Icon;
    Icon.LoadFromData(std::vector<Byte>(Bytes.begin(), Bytes.end()));
    C(2, 2)->SetGraphic(&Icon);
    ASSERT_TRUE(C(2, 2)->CopyToClipboard());
    EXPECT_TRUE(Clipboard()->HasFormat(CF_COMPONENT));
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
}

// ---- the text ------------------------------------------------------------------------------

TEST_F(ClipboardTest, TextQuotesMultiLineFieldsAndLaysOutTheBoundingBlock) {
    struct Case {
        const char* Name;
        std::vector<std::pair<std::pair<int, int>, const char*>> Cells;
        const char* Text;
    };
    // For the two-cell cases the block spans columns 1 to 3 and rows 1 to 2. Row 1 is "a", "", ""
    // giving "a\t\t", row 2 is "", "", "b" giving "\t\tb". Rows are joined by \r\n. A multi-line
    // field turns \r\n into \n inside quotes and doubles its quotes. A field without a break is
    // left as it is.
    const std::vector<Case> Cases{
        {"one cell of two lines", {{{1, 1}, "one\r\ntwo"}}, "\"one\ntwo\""},
        {"doubled quotes", {{{1, 1}, "say \"hi\"\r\nnow"}}, "\"say \"\"hi\"\"\nnow\""},
        {"a quote without a break stays raw", {{{1, 1}, "5\" pipe"}}, "5\" pipe"},
        {"unlisted slots are empty, no break after the last row",
         {{{1, 1}, "a"}, {{3, 2}, "b"}},
         "a\t\t\r\n\t\tb"},
        {"list order does not matter", {{{3, 2}, "b"}, {{1, 1}, "a"}}, "a\t\t\r\n\t\tb"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        // Only the list is cleared between cases; text left in cells from an earlier case does not
        // appear because those cells are not listed.
        Access::List(Grid->GetSelectedCells()).Clear();
        for (auto& [Slot, Text] : K.Cells) {
            C(Slot.first, Slot.second)->SetText(Text);
            Access::List(Grid->GetSelectedCells()).Add(C(Slot.first, Slot.second));
        }
        ASSERT_TRUE(Grid->GetSelectedCells()->CopyToClipboard());
        EXPECT_EQ(Clipboard()->GetAsText(), K.Text);
    }
}

TEST_F(ClipboardTest, MergedCellGivesItsTextOnceAtItsTopLeftSlot) {
    // The merge covers columns and rows 1 to 2. The selection's six slots hold four of the merge
    // and (3,1), (3,2), so the record lists 3 cells: the merge once, plus the two in column 3.
    MakeMergedCell(Grid, 1, 1, 2, 2)->SetText("m");
    C(3, 1)->SetText("x");
    ASSERT_TRUE(Grid->SetSelection(1, 1, 3, 2));
    ASSERT_TRUE(Grid->GetSelectedCells()->CopyToClipboard());
    EXPECT_EQ(Clipboard()->GetAsText(), "m\t\tx\r\n\t\t");
    auto Read = ClipboardComponent();
    EXPECT_EQ(dynamic_cast<TCarrelonClipboardCells*>(Read.get())->GetCellCount(), 3);
}

TEST_F(ClipboardTest, WholeGridCopyLeavesOutTheHeadingsButKeepsOtherFixedCells) {
    // Column 0 and row 0 are the spreadsheet headings and are left out. Row 1 is fixed but not a
    // heading, so it stays. Each text is column digit then row digit, so "11" is column 1, row 1.
    Grid->SetColCount(3);
    Grid->SetRowCount(3);
    Grid->SetFixedRows(2);
    Grid->SetSpreadsheetHeaders(true);
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 3; ++r)
            C(k, r)->SetText(std::to_string(k) + std::to_string(r));
    ASSERT_TRUE(Grid->CopyToClipboard());
    EXPECT_EQ(Clipboard()->GetAsText(), "11\t21\r\n12\t22");
}

// A merged cell that starts in the heading row or column still covers slots of the area.
TEST_F(ClipboardTest, WholeGridCopyKeepsMergedCellsThatStartInTheHeadings) {
    // The copied area is columns 1 to 3, rows 1 to 2. "A" covers (0,2) and (1,2). "B" covers (3,0)
    // and (3,1).
    Grid->SetColCount(4);
    Grid->SetRowCount(3);
    Grid->SetFixedRows(2);
    Grid->SetFixedCols(2);
    Grid->SetSpreadsheetHeaders(true);
    MakeMergedCell(Grid, 0, 2, 1, 2)->SetText("A");  // heading column and the next
    MakeMergedCell(Grid, 3, 0, 3, 1)->SetText("B");  // heading row and the next
    C(2, 1)->SetText("21");
    ASSERT_TRUE(Grid->CopyToClipboard());
    auto Read = ClipboardComponent();
    auto* L = dynamic_cast<TCarrelonClipboardCells*>(Read.get());
    ASSERT_NE(L, nullptr);
    std::vector<std::pair<int, int>> Places;
    std::vector<std::string> Texts;
    for (int i = 0; i < L->GetCellCount(); ++i) {
        Places.emplace_back(L->GetCell(i)->GetCol(), L->GetCell(i)->GetRow());
        Texts.push_back(VarToStr(L->GetCell(i)->GetValue()));
    }
    // The walk goes column by column, top to bottom. A merged cell is listed once, at its own
    // start slot, even when that slot is in the headings. Column 1 gives (1,1) then "A" at (0,2).
    // Column 3 gives "B" at (3,0) then (3,2).
    EXPECT_EQ(Places,
              (std::vector<std::pair<int, int>>{{1, 1}, {0, 2}, {2, 1}, {2, 2}, {3, 0}, {3, 2}}));
    EXPECT_EQ(Texts, (std::vector<std::string>{"", "A", "21", "", "B", ""}));
}

TEST_F(ClipboardTest, CopyRefusedWithoutCellsOrWithTheEditorKeptOpen) {
    // With the list empty the copy returns false, and nothing reaches the clipboard, which SetUp
    // cleared.
    Access::List(Grid->GetSelectedCells()).Clear();
    EXPECT_FALSE(Grid->GetSelectedCells()->CopyToClipboard());
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
}

// ---- cut -----------------------------------------------------------------------------------

class TFreedProbe : public TObject {
public:
    // Sets the caller's flag when destroyed. The flag must outlive the probe.
    explicit TFreedProbe(bool& Freed) : FFreed(Freed) {}
    ~TFreedProbe() override { FFreed = true; }

private:
    bool& FFreed;
};

TEST_F(ClipboardTest, CellCutSplitsEmptiesAndDropsFormattingWithOneEvent) {
    TCarrelonCell* X = MakeMergedCell(Grid, 2, 2, 3, 3);
    X->SetText("gone");
    X->SetColor(clRed);
    X->GetOuterBorder()->SetWidth(2);
    // With this option the cut frees the cell's attached object, which the probe reports.
    Grid->SetOptions(Grid->GetOptions() + TCarrelonOptions{cloFreeCellObjects});
    bool Freed = false;
    X->SetObject(new TFreedProbe(Freed));
    std::vector<std::pair<int, int>> Cuts;
    Grid->OnCellCut = [&](TCarrelon*, int K, int R) { Cuts.emplace_back(K, R); };
    // The 2-by-2 merge raises one event, at its start slot, and is split back into single cells.
    ASSERT_TRUE(X->CutToClipboard());
    EXPECT_EQ(Clipboard()->GetAsText(), "gone");
    EXPECT_EQ(Cuts, (std::vector<std::pair<int, int>>{{2, 2}}));
    EXPECT_FALSE(X->IsMerged());
    EXPECT_TRUE(X->IsEmpty());
    EXPECT_FALSE(Access::HasProperties(X));
    // With its own properties gone, the cell shows its column's colour again.
    EXPECT_EQ(X->GetColor(), Grid->GetCols(2)->GetColor());
    EXPECT_TRUE(Freed);
    // The merge's other slots now hold cells of their own.
    EXPECT_NE(C(3, 3), X);
}

TEST_F(ClipboardTest, CellCutStopsWhenTheMergeCannotBeSplit) {
    TCarrelonCell* X = MakeMergedCell(Grid, 2, 2, 3, 3);
    X->SetText("kept");
    bool Cut = false;
    Grid->OnCellCut = [&](TCarrelon*, int, int) { Cut = true; };
    {
        // As the comment further down reads the argument, no new cell may be made inside this
        // block. The split fails, and the cut leaves the cell as it was. The block closes before
        // the checks so they run normally.
        TCellAllocationFailure Failure(0);
        EXPECT_FALSE(X->CutToClipboard());
    }
    EXPECT_FALSE(Cut);
    EXPECT_EQ(X->GetText(), "kept");
    EXPECT_EQ(C(3, 3), X);  // every slot still holds the merged cell
    EXPECT_EQ(X->GetEndCol(), 3);
    EXPECT_EQ(X->GetEndRow(), 3);
}

TEST_F(ClipboardTest, SelectionCutGivesEveryCoveredSlotItsOwnCellAndOneEventPerVisibleSlot) {
    TCarrelonCell* M = MakeMergedCell(Grid, 1, 1, 3, 2);
    M->SetText("m");
    C(4, 1)->SetText("x");
    // Hiding visible column 2 takes out the merge's middle absolute column. The merge then spans
    // visible columns 1 and 2, and "x" moves from 4 to 3.
    ASSERT_TRUE(Grid->HideColumn(2));  // the merge now shows columns 1 and 2 (was 3)
    ASSERT_TRUE(Grid->SetSelection(1, 1, 3, 1));
    std::vector<std::pair<int, int>> Cuts;
    Grid->OnCellCut = [&](TCarrelon*, int K, int R) { Cuts.emplace_back(K, R); };
    const long long Before = Access::LiveCells();
    ASSERT_TRUE(Grid->GetSelectedCells()->CutToClipboard());
    // One event per visible slot of the merge, at (1,1), (1,2), (2,1) and (2,2), then one for "x"
    // at visible (3,1). No event comes for the hidden column.
    EXPECT_EQ(Cuts, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}}));
    // Six slots (the hidden column's included) for the merge, one for the single cell.
    EXPECT_EQ(Access::LiveCells(), Before - 2 + 7);
    EXPECT_NE(Grid->GetAbsoluteCells(2, 1), Grid->GetAbsoluteCells(1, 1));
    EXPECT_TRUE(C(3, 1)->IsEmpty());
    // After the cut the list holds only the current cell, and the anchor moves there too.
    EXPECT_EQ(Listed(Grid), (std::vector<std::pair<int, int>>{{Grid->GetCol(), Grid->GetRow()}}));
    const TGridCoord Anchor = Access::Internals(Grid).ReadFAnchor();
    EXPECT_EQ(Anchor.X, Grid->GetCol());
    EXPECT_EQ(Anchor.Y, Grid->GetRow());
    // The text is the visible block of row 1: "m", the empty second visible column of the merge,
    // then "x".
    EXPECT_EQ(Clipboard()->GetAsText(), "m\t\tx");
}

TEST_F(ClipboardTest, SelectionCutEndsWhenTheCutHandlerSelectsMoreCells) {
    // The application merges the current row on every cut, so that the merged cell is listed
    // again each time; the cut takes only what was listed when it began.
    ASSERT_TRUE(Grid->FocusCell(2, 2));
    C(2, 2)->SetText("a");
    int Calls = 0;
    Grid->OnCellCut = [&](TCarrelon* G, int, int) {
        // Stops the handler's work after 100 calls, so a cut that keeps finding new cells still
        // ends.
        if (++Calls > 100) return;  // a cut that loops ends here instead of running forever
        G->MergeHoriz(G->GetCol(), G->GetColCount() - 1, G->GetRow(), ",");
    };
    ASSERT_TRUE(Grid->GetSelectedCells()->CutToClipboard());
    EXPECT_EQ(Calls, 1) << "one cell was listed when the cut began";
    EXPECT_EQ(Clipboard()->GetAsText(), "a");
    EXPECT_EQ(C(2, 2)->GetEndCol(), Grid->GetColCount() - 1) << "the handler's merge stays";
}

TEST_F(ClipboardTest, SelectionCutStopsItsEventsAtTheColumnsAHandlerLeaves) {
    // One cell over columns 2 to 5 of row 2, listed by itself below.
    ASSERT_TRUE(Grid->MergeHoriz(2, 5, 2, ","));
    Select({{2, 2}});
    std::vector<std::pair<int, int>> Outside;
    int Calls = 0;
    Grid->OnCellCut = [&](TCarrelon* G, int K, int R) {
        ++Calls;
        if (K >= G->GetColCount() || R >= G->GetRowCount()) Outside.emplace_back(K, R);
        // Each event shrinks the grid, so the cut must check the grid's bounds again before each
        // further event. The handler records any slot it is handed outside those bounds.
        G->SetColCount(3);  // the cut cell's columns 3 to 5 go
    };
    ASSERT_TRUE(Grid->GetSelectedCells()->CutToClipboard());
    EXPECT_EQ(Calls, 1) << "only column 2 of the cut cell is left after the first event";
    EXPECT_TRUE(Outside.empty()) << Outside.size() << " events for slots outside the grid";
    EXPECT_EQ(Grid->GetColCount(), 3);
}

TEST_F(ClipboardTest, SelectionCutOfACellWithNoVisibleColumnReplacesItSilently) {
    // Absolute columns 2 and 3 hidden: the merge over them has no visible column.
    TCarrelonCell* Hidden = MakeMergedCell(Grid, 2, 2, 3, 3);
    Hidden->SetText("hidden");
    C(1, 1)->SetText("shown");
    ASSERT_TRUE(Grid->HideColumn(2));
    // The first call hides absolute column 2, after which column 3 becomes visible column 2 and
    // the second call hides it. The merge then has no visible start column, and GetStartCol gives
    // -1.
    ASSERT_TRUE(Grid->HideColumn(2));
    ASSERT_EQ(Hidden->GetStartCol(), -1);
    Select({{1, 1}});
    // Added by hand, since no selection call can reach a cell that has no visible column.
    Access::List(Grid->GetSelectedCells()).Add(Hidden);
    std::vector<std::pair<int, int>> Cuts;
    Grid->OnCellCut = [&](TCarrelon*, int K, int R) { Cuts.emplace_back(K, R); };
    ASSERT_TRUE(Grid->GetSelectedCells()->CutToClipboard());
    // The hidden cell raises no event and adds nothing to the text; only "shown" is reported.
    EXPECT_EQ(Cuts, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(Clipboard()->GetAsText(), "shown");
    // Each of its four slots holds an empty cell of its own.
    for (int a = 2; a <= 3; ++a)
        for (int r = 2; r <= 3; ++r) {
            SCOPED_TRACE(std::to_string(a) + "," + std::to_string(r));
            TCarrelonCell* Slot = Grid->GetAbsoluteCells(a, r);
            EXPECT_TRUE(Slot->IsEmpty());
            EXPECT_FALSE(Slot->IsMerged());
        }
    EXPECT_NE(Grid->GetAbsoluteCells(2, 2), Grid->GetAbsoluteCells(3, 3));
}

TEST_F(ClipboardTest, SelectionCutStoppedForWantOfMemoryReportsFailure) {
    C(1, 1)->SetText("a");
    C(2, 1)->SetText("b");
    C(3, 1)->SetText("c");
    // The current cell is moved away from the three listed cells, so it is not one of them.
    ASSERT_TRUE(Grid->FocusCell(4, 4));
    Select({{1, 1}, {2, 1}, {3, 1}});
    const TGridCoord AnchorBefore = Access::Internals(Grid).ReadFAnchor();
    {
        // One new cell for the first cut cell, none for the second.
        TCellAllocationFailure Failure(1);
        EXPECT_FALSE(Grid->GetSelectedCells()->CutToClipboard());
    }
    // The failure is reported once as a message, and the cut returns false.
    EXPECT_EQ(Messages, (std::vector<AnsiString>{"Out of memory"}));
    EXPECT_TRUE(C(1, 1)->IsEmpty());
    EXPECT_EQ(C(2, 1)->GetText(), "b");
    EXPECT_EQ(C(3, 1)->GetText(), "c");
    // What was not cut stays selected, and the anchor where it was.
    EXPECT_EQ(Listed(Grid), (std::vector<std::pair<int, int>>{{2, 1}, {3, 1}}));
    const TGridCoord AnchorAfter = Access::Internals(Grid).ReadFAnchor();
    EXPECT_EQ(AnchorAfter.X, AnchorBefore.X);
    EXPECT_EQ(AnchorAfter.Y, AnchorBefore.Y);
    // The clipboard holds all three texts though only the first cell was emptied.
    EXPECT_EQ(Clipboard()->GetAsText(), "a\tb\tc");
}

TEST_F(ClipboardTest, SelectionCutRecalculatesOnce) {
    Grid->SetSpreadsheetEnabled(true);
    C(1, 1)->SetValue(Variant(4.0));
    // The formula reads the cut cell, so it shows 8 before the cut and 0 after.
    C(2, 4)->SetFormula("B2*2");
    EXPECT_EQ(C(2, 4)->GetText(), "8");
    int Recalculated = 0;
    Grid->OnRecalculated = [&](TObject*) { ++Recalculated; };
    Select({{1, 1}});
    ASSERT_TRUE(Grid->GetSelectedCells()->CutToClipboard());
    EXPECT_EQ(C(2, 4)->GetText(), "0");
    // The whole cut gives one recalculation, not one per cell.
    EXPECT_EQ(Recalculated, 1);
}

TEST_F(ClipboardTest, SelectionCutWithoutACurrentCellLeavesTheListEmpty) {
    // Making every row fixed leaves no current cell, so GetRow gives -1.
    Grid->SetFixedRows(Grid->GetRowCount());
    ASSERT_EQ(Grid->GetRow(), -1);
    Select({{1, 1}});
    // A distinct anchor is written so the test can show the cut leaves it alone when there is no
    // current cell to move it to.
    Access::Internals(Grid).WriteFAnchor({2, 3});
    ASSERT_TRUE(Grid->GetSelectedCells()->CutToClipboard());
    EXPECT_EQ(Grid->GetSelectedCells()->GetCount(), 0);
    const TGridCoord Anchor = Access::Internals(Grid).ReadFAnchor();
    EXPECT_EQ(Anchor.X, 2);
    EXPECT_EQ(Anchor.Y, 3);
}

// ---- clear ---------------------------------------------------------------------------------

TEST_F(ClipboardTest, ClearSelectionSkipsProtectedEmptyAndRefusedCells) {
    C(1, 1)->SetText("plain");
    C(2, 1)->SetText("read-only");
    C(2, 1)->SetReadOnly(true);
    C(3, 1)->SetText("check");
    C(3, 1)->SetCheckBox(true);
    C(4, 1)->SetText("button");
    C(4, 1)->SetButton(true);
    C(5, 1)->SetText("refused");
    C(1, 2)->SetGraphic(SmallBitmap().get());
    // (2,2) is listed but empty. (1,2) holds only a graphic and so counts as not empty.
    Select({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {1, 2}, {2, 2}});
    std::vector<std::pair<int, int>> Asked, Cleared;
    // Asked only for cells that are neither empty, read-only, a check box nor a button, in list
    // order. (5,1) is refused, so only (1,1) and (1,2) are cleared and reported.
    Grid->OnClearCell = [&](TCarrelon*, int K, int R, bool& CanClear) {
        Asked.emplace_back(K, R);
        CanClear = K != 5;
    };
    Grid->OnCellCleared = [&](TCarrelon*, int K, int R) { Cleared.emplace_back(K, R); };
    Grid->ClearSelection();
    EXPECT_EQ(Asked, (std::vector<std::pair<int, int>>{{1, 1}, {5, 1}, {1, 2}}));
    EXPECT_EQ(Cleared, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}}));
    EXPECT_TRUE(C(1, 1)->IsEmpty());
    EXPECT_TRUE(C(1, 2)->IsEmpty());
    EXPECT_EQ(C(2, 1)->GetText(), "read-only");
    EXPECT_EQ(C(3, 1)->GetText(), "check");
    EXPECT_EQ(C(4, 1)->GetText(), "button");
    EXPECT_EQ(C(5, 1)->GetText(), "refused");
}

// The editor open on a selected cell, with the application refusing to leave it.
class ClipboardEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A grid on its own form that has focus and has handled its pending events, so that an
        // editor can open on it.
        Grid = Form.Add<TTestGrid>(0, 0, 380, 280);
        Grid->SetFocus();
        ProcessPendingEvents();
        Grid->GetCells(1, 1)->SetText("old");
        OpenRefusingEditor(Grid, "new");
    }
    TTestForm Form;
    TTestGrid* Grid = nullptr;
};

TEST_F(ClipboardEditorTest, EveryClipboardOperationIsRefusedWhileTheEditorStaysOpen) {
    // Set first so the test can show that no operation below writes to the clipboard.
    Clipboard()->SetAsText("pasted");
    EXPECT_FALSE(Grid->CopyToClipboard());
    EXPECT_FALSE(Grid->GetSelectedCells()->CopyToClipboard());
    EXPECT_FALSE(Grid->GetSelectedCells()->CutToClipboard());
    EXPECT_FALSE(Grid->GetCells(1, 1)->CutToClipboard());
    EXPECT_FALSE(Grid->PasteFromClipboard());
    // Clearing is refused too: the cell keeps "old" and the editor stays open.
    Grid->ClearSelection();
    EXPECT_EQ(Grid->GetCells(1, 1)->GetText(), "old");
    EXPECT_EQ(Clipboard()->GetAsText(), "pasted");
    EXPECT_TRUE(Grid->GetEditorMode());
}

TEST(ClipboardAlwaysShowEditorTest, CellCutReopensTheEditorOnlyOverTheEmptiedCell) {
    TTestForm Form;
    auto* Grid = Form.Add<TTestGrid>(0, 0, 380, 280);
    Grid->SetFocus();
    ProcessPendingEvents();
    TCarrelonCell* X = MakeMergedCell(Grid, 1, 1, 2, 1);
    X->SetText("gone");
    // Either the focus move succeeds or the current column is already 1; both let the cut below
    // act on the current cell.
    ASSERT_TRUE(Grid->FocusCell(1, 1) || Grid->GetCol() == 1);
    Grid->SetOptions(Grid->GetOptions() + TCarrelonOptions{cloAlwaysShowEditor});
    // The editor is closed first, so the editor mode seen after the cut can only come from the cut
    // reopening it.
    Grid->SetEditorMode(false);
    ASSERT_FALSE(Grid->GetEditorMode());
    ASSERT_TRUE(X->CutToClipboard());
    EXPECT_EQ(Clipboard()->GetAsText(), "gone");
    EXPECT_TRUE(X->IsEmpty());
    // The editor opens again at the end, on the emptied cell.
    ASSERT_TRUE(Grid->GetEditorMode());
    // The reopened editor starts empty, and closing it after typing writes "new" into the emptied
    // start slot (1,1).
    EXPECT_EQ(Access::Internals(Grid).EditorState().FInplaceEditor->GetText(), "");
    TypeText(Access::Internals(Grid).EditorState().FInplaceEditor, "new");
    Grid->SetEditorMode(false);
    EXPECT_EQ(Grid->GetCells(1, 1)->GetText(), "new");
}

TEST(ClipboardKeysTest, CtrlCCtrlVShiftDelAndDelReachTheClipboardOperations) {
    TTestForm Form;
    auto* Grid = Form.Add<TTestGrid>(0, 0, 380, 280);
    Grid->SetFocus();
    ProcessPendingEvents();
    Grid->GetCells(1, 1)->SetText("moved");
    // Ctrl+C copies the current cell, which the test takes to be (1,1).
    PressKey(Grid, 'C', TShiftState{ssCtrl});
    EXPECT_EQ(Clipboard()->GetAsText(), "moved");
    ASSERT_TRUE(Grid->FocusCell(2, 2));
    PressKey(Grid, 'V', TShiftState{ssCtrl});
    EXPECT_EQ(Grid->GetCells(2, 2)->GetText(), "moved");
    // Del clears the focused cell without using the clipboard, which still holds "moved".
    PressKey(Grid, VK_DELETE);
    EXPECT_TRUE(Grid->GetCells(2, 2)->IsEmpty());
    ASSERT_TRUE(Grid->FocusCell(1, 1));
    // Shift+Del cuts (1,1). Its text is the same "moved", and Shift+Ins then pastes it at (3,3).
    PressKey(Grid, VK_DELETE, TShiftState{ssShift});
    EXPECT_TRUE(Grid->GetCells(1, 1)->IsEmpty());
    ASSERT_TRUE(Grid->FocusCell(3, 3));
    PressKey(Grid, VK_INSERT, TShiftState{ssShift});
    EXPECT_EQ(Grid->GetCells(3, 3)->GetText(), "moved");
}

}  // namespace
}  // namespace carrelon::test
