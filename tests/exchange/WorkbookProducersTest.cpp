// Workbooks as other producers write them, and the workbooks the export writes as other readers
// read them: escaped characters, plain text before rich-text runs, numbers in text cells, the
// sheet's rounding, chart sheets in the sheet numbers, the package's looser spellings; exported
// formulas with their cached results, their "$" markers and the functions' workbook names.
#include <cmath>

#include "platform/rtl/Lists.h"
#include "tests/support/OfficeGridFixture.h"
#include "tests/support/WorkbookParts.h"

namespace carrelon::test {
namespace {

class WorkbookProducers : public OfficeGridFixture {
protected:
    std::string State() {
        TStringList lines;
        Grid->SaveToIniStrings(&lines);
        return lines.GetText();
    }
    AnsiString Text(int ACol, int ARow) { return Grid->GetCells(ACol, ARow)->GetText(); }
    Variant Value(int ACol, int ARow) { return Grid->GetCells(ACol, ARow)->GetValue(); }
};

// One hand-made workbook with every case; its parts spelled as other producers spell them: the
// workbook part where the package's relationships point, a part name differing in case from
// its link, an empty style attribute and an empty value.
TEST_F(WorkbookProducers, HandMadePartsComeInAsTheSheetShowsThem) {
    TWorkbookParts parts = HandMadeWorkbook(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" s=\"1\"><v>42</v></c><c r=\"D1\" s=\"1\"><v>-0.5</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" s=\"2\"><v>0.125</v></c><c r=\"B2\" s=\"2\"><v>2.675</v></c>"
        "<c r=\"C2\" s=\"3\"><v>166330.775</v></c><c r=\"D2\" s=\"2\"><v>-0.125</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" s=\"\"><v>7</v></c><c r=\"B3\" t=\"s\"><v/></c>"
        "<c r=\"C3\" t=\"d\" s=\"4\"><v>10:10:10</v></c><c r=\"D3\"><v/></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>in_x0041__x005F_</t></is></c>"
        "<c r=\"B4\" t=\"str\"><f>\"x\"&amp;\"_x0042_\"</f><v>x_x0042_</v></c></row>",
        "<si><t>tab_x0009_end _x005F_x0000_ _xD83D__xDE00_</t></si>"
        "<si><t>tval</t><r><t>rval1</t></r><r><rPr><b/></rPr><t>rval2</t></r></si>",
        "<numFmt numFmtId=\"164\" formatCode=\"@\"/>",
        "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
        "<xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
        "<xf numFmtId=\"4\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
        "<xf numFmtId=\"21\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>");
    RenamePart(parts, "xl/sharedStrings.xml", "xl/SharedStrings.xml");
    RenamePart(parts, "xl/workbook.xml", "xl/book.xml");
    RenamePart(parts, "xl/_rels/workbook.xml.rels", "xl/_rels/book.xml.rels");
    SetPart(parts, "_rels/.rels",
            std::string("<Relationships xmlns=\"") + PackageRelationshipsNs +
                "\"><Relationship Id=\"rId1\" Type=\"" + RelationshipsNs +
                "/officeDocument\" Target=\"/xl/book.xml\"/></Relationships>");
    const std::string path = File("producers.xlsx");
    WriteParts(path, parts);
    ASSERT_TRUE(Grid->ImportFromExcelFile(path, Null));
    struct Case {
        int Col, Row;
        const char* Text;
    } cases[] = {
        {0, 0, "tab\tend _x0000_ \xF0\x9F\x98\x80"},  // escapes, a surrogate pair
        {1, 0, "tvalrval1rval2"},                     // plain text, then runs
        {2, 0, "42"},                                 // numbers in a text cell show as General
        {3, 0, "-0.5"},
        {0, 1, "0.13"},  // 15 digits as held, then halves away from zero
        {1, 1, "2.68"},
        {2, 1, "166,330.78"},
        {3, 1, "-0.13"},
        {0, 2, "7"},
        {1, 2, ""},
        {3, 2, ""},
        {0, 3, "inA_"},
        {1, 3, "xB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.Col, c.Row), c.Text) << c.Col << "," << c.Row;
    EXPECT_EQ(Value(2, 0).Type(), varDouble);
    EXPECT_EQ(Value(0, 2).AsDouble(), 7);
    // A time of day alone, in a date cell: a date-time of day 0.
    EXPECT_EQ(Value(2, 2).Type(), varDate);
    EXPECT_NEAR(Value(2, 2).AsDouble(), (10 * 3600 + 10 * 60 + 10) / 86400.0, 1e-9);
    ExpectModelSound();
}

// Sheet numbers and the workbook's active tab count every sheet, chart sheets too; a chart
// sheet chosen (or active) is no worksheet, and the grid stays as it was.
TEST_F(WorkbookProducers, SheetNumbersAndTheActiveTabCountChartSheets) {
    const std::string rel = RelationshipsNs;
    const auto book = [&](int ActiveTab) {
        TWorkbookParts parts = HandMadeWorkbook("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
        SetPart(parts, "xl/workbook.xml",
                std::string("<workbook xmlns=\"") + SpreadsheetNs + "\" xmlns:r=\"" + rel +
                    "\"><bookViews><workbookView activeTab=\"" + std::to_string(ActiveTab) +
                    "\"/></bookViews><sheets><sheet name=\"Chart\" sheetId=\"3\" r:id=\"rId9\"/>"
                    "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"More\" "
                    "sheetId=\"2\" r:id=\"rId8\"/></sheets></workbook>");
        SetPart(parts, "xl/_rels/workbook.xml.rels",
                std::string("<Relationships xmlns=\"") + PackageRelationshipsNs +
                    "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                    "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId8\" "
                    "Type=\"" +
                    rel +
                    "/worksheet\" Target=\"worksheets/sheet2.xml\"/><Relationship Id=\"rId9\" "
                    "Type=\"" +
                    rel +
                    "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
                    "</Relationships>");
        SetPart(parts, "xl/worksheets/sheet2.xml",
                std::string("<worksheet xmlns=\"") + SpreadsheetNs +
                    "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><v>2</v></c>"
                    "</row></sheetData></worksheet>");
        const std::string path = File("chart" + std::to_string(ActiveTab) + ".xlsx");
        WriteParts(path, parts);
        return path;
    };
    const std::string dataActive = book(1), chartActive = book(0);
    struct Case {
        const std::string* Path;
        Variant Sheet;
        double A1;  // 0: refused
    } cases[] = {
        {&dataActive, Null, 1},       {&dataActive, Variant(2), 1},
        {&dataActive, Variant(3), 2}, {&dataActive, Variant("More"), 2},
        {&dataActive, Variant(1), 0}, {&dataActive, Variant("Chart"), 0},
        {&chartActive, Null, 0},      {&chartActive, Variant(4), 0},
    };
    for (const Case& c : cases) {
        Grid->SetColCount(5);
        Grid->GetCells(4, 0)->SetText("kept");
        const std::string before = State();
        bool imported = false;
        try {
            imported = Grid->ImportFromExcelFile(*c.Path, c.Sheet);
        } catch (const Exception&) {
        }
        const std::string what = *c.Path + " " + (c.Sheet.IsNull() ? "Null" : c.Sheet.AsString());
        if (c.A1 == 0) {
            EXPECT_FALSE(imported) << what;
            EXPECT_EQ(State(), before) << what;
        } else {
            ASSERT_TRUE(imported) << what;
            EXPECT_EQ(Value(0, 0).AsDouble(), c.A1) << what;
        }
    }
}

}  // namespace
}  // namespace carrelon::test
