/*
 * Checks the text a grid writes when saved in INI form, section by section: which sections appear
 * and in what order, how columns, cells, fonts, values, formulas and pictures are encoded, and how
 * line breaks and control characters are kept inside one line. Most tests change a few properties
 * on the fixture's Grid, save it, and pull single sections out of the text with SectionLines or
 * list the heads with SectionNames. The last tests save to real files under a temporary folder and
 * check that a failed save leaves the old file and no extra entry behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/Carrelon.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Locale.h"
#include "platform/rtl/Streams.h"
#include "tests/support/CarrelonTestAccess.h"
#include "tests/support/FileFailureScopes.h"
#include "tests/support/GridFixture.h"
#include "tests/support/IniTestSupport.h"
#include "tests/support/PictureSamples.h"
#include "tests/support/TempFolder.h"

using namespace carrelon;
using namespace carrelon::test;

namespace {

// The lines of one section, without its head and the empty line after it; empty when the
// section is missing.
std::vector<std::string> SectionLines(const std::string& Text, const std::string& Name) {
    // Lines before the first head are never collected, and blank lines are dropped, so the result
    // holds only the section's key lines.
    std::vector<std::string> lines;
    TStringList list;
    list.SetText(Text);
    bool inside = false;
    for (int i = 0; i < list.GetCount(); ++i) {
        const std::string line = list.Get(i);
        if (!line.empty() && line.front() == '[') {
            // Every head line resets the flag, so collection stops at the next section; a repeated
            // head with the same name would add its lines too.
            inside = line == "[" + Name + "]";
            continue;
        }
        if (inside && !line.empty()) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> SectionNames(const std::string& Text) {
    std::vector<std::string> names;
    TStringList list;
    list.SetText(Text);
    for (int i = 0; i < list.GetCount(); ++i) {
        const std::string line = list.Get(i);
        // Strips the first and last characters of each head, so "[Cell.Color]" gives "Cell.Color";
        // names come back in the order they appear.
        if (!line.empty() && line.front() == '[') names.push_back(line.substr(1, line.size() - 2));
    }
    return names;
}

using Lines = std::vector<std::string>;

// Adds nothing to GridFixture; each test works on its Grid and, where a second grid is needed,
// creates one owned by its Form.
class IniSaveTest : public GridFixture {};

// An exact match of the whole text, so adding, renaming or reordering any default property breaks
// it: CRLF line ends, and each of the three sections ends with an empty line.
TEST_F(IniSaveTest, DefaultGridWritesItsWholeText) {
    const std::string expected =
        "[Grid]\r\nAbout=v2.30.12\r\nWidth=600\r\nHeight=400\r\nScrollBars=3\r\nBorderStyle=1\r\n"
        "Hint=\r\nShowHint=0\r\nTag=0\r\nDragMode=0\r\nDragCursor=-12\r\nCursor=0\r\nEnabled=1\r\n"
        "Visible=1\r\nTabStop=1\r\nDragKind=0\r\nConstraints.MaxHeight=0\r\n"
        "Constraints.MaxWidth=0\r\nConstraints.MinHeight=0\r\nConstraints.MinWidth=0\r\n"
        "DefaultColWidth=64\r\nDefaultRowHeight=18\r\nGridLineWidth=1\r\nBorderForText=2\r\n"
        "AbsoluteColCount=5\r\nRowCount=5\r\nAbsoluteFixedCols=1\r\nFixedRows=1\r\nWordWrap=1\r\n"
        "Ctl3D=1\r\nColor=-2147483643\r\nFixedColor=-2147483633\r\nGridLineColor=12632256\r\n"
        "FixedGridLineColor=0\r\nOptions=244288735\r\nTabOptions=0\r\nEditorOptions=71\r\n"
        "EditControlOptions=31\r\nEditColor=-2147483643\r\nSelectionColor=-2147483635\r\n"
        "EditFontColor=-2147483640\r\nSelectionFontColor=-2147483634\r\nFont.Charset=1\r\n"
        "Font.Color=-2147483640\r\nFont.Name=MS Sans Serif\r\nFont.Pitch=0\r\nFont.Size=8\r\n"
        "Font.Style=0\r\nPrintMargins.Left=0\r\nPrintMargins.Top=0\r\nPrintMargins.Right=0\r\n"
        "PrintMargins.Bottom=0\r\nPrintOptions=8184\r\nExportTag=CarrelonTag\r\nSortColumn=0\r\n"
        "SortDescending=0\r\nSortIndicator=0\r\nSortOnDblClick=0\r\nSortOnClick=0\r\n"
        "InplaceScrollBar=0\r\nSpreadsheetEnabled=0\r\nSpreadsheetHeaders=0\r\nHideSelection=0\r\n"
        "LoadedEvents=0\r\nSpreadsheetOptions=3\r\nSortIndicatorColor=-2147483633\r\n\r\n"
        "[PrintFooter]\r\nFont.Charset=1\r\nFont.Color=-2147483640\r\nFont.Name=MS Sans Serif\r\n"
        "Font.Pitch=0\r\nFont.Size=8\r\nFont.Style=0\r\nAlignment=0\r\nDistance=0\r\n\r\n"
        "[PrintHeader]\r\nFont.Charset=1\r\nFont.Color=-2147483640\r\nFont.Name=MS Sans Serif\r\n"
        "Font.Pitch=0\r\nFont.Size=8\r\nFont.Style=0\r\nAlignment=0\r\nDistance=0\r\n\r\n";
    EXPECT_EQ(SavedText(Grid), expected);
}

// Each change adds exactly one section (cell text gives Value, a row height gives RowHeights),
// while sections with no lines, such as Col.Width here, are not written at all.
TEST_F(IniSaveTest, SectionsComeInAlphabeticalOrderAndOnlyWithLines) {
    Grid->GetCells(1, 1)->SetText("x");
    Grid->GetCells(1, 1)->SetColor(clRed);
    Grid->GetCols(2)->SetReadOnly(true);
    Grid->GetPrintHeader()->GetLines()->Add("Title");
    Grid->SetRowHeights(2, 40);
    EXPECT_EQ(SectionNames(SavedText(Grid)),
              (Lines{"Cell.Color", "Col.ReadOnly", "Grid", "PrintFooter", "PrintHeader",
                     "PrintHeader.Lines", "RowHeights", "Value"}));
}

// Flags written with an empty value ("2=") mark a column that differs from a new one, whichever
// way it differs: Movable off and CheckBox on both give "2=".
TEST_F(IniSaveTest, ColumnSectionsHoldWhatDiffersFromANewColumn) {
    TCarrelonCol* C = Grid->GetCols(2);
    C->SetMovable(false);
    C->SetTabStop(false);
    C->SetGridLineColor(clBtnFace);
    C->SetWidth(90);
    C->SetMaxWidth(200);
    C->SetFixedColor(clBlack);
    C->SetMaxLength(12);
    C->SetWordWrap(false);
    C->SetFixedTextAlignment(taCenter);
    C->SetGraphicLayout(tlBottom);
    C->SetCheckBox(true);
    C->SetCheckBoxAlignment(taLeftJustify);
    C->SetFixedButton(true);
    // Column 3 has two changes, yet no section gains a line for it: Col.CheckBoxAlignment holds
    // only column 2, and Col.GridLineWidth stays empty despite the width of 255.
    Grid->GetCols(3)->SetCheckBoxAlignment(taCenter);  // the default: never written
    Grid->GetCols(3)->SetGridLineWidth(255);
    const std::string text = SavedText(Grid);
    // The setters for fixed colour, alignment, button and check box map to sections named
    // FixedRows; Col.Resizable is listed to show an untouched flag writes nothing.
    const std::vector<std::pair<std::string, Lines>> expected = {
        {"Col.Movable", {"2="}},
        {"Col.Resizable", {}},
        {"Col.TabStop", {"2="}},
        {"Col.GridLineColor", {"2=-2147483633"}},
        {"Col.Width", {"2=90"}},
        {"Col.MaxWidth", {"2=200"}},
        {"Col.FixedRowsColor", {"2=0"}},
        {"Col.MaxLength", {"2=12"}},
        {"Col.WordWrap", {"2="}},
        {"Col.FixedRowsTextAlignment", {"2=2"}},
        {"Col.GraphicLayout", {"2=2"}},
        {"Col.CheckBox", {"2="}},
        {"Col.CheckBoxAlignment", {"2=0"}},
        {"Col.FixedRowsButton", {"2="}},
        {"Col.FixedRowsCheckBoxAlignment", {}},
        {"Col.GridLineWidth", {}},
    };
    // The section name is streamed into the failure message so a mismatch names the section that
    // broke.
    for (const auto& [section, lines] : expected)
        EXPECT_EQ(SectionLines(text, section), lines) << section;
}

// Column fonts are compared against the grid font property by property, so only the changed name
// and style get lines.
TEST_F(IniSaveTest, ColumnFontsWriteOnlyWhatDiffersFromTheGridFont) {
    TFont F;
    F.Assign(Grid->GetFont());
    F.SetName("Liberation Serif");
    F.SetStyle(TFontStyles{fsBold, fsItalic});
    Grid->GetCols(1)->SetFont(&F);
    TFont Same;
    Same.Assign(Grid->GetFont());
    Grid->GetCols(2)->SetFixedFont(&Same);  // assigned, but equal to the grid font
    const std::string text = SavedText(Grid);
    EXPECT_EQ(SectionLines(text, "Col.Font.Name"), Lines{"1=Liberation Serif"});
    // Bold together with italic is written as 3.
    EXPECT_EQ(SectionLines(text, "Col.Font.Style"), Lines{"1=3"});
    EXPECT_EQ(SectionLines(text, "Col.Font.Size"), Lines{});
    // A fixed font that was assigned but equals the grid font writes no lines either.
    EXPECT_EQ(SectionLines(text, "Col.FixedRowsFont.Name"), Lines{});
}

// Keys are "column row", so cell (2, 3) is written under "2 3".
TEST_F(IniSaveTest, CellSectionsCarryTheStoredForms) {
    TCarrelonCell* C = Grid->GetCells(2, 3);
    C->SetColor(clBlack);                 // black is 0; clDefault would mean none
    C->SetSelectedColor(clHighlight);     // a system colour is negative
    C->SetTextAlignment(taRightJustify);  // ordinal + 1
    C->SetMaxLength(5);                   // length + 1
    C->SetReadOnly(true);                 // 2 for True
    C->SetWordWrap(false);                // 1 for False
    C->SetHint("tip");
    C->GetInnerBorder()->SetColor(clRed);
    C->GetInnerBorder()->SetWidth(2);
    C->GetOuterBorder()->SetColor(clBtnShadow);
    const std::string text = SavedText(Grid);
    // Borders are written as colour then width: clRed gives 255 with width 2, and the outer border
    // keeps width 1 while only its colour changes. Hint goes to a plain Hint section, and
    // TextLayout, never set, stays empty.
    const std::vector<std::pair<std::string, Lines>> expected = {
        {"Cell.Color", {"2 3=0"}},         {"Cell.SelectedColor", {"2 3=-2147483635"}},
        {"Cell.TextAlignment", {"2 3=2"}}, {"Cell.MaxLength", {"2 3=6"}},
        {"Cell.ReadOnly", {"2 3=2"}},      {"Cell.WordWrap", {"2 3=1"}},
        {"Cell.TextLayout", {}},           {"Hint", {"2 3=tip"}},
        {"InnerBorders", {"2 3=255 2"}},   {"OuterBorders", {"2 3=-2147483632 1"}},
    };
    for (const auto& [section, lines] : expected)
        EXPECT_EQ(SectionLines(text, section), lines) << section;
}

// Each letter's data is that class's own stream form: a bitmap read from a PNG file is written
// as a BMP file under "B".
TEST_F(IniSaveTest, PictureReadFromPngIsWrittenInTheBitmapForm) {
    // The sample bytes are decoded from hex and read through TPicture, which picks the graphic
    // class from the data.
    TPicture Picture;
    TMemoryStream Stream;
    const std::vector<Byte> png = BytesOfHex(SamplePngHex());
    Stream.WriteBuffer(png.data(), static_cast<Int64>(png.size()));
    Stream.SetPosition(0);
    Picture.LoadFromStream(Stream);
    // Stops here if the picture was not loaded as TBitmap, since the rest expects the "B" form.
    ASSERT_EQ(Picture.GetGraphic()->ClassName(), "TBitmap");
    Grid->GetCells(1, 1)->SetGraphic(Picture.GetGraphic());
    const Lines graphic = SectionLines(SavedText(Grid), "Graphic");
    ASSERT_EQ(graphic.size(), 1u);
    // "1 1=" is four characters, the letter and the transparency flag two more, and the
    // transparent colour eight, so the picture bytes start at index 14.
    EXPECT_EQ(graphic[0].substr(0, 6), "1 1=B0");
    EXPECT_EQ(graphic[0].substr(14, 4), "424D");  // after the transparent colour: "BM"
    const std::vector<Byte> bmp = BytesOfHex(graphic[0].substr(14));
    TBitmap Back;
    Back.LoadFromData(bmp);  // a reader of BMP only takes it
    EXPECT_EQ(Back.GetWidth(), 2);
    EXPECT_EQ(Back.GetHeight(), 2);
}

// A control character inside the tag would be written in one form and used in another.
TEST_F(IniSaveTest, ExportTagHoldsNoControlCharacters) {
    const std::pair<std::string, std::string> Cases[] = {
        {"a\tb", "ab"},   {" \tTag\r\n", "Tag"}, {"x\x01y\x7F", "xy"},
        {"\t\r\n", "xy"}, {"  ", "xy"},          {"<br>", "<br>"},
    };
    // Cell text with a line break shows the tag still works as the break marker after the round
    // trip, whatever tag was set.
    Grid->GetCells(1, 1)->SetText("x\r\ny");
    for (const auto& [Set, Kept] : Cases) {
        Grid->SetExportTag(Set);
        EXPECT_EQ(Grid->GetExportTag(), Kept) << Set;
        TStringList L;
        ASSERT_TRUE(Grid->SaveToIniStrings(&L));
        // A second grid loads the saved lines, so the tag and the text are checked as read back
        // and not only as set.
        TCarrelon* Copy = new TCarrelon(Form.get());
        ASSERT_TRUE(Copy->LoadFromIniStrings(&L));
        EXPECT_EQ(Copy->GetExportTag(), Kept) << Set;
        EXPECT_EQ(Copy->GetCells(1, 1)->GetText(), "x\r\ny") << Set;
        delete Copy;
    }
}

// Unlike column fonts, a cell font in use writes all six properties, even those equal to the grid
// font; only changing the size of cell (1, 2) puts it in use.
TEST_F(IniSaveTest, CellFontInUseWritesAllSixLines) {
    Grid->GetCells(1, 2)->GetFont()->SetSize(12);
    (void)Grid->GetCells(2, 2)->GetFont();  // only read: not in use
    const std::string text = SavedText(Grid);
    EXPECT_EQ(SectionLines(text, "Cell.Font.Size"), Lines{"1 2=12"});
    EXPECT_EQ(SectionLines(text, "Cell.Font.Name"), Lines{"1 2=MS Sans Serif"});
    EXPECT_EQ(SectionLines(text, "Cell.Font.Charset"), Lines{"1 2=1"});
    EXPECT_EQ(SectionLines(text, "Cell.Font.Color"), Lines{"1 2=-2147483640"});
    EXPECT_EQ(SectionLines(text, "Cell.Font.Pitch"), Lines{"1 2=0"});
    EXPECT_EQ(SectionLines(text, "Cell.Font.Style"), Lines{"1 2=0"});
}

TEST_F(IniSaveTest, ValuesCarryTheirTypeCodes) {
    // The comma separator is set inside this scope so the written decimals show the locale is
    // used.
    TLocaleScope locale;
    FormatSettings.DecimalSeparator = ',';
    Grid->SetColCount(8);
    // CRLF, LF and CR alike become the export tag, so the value stays on one line and loads back
    // as three breaks.
    Grid->GetCells(1, 1)->SetText("one\r\ntwo\nthree\rfour");
    Grid->GetCells(2, 1)->SetValue(Variant(42));
    Grid->GetCells(3, 1)->SetValue(Variant(2.5));
    Grid->GetCells(4, 1)->SetValue(Variant(TDateTime(45000.25)));
    // The raw amount is in ten-thousandths: 123450 / 10000 gives 12,345 in the output.
    Grid->GetCells(5, 1)->SetValue(Variant(Currency::FromRaw(123450)));
    Grid->GetCells(6, 1)->SetValue(Variant(false));
    TCarrelonTestAccess::StoreValue(Grid->GetCells(7, 1), Variant::MakeOleStr("wide"));
    Grid->GetCells(1, 2)->SetValue(Variant(static_cast<long long>(1) << 40));
    // An error value has no text to keep: it is left out rather than failing the save.
    TCarrelonTestAccess::StoreValue(Grid->GetCells(2, 2), Variant::MakeError(7));
    // Each value is a three-character type code followed by its text; 1 << 40 is 1099511627776.
    // The error value in (2, 2) has no line, and the lines come in key order.
    EXPECT_EQ(SectionLines(SavedText(Grid), "Value"),
              (Lines{"1 1=100oneCarrelonTagtwoCarrelonTagthreeCarrelonTagfour",
                     "1 2=0141099511627776", "2 1=00342", "3 1=0052,5", "4 1=00745000,25",
                     "5 1=00612,345", "6 1=00BFalse", "7 1=008wide"}));
}

TEST_F(IniSaveTest, OtherNumberTypesKeepTheirCodesAndLoadBackAsTheSameAmount) {
    TLocaleScope locale;
    FormatSettings.DecimalSeparator = ',';
    struct Case {
        Variant Value;
        const char* Line;
        double Amount;
    };
    // Each case holds the value, the line expected for it, and the amount it must load back as.
    const Case cases[] = {
        {Variant(static_cast<short>(-1234)), "1 1=002-1234", -1234},
        {Variant(2.75f), "2 1=0042,75", 2.75},
        {Variant(static_cast<signed char>(-100)), "3 1=010-100", -100},
        {Variant(static_cast<unsigned char>(250)), "4 1=011250", 250},
        {Variant(static_cast<unsigned short>(65000)), "5 1=01265000", 65000},
        {Variant(4000000000u), "6 1=0134000000000", 4e9},
    };
    Grid->SetColCount(7);
    Lines expected;
    for (int c = 0; c < 6; ++c) {
        Grid->GetCells(c + 1, 1)->SetValue(cases[c].Value);
        // Confirms SetValue kept the variant type, so the codes below test the stored type and not
        // a converted one.
        ASSERT_EQ(Grid->GetCells(c + 1, 1)->GetValue().Type(), cases[c].Value.Type()) << c;
        expected.push_back(cases[c].Line);
    }
    // An error value beside them is left out and comes back as an empty cell.
    TCarrelonTestAccess::StoreValue(Grid->GetCells(1, 2), Variant::MakeError(7));
    const std::string text = SavedText(Grid);
    EXPECT_EQ(SectionLines(text, "Value"), expected);
    auto* Copy = new TCarrelon(Form.get());
    ASSERT_TRUE(LoadText(Copy, text));
    // Whatever code was written, every one of these numeric types loads back as a double with the
    // same amount.
    for (int c = 0; c < 6; ++c) {
        const Variant v = Copy->GetCells(c + 1, 1)->GetValue();
        EXPECT_EQ(v.Type(), varDouble) << cases[c].Line;
        EXPECT_EQ(v.AsDouble(), cases[c].Amount) << cases[c].Line;
    }
    EXPECT_TRUE(Copy->GetCells(1, 2)->GetValue().IsEmpty());
}

TEST_F(IniSaveTest, MergedCellIsWrittenOnceAtItsTopLeft) {
    Grid->SetColCount(6);
    Grid->GetCells(1, 2)->SetText("merged");
    // The merge covers columns 1 to 3 and rows 2 to 3; its text is the text of the top-left cell.
    ASSERT_TRUE(Grid->MergeRect({1, 2, 3, 3}, true, "", ""));
    const std::string text = SavedText(Grid);
    // Unions maps the top-left key to the bottom-right corner, and the covered cells write no
    // values.
    EXPECT_EQ(SectionLines(text, "Unions"), Lines{"1 2=3 3"});
    EXPECT_EQ(SectionLines(text, "Value"), Lines{"1 2=100merged"});
}

// Hiding writes Col.Visible as "2=" and keeps the width and values under their absolute column
// numbers, so column 3 stays 3.
TEST_F(IniSaveTest, HiddenColumnKeepsItsAbsoluteIndex) {
    Grid->GetCells(2, 1)->SetText("hidden");
    Grid->GetCells(3, 1)->SetText("after");
    Grid->GetCols(2)->SetWidth(30);
    ASSERT_TRUE(Grid->HideColumn(2));
    const std::string text = SavedText(Grid);
    EXPECT_EQ(SectionLines(text, "Col.Visible"), Lines{"2="});
    EXPECT_EQ(SectionLines(text, "Col.Width"), Lines{"2=30"});
    EXPECT_EQ(SectionLines(text, "Value"), (Lines{"2 1=100hidden", "3 1=100after"}));
}

TEST_F(IniSaveTest, FormulasAreWrittenInsteadOfTheirValues) {
    Grid->SetSpreadsheetEnabled(true);
    Grid->GetCells(1, 1)->SetValue(Variant(3));
    // The formula is typed in lower case; the saved form is upper case.
    Grid->GetCells(1, 2)->SetFormula("b2*2");
    const std::string text = SavedText(Grid);
    // A cell with a formula writes only the formula, so Value holds just the plain number in (1,
    // 1).
    EXPECT_EQ(SectionLines(text, "Formula"), Lines{"1 2=B2*2"});
    EXPECT_EQ(SectionLines(text, "Value"), Lines{"1 1=0033"});
}

TEST_F(IniSaveTest, PicturesWriteTheirClassLetterAndBytes) {
    TBitmap B;
    B.SetSize(2, 2);
    Grid->GetCells(1, 1)->SetGraphic(&B);
    TMetafile M;
    {
        TMetafileCanvas Canvas(&M, nullptr);
        Canvas.Rectangle(0, 0, 4, 4);
    }
    Grid->GetCells(2, 1)->SetGraphic(&M);
    const Lines lines = SectionLines(SavedText(Grid), "Graphic");
    ASSERT_EQ(lines.size(), 2u);
    // "B", not transparent, the transparent colour in 8 digits, then the BMP bytes ("BM").
    EXPECT_EQ(lines[0].substr(0, 16), "1 1=B0" + lines[0].substr(6, 8) + "42");
    EXPECT_EQ(lines[1].substr(0, 5), "2 1=M");
    // Skips the "=" and the class letter; everything after them must be upper-case hex digits.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find_first_not_of("0123456789ABCDEF", line.find('=') + 2), std::string::npos)
            << line;
}

TEST_F(IniSaveTest, LineBreaksNeverLeaveTheirLine) {
    Grid->SetHint("grid\r\nhint");
    Grid->GetCells(1, 1)->SetHint("cell\nhint");
    Grid->GetPrintFooter()->GetLines()->Add("a\rb");
    // The formula is stored raw through the test access, so the save meets a break that normal
    // entry would not let through.
    TCarrelonTestAccess::WriteFFormula(Grid->GetCells(2, 2), "1+\r\n[Grid]");
    TFont F;
    F.Assign(Grid->GetFont());
    F.SetName("Bad\r\n[Injected]");
    Grid->GetCols(1)->SetFont(&F);
    const std::string text = SavedText(Grid);
    // No "Injected" section and only one Grid section: no saved text can open a section of its
    // own.
    EXPECT_EQ(SectionNames(text), (Lines{"Col.Font.Name", "Formula", "Grid", "Hint", "PrintFooter",
                                         "PrintFooter.Lines", "PrintHeader"}));
    EXPECT_EQ(SectionLines(text, "Hint"), Lines{"1 1=cellCarrelonTaghint"});
    EXPECT_EQ(SectionLines(text, "PrintFooter.Lines"), Lines{"0=aCarrelonTagb"});
    // In a formula, CR and LF each become a space, while the font name below simply loses them.
    EXPECT_EQ(SectionLines(text, "Formula"), Lines{"2 2=1+  [Grid]"});
    EXPECT_EQ(SectionLines(text, "Col.Font.Name"), Lines{"1=Bad[Injected]"});
    // The grid's own hint lives in the Grid section and uses the tag as well.
    EXPECT_NE(text.find("Hint=gridCarrelonTaghint\r\n"), std::string::npos);
}

TEST_F(IniSaveTest, PopupMenuIsWrittenByName) {
    // The menu is owned by the form, which frees it.
    auto* Menu = new TPopupMenu(Form.get());
    Menu->SetName("GridMenu");
    Grid->SetPopupMenu(Menu);
    // The menu is written by its name, right after the constraints.
    EXPECT_NE(SavedText(Grid).find("Constraints.MinWidth=0\r\nPopupMenu=GridMenu\r\n"),
              std::string::npos);
}

TEST_F(IniSaveTest, SavingIntoAListAppendsAfterItsLines) {
    TStringList list;
    list.Add("kept");
    ASSERT_TRUE(Grid->SaveToIniStrings(&list));
    EXPECT_EQ(list.Get(0), "kept");
    EXPECT_EQ(list.Get(1), "[Grid]");
    // Without a list, the save reports failure instead of throwing.
    EXPECT_FALSE(Grid->SaveToIniStrings(nullptr));
}

TEST_F(IniSaveTest, SavingToAFileReplacesEveryOldSection) {
    TTempFolder folder;
    const std::string name = folder.File("grid.ini");
    WriteBytes(name, "[Foreign]\r\nkey=1\r\n[Grid]\r\nOld=1\r\n");
    ASSERT_TRUE(Grid->SaveToIniFile(name));
    const std::string text = ReadBytes(name);
    // The file holds exactly the saved text: foreign sections and old keys are gone, not merged.
    EXPECT_EQ(text, SavedText(Grid));
    EXPECT_EQ(text.find("Foreign"), std::string::npos);
    // One entry means no temporary file was left beside the saved one.
    EXPECT_EQ(folder.EntryCount(), 1u);
}

TEST_F(IniSaveTest, FailedSaveKeepsTheOldFile) {
    TTempFolder folder;
    const std::string name = folder.File("grid.ini");
    WriteBytes(name, "old content");
    // A folder in the file's place, and a file in a missing folder: the error reaches the
    // caller and nothing is left behind.
    ::mkdir(folder.File("sub").c_str(), 0700);
    // A folder in the file's place and a path through a missing folder both throw.
    EXPECT_THROW(Grid->SaveToIniFile(folder.File("sub")), Exception);
    EXPECT_THROW(Grid->SaveToIniFile(folder.File("missing/grid.ini")), Exception);
    // The two entries are the old file and the "sub" folder.
    EXPECT_EQ(folder.EntryCount(), 2u);
}

// Permissions bind the superuser too while these run.
TEST_F(IniSaveTest, SaveHonoursTheRightsOfTheFileNotOfItsFolder) {
    Grid->GetCells(1, 1)->SetText("saved");
    const std::string saved = SavedText(Grid);
    struct TCase {
        const char* What;
        mode_t FileMode, FolderMode;
        bool Existing;
        // The expected outcome for each case; the test only checks that the expected kind of error
        // was raised.
        bool Saves;         // else EFCreateError and the old bytes stay
        std::size_t Limit;  // a file-size limit while saving, 0 for none
    };
    const TCase cases[] = {
        {"read-only file", 0444, 0700, true, false, 0},
        {"read-only file in a read-only folder", 0444, 0500, true, false, 0},
        {"writable file in a read-only folder", 0644, 0500, true, true, 0},
        {"write-only file in a writable folder", 0200, 0700, true, true, 0},
        {"new file in a read-only folder", 0644, 0500, false, false, 0},
        {"writable file in a read-only folder, disk full", 0644, 0500, true, false, 40},
    };
    for (const TCase& c : cases) {
        TTempFolder folder;
        const std::string name = folder.File("grid.ini");
        // The bytes an existing file starts with, which must survive every failed save.
        const std::string old = "[Grid]\r\nRowCount=9\r\n\r\n";
        if (c.Existing) {
            WriteBytes(name, old);
            ::chmod(name.c_str(), c.FileMode);
        }
        ::chmod(folder.Path.c_str(), c.FolderMode);
        bool raised = false;
        {
            // The binding must be active for the modes to hold; otherwise the test stops.
            TPermissionsBind binding;
            ASSERT_TRUE(binding.Active());
            std::unique_ptr<TFileSizeLimit> limit;
            if (c.Limit != 0) limit = std::make_unique<TFileSizeLimit>(c.Limit);
            try {
                // Reached only when the save does not throw; a throw goes to the handlers below.
                EXPECT_TRUE(Grid->SaveToIniFile(name)) << c.What;
            } catch (const EFCreateError&) {
                // A create error counts only in the cases without a size limit, and a write error
                // only in those with one.
                raised = !c.Limit;
            } catch (const EWriteError&) {
                raised = c.Limit != 0;
            }
        }
        ::chmod(folder.Path.c_str(), 0700);
        ::chmod(name.c_str(), 0644);
        // A save that should fail must have raised the matching error, and one that should succeed
        // must not.
        EXPECT_EQ(raised, !c.Saves) << c.What;
        if (c.Existing) {
            EXPECT_EQ(ReadBytes(name), c.Saves ? saved : old) << c.What;
        }
        // No temporary file is ever left; a new file that could not be created leaves the folder
        // empty.
        EXPECT_EQ(folder.EntryCount(), c.Existing ? 1u : 0u) << c.What;
    }
}

TEST_F(IniSaveTest, WriteFailingPartWayKeepsTheOldFileAndReportsTheError) {
    TTempFolder folder;
    const std::string name = folder.File("grid.ini");
    // These old bytes must come back unchanged after the failed save.
    const std::string old = "[Grid]\r\nAbout=v2.30.12\r\nRowCount=9\r\n\r\n";
    WriteBytes(name, old);
    Grid->GetCells(1, 1)->SetText("new text");
    bool raised = false;
    AnsiString message;
    {
        // Files may not grow past 16 bytes: the temporary stops part-way through the text.
        TFileSizeLimit limit(16);
        ASSERT_TRUE(limit.Active());
        try {
            Grid->SaveToIniFile(name);
        } catch (const EWriteError& E) {
            raised = true;
            message = E.Message;
        }
    }
    EXPECT_TRUE(raised) << "a failed write was not reported";
    // The error message names the target file.
    EXPECT_NE(message.find(name), std::string::npos) << message;
    EXPECT_EQ(ReadBytes(name), old);
    EXPECT_EQ(folder.EntryCount(), 1u) << "the temporary was left behind";
    // The grid is untouched, and the next save goes through.
    EXPECT_EQ(Grid->GetCells(1, 1)->GetText(), "new text");
    // Once the limit is gone, a save succeeds and writes the same text as SavedText.
    ASSERT_TRUE(Grid->SaveToIniFile(name));
    EXPECT_EQ(ReadBytes(name), SavedText(Grid));
}

}  // namespace
