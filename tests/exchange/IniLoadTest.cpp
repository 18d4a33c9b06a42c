/*
 * Tests loading a grid from its INI text: grids are filled, saved with SavedText and loaded into
 * another grid with LoadText, then compared by saving again or by reading properties. WithLine
 * edits a saved text one key at a time, so hand-written or malformed lines can be loaded.
 * FillEverything sets at least one value of each kind the text carries. The fixture builds extra
 * grids on the shared form and reads the grid's update count and INI-loading flag through the test
 * access class, so tests can check that a load leaves neither behind. Malformed text is expected
 * to throw EIniLoadError naming section, line and reason, and to leave the grid's saved text
 * unchanged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/Carrelon.h"
#include "grid/exchange/ExchangeState.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Locale.h"
#include "tests/support/CarrelonTestAccess.h"
#include "tests/support/GridFixture.h"
#include "tests/support/IniTestSupport.h"
#include "tests/support/PictureSamples.h"
#include "tests/support/TempFolder.h"

using namespace carrelon;
using namespace carrelon::test;

namespace {

// Replaces the line "Key=..." of the text's section, or adds it at the section's start.
std::string WithLine(std::string Text, const std::string& Section, const std::string& Line) {
    const std::string head = "[" + Section + "]\r\n";
    // A missing section is appended at the end, followed by a blank line, so a later WithLine call
    // on another section still finds where this one ends.
    const std::size_t at = Text.find(head);
    if (at == std::string::npos) return Text + head + Line + "\r\n\r\n";
    // The key keeps its "=": for the line "1 1=9" the key is "1 1=", which matches "1 1=..." but
    // not "1 10=...".
    const std::string key = Line.substr(0, Line.find('=') + 1);
    const std::size_t body = at + head.size();
    // The blank line closes the section, and a match past it belongs to a later section. If there
    // is no blank line, end is npos and any later match counts.
    const std::size_t end = Text.find("\r\n\r\n", body);
    // Starting two characters before the body lands on the header's own CRLF, so a key on the
    // section's first line is found as "\r\nKey=" too.
    const std::size_t old = Text.find("\r\n" + key, body - 2);
    if (old != std::string::npos && old < end) {
        // The replaced span runs from the key to the line's own CRLF, which stays in place.
        const std::size_t from = old + 2;
        Text.replace(from, Text.find("\r\n", from) - from, Line);
        return Text;
    }
    // Otherwise the line becomes the section's first line.
    return Text.insert(body, Line + "\r\n");
}

// A grid with something set of every kind the text carries.
void FillEverything(TCarrelon* G, TPopupMenu* Menu) {
    G->SetColCount(7);
    G->SetRowCount(8);
    G->SetFixedRows(2);
    G->SetDefaultColWidth(70);
    G->SetColor(clInfoBk);
    G->SetGridLineColor(clGray);
    G->SetSelectionColor(clNavy);
    G->SetBorderForText(3);
    G->SetGridLineWidth(255);  // the widest a grid takes
    G->SetSortColumn(2);
    G->SetSortIndicator(true);
    G->SetTabOptions(TCarrelonTabOptions{toTabOutOfGrid});
    G->SetHint("grid\r\nhint");
    G->SetShowHint(true);
    G->SetTag(-77);
    G->SetCursor(crHandPoint);
    G->SetDragMode(dmAutomatic);
    G->SetExportTag("<br>");
    TSizeConstraints C;
    C.MinWidth = 100;
    G->SetConstraints(C);
    // LoadedGridHoldsWhatWasSaved expects the loaded grid to point at the form's component named
    // "GridMenu", which Menu() creates only once.
    G->SetPopupMenu(Menu);
    // The font is changed on a copy and handed back with SetFont, not edited through GetFont().
    TFont F;
    F.Assign(G->GetFont());
    F.SetName("Liberation Serif");
    F.SetSize(11);
    G->SetFont(&F);
    G->GetPrintMargins()->SetLeft(0.1);
    G->GetPrintMargins()->SetBottom(0.05);
    G->GetPrintHeader()->GetLines()->Add("Head 1");
    G->GetPrintHeader()->GetLines()->Add("Head\r\n2");
    G->GetPrintHeader()->SetAlignment(taCenter);
    G->GetPrintFooter()->SetDistance(0.02);
    G->GetPrintFooter()->GetFont()->SetStyle(TFontStyles{fsItalic});
    G->SetPrintOptions(TCarrelonPrintOptions{poRepeatFixedCols, poRepeatFixedRows});

    // Every index here is set before column 4 is hidden at the end, so it is absolute. After
    // loading, visible indexes past column 4 are one lower: cell (5,4) reads back as (4,4) and
    // (6,5) as (5,5).
    TCarrelonCol* c1 = G->GetCols(1);
    c1->SetWidth(90);
    c1->SetMinWidth(20);
    c1->SetMovable(false);
    c1->SetGridLineColor(clRed);
    c1->SetFixedColor(clYellow);
    c1->SetTextAlignment(taRightJustify);
    c1->SetFixedGraphicLayout(tlBottom);
    c1->SetCheckBox(true);
    c1->SetFixedWordWrap(false);
    c1->SetMaxLength(40);
    TFont CF;
    CF.Assign(G->GetFont());
    CF.SetStyle(TFontStyles{fsBold});
    c1->SetFont(&CF);
    G->GetCols(2)->SetFixedButton(true);
    G->GetCols(2)->SetReadOnly(true);
    G->GetCols(3)->SetCheckBoxAlignment(taRightJustify);

    // With two fixed rows, row 2 is the first ordinary row. Its cells each hold a value of a
    // different Variant type.
    G->GetCells(1, 2)->SetText("text\r\nwith a break");
    G->GetCells(2, 2)->SetValue(Variant(12.75));
    G->GetCells(3, 2)->SetValue(Variant(TDateTime(45100.5)));
    G->GetCells(4, 2)->SetValue(Variant(Currency::FromRaw(99990000)));
    G->GetCells(5, 2)->SetValue(Variant(true));
    G->GetCells(6, 2)->SetValue(Variant(-3.0));
    G->GetCells(1, 3)->SetColor(clBlack);
    G->GetCells(1, 3)->SetSelectedFontColor(clHighlightText);
    G->GetCells(2, 3)->SetHint("cell\r\nhint");
    G->GetCells(2, 3)->GetFont()->SetColor(clGreen);
    G->GetCells(3, 3)->SetTextLayout(tlCenter);
    G->GetCells(3, 3)->SetMaxLength(8);
    G->GetCells(3, 3)->SetWordWrap(false);
    G->GetCells(4, 3)->SetCheckBox(true);
    G->GetCells(4, 3)->SetCheckBoxChecked(true);
    G->GetCells(4, 3)->SetCheckBoxAlignment(taLeftJustify);
    G->GetCells(5, 3)->SetButton(true);
    G->GetCells(6, 3)->SetReadOnly(true);
    G->GetCells(6, 3)->GetInnerBorder()->SetWidth(2);
    G->GetCells(6, 3)->GetOuterBorder()->SetColor(clBtnShadow);
    TBitmap B;
    B.SetSize(3, 2);
    B.SetTransparent(true);
    G->GetCells(5, 4)->SetGraphic(&B);
    G->GetCells(1, 5)->SetText("merged");
    // The merge spans columns 1 to 3 and rows 5 to 6, so after loading (2,5) and (1,6) return the
    // same cell object.
    EXPECT_TRUE(G->MergeRect({1, 5, 3, 6}, true, "", ""));
    G->SetSpreadsheetEnabled(true);
    // On reload its value is computed again from the loaded cells; the test expects 25.5, twice
    // the 12.75 stored above.
    G->GetCells(6, 5)->SetFormula("C3*2");
    G->SetRowHeights(4, 40);
    G->SetRowHeights(7, 70000);  // fitted to a tall text, past 16 bits
    EXPECT_TRUE(G->HideColumn(4));
}

// Adds helpers to GridFixture: more grids on the fixture's form, one shared popup menu, and read
// access to internal state that must be at rest after a load.
class IniLoadTest : public GridFixture {
protected:
    // Each new grid is owned by and placed on the fixture's form at 300 x 200.
    TCarrelon* NewGrid() {
        auto* G = new TCarrelon(Form.get());
        G->SetParent(Form.get());
        G->SetBounds(0, 0, 300, 200);
        return G;
    }
    // Repeated calls, such as one per pass of a loop, return the same menu found by its name.
    TPopupMenu* Menu() {
        if (auto* M = dynamic_cast<TPopupMenu*>(Form->FindComponent("GridMenu"))) return M;
        auto* M = new TPopupMenu(Form.get());
        M->SetName("GridMenu");
        return M;
    }
    // Tests expect 0 after any load, unless the caller itself disabled controls, as in
    // SpreadsheetModeAndLockSurviveAFailedLoad.
    int UpdateCount(TCarrelon* G) { return TCarrelonTestAccess::Internals(G).FUpdateCount; }
    // Set while an INI load runs; tests expect it cleared after success and failure alike.
    bool IniLoading(TCarrelon* G) {
        return TCarrelonTestAccess::Internals(G).ExchangeState().FIniLoading;
    }
};

// The whole save-load-save cycle runs under "." and "," as decimal separator, with the thousands
// separator set to the other. A number written in one form that was read with the wrong separator
// would change the second save.
TEST_F(IniLoadTest, EverySettingComesBackTheSameInAnyLocale) {
    for (const char separator : {'.', ','}) {
        TLocaleScope locale;
        FormatSettings.DecimalSeparator = separator;
        FormatSettings.ThousandSeparator = separator == '.' ? ',' : '.';
        TCarrelon* Source = NewGrid();
        // On the second pass Menu() returns the menu made on the first.
        FillEverything(Source, Menu());
        const std::string text = SavedText(Source);
        TCarrelon* Copy = NewGrid();
        ASSERT_TRUE(LoadText(Copy, text)) << separator;
        EXPECT_EQ(SavedText(Copy), text) << "decimal separator " << separator;
        std::string why;
        // CheckModelInvariants writes the broken rule into why, which is printed on failure.
        EXPECT_TRUE(TCarrelonTestAccess::CheckModelInvariants(Copy, &why)) << why;
        delete Source;
        delete Copy;
    }
}

TEST_F(IniLoadTest, LoadedGridHoldsWhatWasSaved) {
    TCarrelon* Source = NewGrid();
    FillEverything(Source, Menu());
    // The load goes into the fixture's Grid, not a fresh one, so the default grid's state must be
    // replaced.
    ASSERT_TRUE(LoadText(Grid, SavedText(Source)));
    ExpectModelSound();
    EXPECT_EQ(Grid->GetAbsoluteColCount(), 7);
    // 7 absolute columns but 6 visible, because FillEverything hid column 4.
    EXPECT_EQ(Grid->GetColCount(), 6);
    EXPECT_FALSE(Grid->GetAbsoluteCols(4)->GetVisible());
    EXPECT_EQ(Grid->GetRowCount(), 8);
    EXPECT_EQ(Grid->GetFixedRows(), 2);
    EXPECT_EQ(Grid->GetCells(1, 2)->GetText(), "text\r\nwith a break");
    EXPECT_EQ(Grid->GetCells(2, 2)->GetValue().Type(), varDouble);
    EXPECT_EQ(Grid->GetCells(3, 2)->GetValue().Type(), varDate);
    // Cells past column 4 are read by absolute index here, which matches the indexes used when
    // filling.
    EXPECT_EQ(Grid->GetAbsoluteCells(4, 2)->GetValue().Type(), varCurrency);
    EXPECT_EQ(Grid->GetAbsoluteCells(5, 2)->GetValue().Type(), varBoolean);
    EXPECT_TRUE(Grid->GetAbsoluteCells(5, 2)->GetValue().AsBoolean());
    EXPECT_EQ(Grid->GetAbsoluteCells(6, 2)->GetValue().AsDouble(), -3);
    EXPECT_EQ(Grid->GetCells(1, 3)->GetColor(), clBlack);
    EXPECT_EQ(Grid->GetCells(2, 3)->GetHint(), "cell\r\nhint");
    EXPECT_EQ(Grid->GetHint(), "grid\r\nhint");
    EXPECT_EQ(Grid->GetPrintHeader()->GetLines()->Get(1), "Head\r\n2");
    EXPECT_EQ(Grid->GetCells(2, 5), Grid->GetCells(1, 6));  // the merge, hidden column inside
    EXPECT_EQ(Grid->GetCells(1, 5)->GetText(), "merged");
    EXPECT_TRUE(Grid->GetSpreadsheetEnabled());
    EXPECT_EQ(Grid->GetCells(5, 5)->GetFormula(), "C3*2");
    // The formula was set at absolute column 6, now visible column 5. 25.5 is 12.75 times 2.
    EXPECT_EQ(Grid->GetCells(5, 5)->GetValue().AsDouble(), 25.5);  // recalculated
    EXPECT_EQ(Grid->GetRowHeights(4), 40);
    // 70000 exceeds 65535, so cutting the height to 16 bits would show here.
    EXPECT_EQ(Grid->GetRowHeights(7), 70000);
    EXPECT_EQ(Grid->GetGridLineWidth(), 255);
    // The graphic was set at absolute (5,4), visible (4,4) once column 4 is hidden.
    ASSERT_NE(Grid->GetCells(4, 4)->GetGraphic(), nullptr);
    EXPECT_TRUE(Grid->GetCells(4, 4)->GetGraphic()->GetTransparent());
    EXPECT_EQ(Grid->GetPopupMenu(), Form->FindComponent("GridMenu"));
    EXPECT_EQ(Grid->GetTag(), -77);
    EXPECT_EQ(Grid->GetConstraints().MinWidth, 100);
    EXPECT_EQ(Grid->GetCols(1)->GetFont()->GetStyle(), TFontStyles{fsBold});
    EXPECT_EQ(Grid->GetCols(1)->GetFont()->GetName(), "Liberation Serif");
    // Both must be back at rest after a successful load.
    EXPECT_EQ(UpdateCount(Grid), 0);
    EXPECT_FALSE(IniLoading(Grid));
}

TEST_F(IniLoadTest, LoadingKeepsTabsMovingBetweenCells) {
    // The qualified call reads the base grid's option set, which holds goTabs, rather than the
    // grid's own TCarrelonOptions. A load must leave that set exactly as it was.
    const TGridOptions before = Grid->TCustomGrid::GetOptions();
    ASSERT_TRUE(LoadText(Grid, SavedText(Grid)));
    EXPECT_TRUE(Grid->TCustomGrid::GetOptions().Contains(goTabs));
    EXPECT_EQ(Grid->TCustomGrid::GetOptions(), before);
}

// Nothing of the grid's earlier content survives a load. Column count, cells, merges, hidden
// columns and selection all come from the plain grid's text.
TEST_F(IniLoadTest, LoadingDropsHiddenColumnsMergesAndSelection) {
    Grid->SetColCount(6);
    Grid->GetCells(3, 3)->SetText("old");
    ASSERT_TRUE(Grid->MergeRect({1, 1, 2, 2}, true, "", ""));
    ASSERT_TRUE(Grid->HideColumn(4));
    ASSERT_TRUE(Grid->SetSelection(1, 1, 3, 3));
    TCarrelon* Plain = NewGrid();
    ASSERT_TRUE(LoadText(Grid, SavedText(Plain)));
    ExpectModelSound();
    EXPECT_EQ(Grid->GetHiddenColCount(), 0);
    // 5 is the plain grid's column count; both the 6 set above and the hidden column are gone.
    EXPECT_EQ(Grid->GetAbsoluteColCount(), 5);
    EXPECT_FALSE(Grid->GetCells(1, 1)->IsMerged());
    EXPECT_TRUE(Grid->GetCells(3, 3)->IsEmpty());
    // The selection collapses to the single current cell at (1,1).
    EXPECT_EQ(Grid->GetSelectedCells()->GetCount(), 1);
    EXPECT_EQ(Grid->GetCol(), 1);
    EXPECT_EQ(Grid->GetRow(), 1);
}

TEST_F(IniLoadTest, EmptyTextLoadsAsAnOlderDefaultGrid) {
    Grid->SetColCount(9);
    Grid->SetOptions(TCarrelonOptions{cloEditing});
    // An empty text has no "About", so it is read as an older text and every key takes its
    // default: 5 x 5 cells, one fixed row and column, the default option sets and no popup menu.
    ASSERT_TRUE(LoadText(Grid, ""));
    EXPECT_EQ(Grid->GetColCount(), 5);
    EXPECT_EQ(Grid->GetRowCount(), 5);
    EXPECT_EQ(Grid->GetFixedCols(), 1);
    EXPECT_EQ(Grid->GetFixedRows(), 1);
    EXPECT_EQ(Grid->GetOptions(), TCarrelonOptions::FromInt(CarrelonDefaultOptions.Options));
    EXPECT_EQ(Grid->GetEditorOptions(),
              TCarrelonEditorOptions::FromInt(CarrelonDefaultOptions.EditorOptions));
    EXPECT_EQ(Grid->GetPopupMenu(), nullptr);
}

TEST_F(IniLoadTest, TextsWithoutAboutGainTheRowHeightOptions) {
    const unsigned rowHeights = 0x18000;  // cloAutoIncreaseRowHeights, cloAutoDecreaseRowHeights
    struct Case {
        const char* Text;
        unsigned Options;
        unsigned EditorOptions;
    };
    // Each case loads into the same Grid in turn, and every text gives both option keys.
    const Case cases[] = {
        // No "About" at all: the two options are added to what the text holds, and the
        // editor's row-height options follow them.
        {"[Grid]\r\nOptions=0\r\nEditorOptions=0\r\n", rowHeights, 0x3},
        {"[Grid]\r\nOptions=1\r\nEditorOptions=4\r\n", rowHeights | 1, 0x7},
        // An empty "About" is an older text too, but only the editor's options follow.
        {"[Grid]\r\nAbout=\r\nOptions=32768\r\nEditorOptions=0\r\n", 0x8000, 0x1},
        // The present form takes the options as they are.
        {"[Grid]\r\nAbout=v2.30.12\r\nOptions=0\r\nEditorOptions=0\r\n", 0, 0},
    };
    // Worked case: Options=1 plus 0x18000 gives 0x18001, and EditorOptions=4 gains 0x3 to give
    // 0x7. With only 0x8000 present, only 0x1 is gained.
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadText(Grid, c.Text)) << c.Text;
        EXPECT_EQ(Grid->GetOptions().ToInt(), c.Options) << c.Text;
        EXPECT_EQ(Grid->GetEditorOptions().ToInt(), c.EditorOptions) << c.Text;
    }
}

TEST_F(IniLoadTest, OlderTextsKeepCellsInSectionsOfTheirOwn) {
    // Older texts keep each cell in a "[column row]" section whose numbered lines are joined with
    // line breaks, and a value starting "=" is a formula. A section outside the grid, like [9 9]
    // in a 4 x 3 grid, is passed over without failing the load.
    const std::string text =
        "[Grid]\r\nAbout=v2.20.1\r\nColCount=4\r\nFixedCols=0\r\nRowCount=3\r\n"
        "Options=32785\r\nEditorOptions=0\r\n"
        "[1 1]\r\n0=first line\r\n1=second\r\n"
        "[2 1]\r\n0==A1+1\r\n"
        "[9 9]\r\n0=outside\r\n"
        "[CheckBox]\r\n3 2=12\r\n"
        "[Cell.TextAlignment]\r\n1 1=2\r\n"
        "[Cell.CheckBox]\r\n2 2=2\r\n"
        "[Value]\r\n3 1=100ignored\r\n";
    ASSERT_TRUE(LoadText(Grid, text));
    ExpectModelSound();
    EXPECT_EQ(Grid->GetColCount(), 4);
    // FixedCols=0 makes column 0 an ordinary column.
    EXPECT_EQ(Grid->GetFixedCols(), 0);
    EXPECT_EQ(Grid->GetCells(1, 1)->GetText(), "first line\r\nsecond");
    EXPECT_EQ(Grid->GetCells(2, 1)->GetFormula(), "A1+1");
    // The test expects the older text's [Value] line not to reach cell (3,1).
    EXPECT_TRUE(Grid->GetCells(3, 1)->IsEmpty());
    EXPECT_TRUE(Grid->GetCells(3, 2)->GetCheckBox());
    EXPECT_TRUE(Grid->GetCells(3, 2)->GetCheckBoxChecked());
    EXPECT_EQ(Grid->GetCells(3, 2)->GetCheckBoxAlignment(), taCenter);
    // "2 2=2" under Cell.CheckBox is expected to leave no check box.
    EXPECT_FALSE(Grid->GetCells(2, 2)->GetCheckBox());
    EXPECT_EQ(Grid->GetCells(1, 1)->GetTextAlignment(), taCenter);  // ordinal 2, stored 3
    // An older text's options: the editor's row-height options follow the grid's.
    EXPECT_TRUE(Grid->GetEditorOptions().Contains(eoAutoIncreaseRowHeight));
    // 32785 is 0x8011: it holds 0x8000 but not 0x10000, so only the increase option is added to
    // the editor's options.
    EXPECT_FALSE(Grid->GetEditorOptions().Contains(eoAutoDecreaseRowHeight));
}

// A text written by hand by the format's rules: cell colours are colours (0 is black, 536870912
// none of the cell's own), "B" carries a BMP file's bytes, and a print line loses as many
// characters as its number and "=" take, whether it has them or not.
TEST_F(IniLoadTest, HandWrittenTextLoadsAsTheFormatReadsIt) {
    const std::string text =
        "[Grid]\r\nAbout=v2.30.12\r\nAbsoluteColCount=4\r\nRowCount=3\r\n\r\n"
        "[Cell.Color]\r\n1 1=0\r\n2 1=536870912\r\n3 2=255\r\n\r\n"
        "[Cell.SelectedColor]\r\n1 2=0\r\n\r\n"
        "[Cell.SelectedFontColor]\r\n1 2=0\r\n2 2=-2147483643\r\n\r\n"
        "[Graphic]\r\n3 1=B000000000" +
        SampleBmpHex() +
        "\r\n\r\n"
        "[PrintHeader.Lines]\r\n0=Title\r\nunnumbered\r\n12\r\n\r\n"
        "[PrintFooter.Lines]\r\nfoot\r\n\r\n";
    ASSERT_TRUE(LoadText(Grid, text));
    ExpectModelSound();
    // 0 must be read as black, not as an absent colour.
    EXPECT_EQ(Grid->GetCells(1, 1)->GetColor(), clBlack);
    EXPECT_EQ(TCarrelonTestAccess::OwnColor(Grid->GetCells(2, 1)), clDefault);
    EXPECT_EQ(Grid->GetCells(3, 2)->GetColor(), clRed);
    EXPECT_EQ(Grid->GetCells(1, 2)->GetSelectedColor(), clBlack);
    EXPECT_EQ(Grid->GetCells(1, 2)->GetSelectedFontColor(), clBlack);
    EXPECT_EQ(Grid->GetCells(2, 2)->GetSelectedFontColor(), clWindow);
    // The "B" line is expected to become a 1 x 1 TBitmap.
    const auto* B = dynamic_cast<const TBitmap*>(Grid->GetCells(3, 1)->GetGraphic());
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->GetWidth(), 1);
    EXPECT_EQ(B->GetHeight(), 1);
    const TStrings& Head = *Grid->GetPrintHeader()->GetLines();
    ASSERT_EQ(Head.GetCount(), 3);
    EXPECT_EQ(Head.Get(0), "Title");
    EXPECT_EQ(Head.Get(1), "numbered");
    EXPECT_EQ(Head.Get(2), "");
    ASSERT_EQ(Grid->GetPrintFooter()->GetLines()->GetCount(), 1);
    EXPECT_EQ(Grid->GetPrintFooter()->GetLines()->Get(0), "ot");
    // Black comes back as black, in the same form.
    const std::string saved = SavedText(Grid);
    // The search string puts (1,1) and (3,2) back to back, so cell (2,1), which has no colour of
    // its own, must not be written.
    EXPECT_NE(saved.find("[Cell.Color]\r\n1 1=0\r\n3 2=255\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[Cell.SelectedColor]\r\n1 2=0\r\n"), std::string::npos);

    // An older text keeps a colour only where it differs from what the cell shows anyway.
    ASSERT_TRUE(LoadText(Grid,
                         "[Grid]\r\nAbout=v2.20\r\nColCount=3\r\nRowCount=3\r\n\r\n"
                         "[Cell.Color]\r\n1 1=0\r\n2 1=-2147483643\r\n\r\n"));
    EXPECT_EQ(TCarrelonTestAccess::OwnColor(Grid->GetCells(1, 1)), clBlack);
    // What the cell showed anyway is not its own.
    EXPECT_EQ(TCarrelonTestAccess::OwnColor(Grid->GetCells(2, 1)), clDefault);
}

TEST_F(IniLoadTest, VersionsAndDefaultsOfMissingKeys) {
    // "v2.30" is the present form, read with "." whatever the locale.
    TLocaleScope locale;
    FormatSettings.DecimalSeparator = ',';
    // In the present form AbsoluteColCount=3 wins over ColCount=9.
    ASSERT_TRUE(LoadText(Grid,
                         "[Grid]\r\nAbout=v2.30\r\nAbsoluteColCount=3\r\nColCount=9\r\n"
                         "SpreadsheetHeaders=1\r\nFixedColor=255\r\n"));
    EXPECT_EQ(Grid->GetColCount(), 3);
    EXPECT_EQ(Grid->GetSortColumn(), 1);            // the headings' value
    EXPECT_EQ(Grid->GetSortIndicatorColor(), 255);  // the fixed colour just read
    // No ExportTag key gives the default tag.
    EXPECT_EQ(Grid->GetExportTag(), "CarrelonTag");
    // An empty tag would lose the line breaks of every later save: the default instead.
    ASSERT_TRUE(LoadText(Grid, "[Grid]\r\nAbout=v2.30\r\nExportTag=\r\n"));
    EXPECT_EQ(Grid->GetExportTag(), "CarrelonTag");
}

TEST_F(IniLoadTest, SoundReadingsOfValues) {
    // Integers come back as floating-point values of the same amount.
    const std::vector<std::pair<std::string, Variant>> cases = {
        {"003-3", Variant(-3.0)},     {"01412345678901", Variant(12345678901.0)},
        {"00BFalse", Variant(false)}, {"00Bfalse", Variant(false)},
        {"00B0", Variant(false)},     {"00BTrue", Variant(true)},
        {"00B-1", Variant(true)},     {"0052.5", Variant(2.5)},
        {"0052,5", Variant(2.5)},     {"0031E3", Variant(1000.0)},
        {"100", Variant("")},         {"000", Unassigned},
        {"001", Unassigned},
    };
    for (const auto& [value, expected] : cases) {
        // Each case loads a fresh minimal text, so only that one value cell is set.
        ASSERT_TRUE(LoadText(Grid, "[Grid]\r\nAbout=v2.30\r\n[Value]\r\n1 1=" + value + "\r\n"))
            << value;
        const Variant v = Grid->GetCells(1, 1)->GetValue();
        // The type is compared on its own, so a value of the right amount but the wrong type, such
        // as an integer instead of 3.0, still fails.
        EXPECT_EQ(v.Type(), expected.Type()) << value;
        EXPECT_TRUE(v == expected) << value;
    }
}

TEST_F(IniLoadTest, EachPictureClassComesBackWithItsTransparency) {
    TBitmap B;
    B.SetSize(3, 2);
    B.SetTransparent(true);
    B.SetTransparentColor(clLime);
    TJPEGImage J;
    J.Assign(&B);
    J.SetTransparent(true);
    // A 1 x 1 icon of 32 bits.
    const std::string icoHex =
        "0000010001000101000001002000300000001600000028000000010000000200000001002000000000000000"
        "0000000000000000000000000000000000000000FFFF00000000";
    std::vector<Byte> ico;
    // Each pair of hex digits becomes one byte.
    for (std::size_t i = 0; i < icoHex.size(); i += 2)
        ico.push_back(static_cast<Byte>(std::stoi(icoHex.substr(i, 2), nullptr, 16)));
    TIcon I;
    I.LoadFromData(ico);
    TMetafile M;
    {
        // The canvas goes out of scope before M is used; the rectangle gives the metafile some
        // content.
        TMetafileCanvas Canvas(&M, nullptr);
        Canvas.Rectangle(0, 0, 4, 4);
    }
    const TGraphic* graphics[] = {&B, &J, &I, &M};
    for (int c = 0; c < 4; ++c)
        Grid->GetCells(c + 1, 1)->SetGraphic(const_cast<TGraphic*>(graphics[c]));
    const std::string text = SavedText(Grid);
    // Adjacent literals join into one prefix. Each prefix starts with the letter the text writes
    // for that picture's class.
    for (const char* start : {"1 1=B1"
                              "0000FF00",
                              "2 1=J1", "3 1=I", "4 1=M"})
        EXPECT_NE(text.find(start), std::string::npos) << start;
    TCarrelon* Copy = NewGrid();
    ASSERT_TRUE(LoadText(Copy, text));
    // Byte-equal text after a second save shows that class, data and transparency all survived.
    EXPECT_EQ(SavedText(Copy), text);
    const char* classes[] = {"TBitmap", "TJPEGImage", "TIcon", "TMetafile"};
    for (int c = 0; c < 4; ++c) {
        const TGraphic* G = Copy->GetCells(c + 1, 1)->GetGraphic();
        ASSERT_NE(G, nullptr) << classes[c];
        EXPECT_EQ(G->ClassName(), classes[c]);
        // Transparency comes back for the bitmap, JPEG and icon; the metafile is expected not to
        // be transparent.
        EXPECT_EQ(G->GetTransparent(), c < 3) << classes[c];
    }
    // ClassName was checked above as TBitmap before this cast.
    EXPECT_EQ(
        static_cast<const TBitmap*>(Copy->GetCells(1, 1)->GetGraphic())->GetTransparentColor(),
        clLime);
}

TEST_F(IniLoadTest, GraphicWithAnUnknownLetterIsLeftOut) {
    // An unknown class letter drops only that graphic; the load still succeeds.
    ASSERT_TRUE(LoadText(Grid, "[Grid]\r\nAbout=v2.30\r\n[Graphic]\r\n1 1=X0123\r\n"));
    EXPECT_EQ(Grid->GetCells(1, 1)->GetPicture(), nullptr);
}

TEST_F(IniLoadTest, CheckBoxWinsOverAButton) {
    // Column 2 and cell (1,1) are each given both a check box and a button; only the check box is
    // kept.
    ASSERT_TRUE(LoadText(Grid,
                         "[Grid]\r\nAbout=v2.30\r\n[Col.CheckBox]\r\n2=\r\n"
                         "[Col.Button]\r\n2=\r\n[Cell.CheckBox]\r\n1 1=2\r\n"
                         "[Cell.Button]\r\n1 1=2\r\n"));
    EXPECT_TRUE(Grid->GetCols(2)->GetCheckBox());
    EXPECT_FALSE(Grid->GetCols(2)->GetButton());
    EXPECT_TRUE(Grid->GetCells(1, 1)->GetCheckBox());
    EXPECT_FALSE(Grid->GetCells(1, 1)->GetButton());
}

TEST_F(IniLoadTest, MergesMayNotOverlapAndThoseTheGridRefusesAreLeftOut) {
    const std::string head = "[Grid]\r\nAbout=v2.30\r\n[Unions]\r\n";
    // One slot, and across the fixed column's edge: the grid makes neither, nor do they
    // stand in the way of a merge over the same slots.
    ASSERT_TRUE(LoadText(Grid, head + "1 1=1 1\r\n0 2=1 2\r\n1 1=2 2\r\n"));
    ExpectModelSound();
    // The merge from (1,1) to (2,2) makes all four slots the same cell.
    EXPECT_EQ(Grid->GetCells(1, 1), Grid->GetCells(2, 2));
    EXPECT_FALSE(Grid->GetCells(0, 2)->IsMerged());
    // Kept to show that the failing load below changes nothing.
    const std::string before = SavedText(Grid);
    try {
        // The third line overlaps both earlier merges, at (2,2) and at (3,3), so the error names
        // it.
        LoadText(Grid, head + "1 1=2 2\r\n3 3=4 4\r\n2 2=3 3\r\n");
        ADD_FAILURE() << "overlapping merges loaded";
    } catch (const EIniLoadError& E) {
        EXPECT_EQ(E.Line, "2 2=3 3");
        EXPECT_NE(E.Message.find("overlaps"), std::string::npos) << E.Message;
    }
    EXPECT_EQ(SavedText(Grid), before);
}

TEST_F(IniLoadTest, OutOfRangeGridKeysTakeTheirDefaults) {
    ASSERT_TRUE(LoadText(Grid,
                         "[Grid]\r\nAbout=v2.30\r\nBorderForText=300\r\nScrollBars=7\r\n"
                         "PrintMargins.Left=0.9\r\nPrintMargins.Right=0.9\r\n"
                         "EditorOptions=-1\r\nFont.Size=99999\r\n"
                         "[PrintHeader]\r\nAlignment=3\r\nDistance=1.5\r\n"));
    // Each out-of-range key falls back to its default instead of failing the load: border 300
    // becomes 2, scroll bars 7 become ssBoth, font size 99999 becomes 8, alignment 3 becomes left,
    // and distance 1.5 becomes 0.
    EXPECT_EQ(Grid->GetBorderForText(), 2);
    EXPECT_EQ(Grid->GetScrollBars(), ssBoth);
    EXPECT_EQ(Grid->GetPrintMargins()->GetLeft(), 0.9);
    // 0.9 plus 0.9 would reach 1, so the right margin takes its default.
    EXPECT_EQ(Grid->GetPrintMargins()->GetRight(), 0);   // with the left, not below 1
    EXPECT_EQ(Grid->GetEditorOptions().ToInt(), 0x7Fu);  // masked to the set's members
    EXPECT_EQ(Grid->GetFont()->GetSize(), 8);
    EXPECT_EQ(Grid->GetPrintHeader()->GetAlignment(), taLeftJustify);
    EXPECT_EQ(Grid->GetPrintHeader()->GetDistance(), 0);
}

// One malformed line, the section it goes in, and part of the message expected for it.
struct TBadText {
    const char* Section;
    const char* Line;
    const char* Reason;  // a part of the message
};

TEST_F(IniLoadTest, MalformedTextChangesNothingAndSaysWhy) {
    // Each line carries a single fault: a bad type code, a number that does not parse, a key not
    // in "column row" form, an index past the plain grid or negative, a merge end that is missing
    // or reversed, an ordinal or flag outside its range, a size past its limit, bad hex or bitmap
    // data, or a grid beyond the cell budget.
    const TBadText cases[] = {
        {"Value", "1 1=00Xabc", "type code"},
        {"Value", "1 1=005abc", "floating point"},
        {"Value", "1 1=005", "floating point"},
        {"Value", "1 1=006x", "currency"},
        {"Value", "1 1=0071E300", "date"},
        {"Value", "x=1 1", "column row=value"},
        {"Value", "1  1=1001", "column row=value"},
        {"Value", "-1 1=100a", "column -1"},
        {"Value", "1 9=100a", "row 9"},
        {"Value", "9 1=100a", "column 9"},
        {"Unions", "1 1=2", "end is not"},
        {"Unions", "2 2=1 1", "ends before"},
        {"Unions", "1 1=1 99", "row 99"},
        {"Cell.TextAlignment", "1 1=9", "outside"},
        {"Cell.ReadOnly", "1 1=3", "outside"},
        {"Cell.Font.Size", "1 1=big", "not a number"},
        {"Cell.MaxLength", "1 1=99999", "outside"},
        {"Col.Width", "1=70000", "outside"},
        {"Col.Width", "1=-5", "outside"},
        {"Col.TextAlignment", "1=3", "outside"},
        {"Col.ReadOnly", "one=", "column="},
        {"Col.Visible", "7=", "column 7"},
        {"InnerBorders", "1 1=255", "colour width"},
        {"OuterBorders", "1 1=-2147483643 256", "outside"},
        {"Graphic", "1 1=B00000000004Z00", "hexadecimal"},
        {"Graphic", "1 1=B00000000424D00", "not valid"},
        {"RowHeights", "1=-3", "outside"},
        {"RowHeights", "1=2000000", "outside"},
        {"Grid", "AbsoluteColCount=100000", "cell budget"},
    };
    Grid->GetCells(2, 2)->SetText("kept");
    // 100000 x 100000 cells is 10^10, far beyond a budget of 1,000,000.
    Grid->SetCellBudget(1000000);
    TCarrelon* Plain = NewGrid();
    const std::string base = SavedText(Plain);
    const std::string before = SavedText(Grid);
    for (const TBadText& c : cases) {
        // Each case edits the plain grid's text, so every other line in it is valid.
        std::string text = WithLine(base, c.Section, c.Line);
        // RowCount is raised too, so the product of columns and rows exceeds the budget.
        if (std::string(c.Section) == "Grid") text = WithLine(text, "Grid", "RowCount=100000");
        try {
            LoadText(Grid, text);
            ADD_FAILURE() << c.Section << ": " << c.Line << " loaded";
        } catch (const EIniLoadError& E) {
            EXPECT_EQ(E.Section, c.Section) << E.Message;
            EXPECT_NE(E.Message.find(c.Reason), std::string::npos) << E.Message;
            // For the Grid case the faulty line is not compared.
            if (std::string(c.Section) != "Grid") {
                EXPECT_EQ(E.Line, c.Line);
            }
        }
        // A failed load changes nothing: the "kept" text and everything else save as before, with
        // no lock left and the flag cleared.
        EXPECT_EQ(SavedText(Grid), before) << c.Line;
        EXPECT_EQ(UpdateCount(Grid), 0);
        EXPECT_FALSE(IniLoading(Grid));
    }
}

TEST_F(IniLoadTest, SectionsInjectedThroughLineBreaksStayText) {
    // A hint keeps its line breaks, while a font name loses them. Neither text starts a section,
    // so the copy keeps 5 rows and a visible column 1.
    Grid->GetCells(1, 1)->SetHint("a\r\n[Grid]\r\nRowCount=99");
    TFont F;
    F.Assign(Grid->GetFont());
    F.SetName("Sans\r\n[Col.Visible]\r\n1=");
    Grid->GetCols(1)->SetFont(&F);
    TCarrelon* Copy = NewGrid();
    ASSERT_TRUE(LoadText(Copy, SavedText(Grid)));
    EXPECT_EQ(Copy->GetRowCount(), 5);
    EXPECT_TRUE(Copy->GetCols(1)->GetVisible());
    EXPECT_EQ(Copy->GetCells(1, 1)->GetHint(), "a\r\n[Grid]\r\nRowCount=99");
    EXPECT_EQ(Copy->GetCols(1)->GetFont()->GetName(), "Sans[Col.Visible]1=");
}

TEST_F(IniLoadTest, SpreadsheetModeAndLockSurviveAFailedLoad) {
    Grid->SetSpreadsheetEnabled(true);
    // The update count is 1 before the load. A failing load must leave it at 1, not 0, and must
    // undo the SpreadsheetEnabled=0 given in the text. EnableControls below balances this call.
    Grid->DisableControls();
    EXPECT_THROW(LoadText(Grid,
                          "[Grid]\r\nAbout=v2.30\r\nSpreadsheetEnabled=0\r\n"
                          "[Value]\r\n1 1=005?\r\n"),
                 EIniLoadError);
    EXPECT_TRUE(Grid->GetSpreadsheetEnabled());
    EXPECT_EQ(UpdateCount(Grid), 1);
    Grid->EnableControls();
}

TEST_F(IniLoadTest, FilesLoadAndRefuseWhatIsNoRegularFile) {
    TTempFolder folder;
    const std::string name = folder.File("grid.ini");
    Grid->GetCells(1, 1)->SetText("from a file");
    // A round trip through a real file.
    ASSERT_TRUE(Grid->SaveToIniFile(name));
    TCarrelon* Copy = NewGrid();
    ASSERT_TRUE(Copy->LoadFromIniFile(name));
    EXPECT_EQ(Copy->GetCells(1, 1)->GetText(), "from a file");
    // A null string list is refused with false.
    EXPECT_FALSE(Copy->LoadFromIniStrings(nullptr));
    // Missing, a folder, a pipe (which is never opened, so nothing waits for a writer).
    ::mkdir(folder.File("sub").c_str(), 0700);
    ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
    // Each bad path (missing file, folder, pipe, empty name) returns false and leaves the loaded
    // grid as it was.
    for (const std::string& bad :
         {folder.File("missing.ini"), folder.File("sub"), folder.File("pipe"), std::string()}) {
        EXPECT_FALSE(Copy->LoadFromIniFile(bad)) << bad;
        EXPECT_EQ(Copy->GetCells(1, 1)->GetText(), "from a file") << bad;
    }
    // A file beyond the store's size cap is refused before it is read.
    const std::string huge = folder.File("huge.ini");
    WriteBytes(huge, "");
    // 600 << 20 is 629,145,600 bytes; truncate gives the file that size without writing data.
    // Loading it throws rather than returning false, and the grid keeps its text.
    ASSERT_EQ(::truncate(huge.c_str(), (off_t{600} << 20)), 0);
    EXPECT_THROW(Copy->LoadFromIniFile(huge), Exception);
    EXPECT_EQ(Copy->GetCells(1, 1)->GetText(), "from a file");
}

}  // namespace
