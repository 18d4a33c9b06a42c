// Workbooks as other producers write them, and the workbooks the export writes as other readers
// read them: escaped characters, plain text before rich-text runs, numbers in text cells, the
// sheet's rounding, chart sheets in the sheet numbers, the package's looser spellings; exported
// formulas with their cached results, their "$" markers and the functions' workbook names.
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/automation/ExcelAutomation.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Locale.h"
#include "tests/support/OfficeGridFixture.h"
#include "tests/support/Readers.h"
#include "tests/support/TempFolder.h"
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
    // A grid of values in column A and formulas in column B, one a row, exported to Path.
    void ExportFormulas(const std::vector<const char*>& Formulas, const std::string& Path) {
        Grid->SetFixedRows(0);
        Grid->SetFixedCols(0);
        Grid->SetColCount(2);
        Grid->SetRowCount(static_cast<int>(Formulas.size()));
        Grid->SetSpreadsheetEnabled(true);
        Grid->GetCells(0, 0)->SetValue(Variant(3.0));
        Grid->GetCells(0, 1)->SetValue(Variant(0.5));
        for (std::size_t r = 0; r < Formulas.size(); ++r)
            Grid->GetCells(1, static_cast<int>(r))->SetFormula(Formulas[r]);
        ASSERT_TRUE(Grid->ExportToExcelFile(Path));
    }
    TLocaleScope FLocale;
    void SetUp() override {
        OfficeGridFixture::SetUp();
        DecimalSeparator = '.';
        ListSeparator = ',';
    }
};

// The fields of CSV text by row, quoted fields (with separators and line breaks) unquoted.
std::vector<std::vector<std::string>> CsvRows(const std::string& Csv) {
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < Csv.size(); ++i) {
        const char c = Csv[i];
        if (quoted) {
            if (c == '"' && i + 1 < Csv.size() && Csv[i + 1] == '"')
                rows.back().back() += Csv[++i];
            else if (c == '"')
                quoted = false;
            else
                rows.back().back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\n') {
            rows.emplace_back(1);
        } else if (c != '\r') {
            rows.back().back() += c;
        }
    }
    while (!rows.empty() && rows.back().size() == 1 && rows.back()[0].empty())
        rows.pop_back();
    return rows;
}

std::string Lf(std::string S) {
    for (std::size_t at; (at = S.find("\r\n")) != std::string::npos;)
        S.erase(at, 1);
    return S;
}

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

// The sheet the export writes, as it lies in the file: each formula with its "$" markers, its
// functions in the names the format gives them, and the grid's value as its typed cached result.
TEST_F(WorkbookProducers, ExportedFormulasCarryTheirValuesMarkersAndFunctionNames) {
    const std::string path = File("formulas.xlsx");
    ExportFormulas({"cotan(A1)+$A$1", "A1/0", "sum($A$1:A$2)*2", "date(2024,1,2)"}, path);
    const std::string sheet = ReadPart(path, "xl/worksheets/sheet1.xml");
    char cot[64];
    std::snprintf(cot, sizeof cot, "%.15g", 1 / std::tan(3.0) + 3);
    for (const std::string& e :
         {"<c r=\"B1\" s=\"1\"><f>_xlfn.COT(A1)+$A$1</f><v>" + std::string(cot).substr(0, 12),
          std::string("<c r=\"B2\" s=\"1\" t=\"e\"><f>A1/0</f><v>#DIV/0!</v></c>"),
          std::string("<c r=\"B3\" s=\"1\"><f>SUM($A$1:A$2)*2</f><v>7</v></c>"),
          std::string("<f>DATE(2024,1,2)</f><v>45293</v></c>")})
        EXPECT_NE(sheet.find(e), std::string::npos) << e << "\n" << sheet;

    // The server's Boolean and text results, as another client of it would give them.
    auto app = OleCast<excel::Application>(CreateOleObject("Excel.Application"));
    auto wb = app->GetWorkbooks()->Add();
    auto ws = app->GetActiveSheet();
    ws->Cells(1, 1)->SetFormula(Variant("=1<2"));
    ws->Cells(1, 1)->SetFormulaResult(Variant(true));
    ws->Cells(2, 1)->SetFormula(Variant("=XOR(1,0)"));
    ws->Cells(2, 1)->SetFormulaResult(Variant(false));
    ws->Cells(3, 1)->SetFormula(Variant("=\"a\"&\"b\""));
    ws->Cells(3, 1)->SetFormulaResult(Variant("ab"));
    ws->Cells(4, 1)->SetValue(Variant(1.0));
    ws->Cells(4, 1)->SetFormulaResult(Variant(2.0));  // no formula: left alone
    EXPECT_EQ(ws->Cells(1, 1)->GetValue().Type(), varBoolean);
    EXPECT_EQ(ws->Cells(2, 1)->GetFormula().AsString(), "=XOR(1,0)");
    const std::string other = File("server.xlsx");
    wb->SaveAs(other);
    app->Quit();
    const std::string saved = ReadPart(other, "xl/worksheets/sheet1.xml");
    for (const char* e :
         {"<c r=\"A1\" t=\"b\"><f>1&lt;2</f><v>1</v></c>",
          "<c r=\"A2\" t=\"b\"><f>_xlfn.XOR(1,0)</f><v>0</v></c>",
          "<c r=\"A3\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>", "<c r=\"A4\"><v>1</v></c>"})
        EXPECT_NE(saved.find(e), std::string::npos) << e << "\n" << saved;
}

// Each exported formula read back the way its readers read it: as a formula by meaning on a
// new import, and by its cached value where nothing computes.
TEST_F(WorkbookProducers, ExportedFormulasComeBackThroughTheImport) {
    const std::string path = File("again.xlsx");
    ExportFormulas({"cotan(A1)+$A$1", "sum($A$1:A$2)*2"}, path);
    const AnsiString shown = Text(1, 0);
    ASSERT_TRUE(Grid->ImportFromExcelFile(path, Null));
    EXPECT_EQ(Text(1, 0), shown);
    EXPECT_FALSE(Grid->GetCells(1, 0)->GetFormula().empty());
    EXPECT_EQ(Grid->GetCells(1, 1)->GetFormula(), "SUM($A$1:A$2)*2");
    EXPECT_EQ(Text(1, 1), "7");
}

TEST_F(WorkbookProducers, OpenpyxlReadsTheCachedResultsOfExportedFormulas) {
    CARRELON_NEED_READER(TReader::Openpyxl);
    const std::string path = File("cached.xlsx");
    ExportFormulas({"cotan(A1)+$A$1", "A1/0", "sum($A$1:A$2)*2"}, path);
    std::string out;
    ASSERT_EQ(RunPython("import sys, openpyxl\n"
                        "ws = openpyxl.load_workbook(sys.argv[1], data_only=True).active\n"
                        "print(round(ws['B1'].value, 9), ws['B2'].value, ws['B3'].value)\n",
                        {path}, out, {"openpyxl"}),
              0)
        << out;
    char expected[80];
    std::snprintf(expected, sizeof expected, "%.9f #DIV/0! 7\n", 1 / std::tan(3.0) + 3);
    EXPECT_EQ(out, expected);
}

// The workbooks of the folder, written by hand, by openpyxl and by LibreOffice: each imports as
// LibreOffice shows its data sheet, cell by cell, and with the values openpyxl reads (numbers
// where the grid holds a number, texts; openpyxl of this generation leaves most escapes as they
// are written, so a text holding one is compared with LibreOffice alone).
TEST_F(WorkbookProducers, FolderWorkbooksComeInAsTheirReadersShowThem) {
    CARRELON_NEED_READER(TReader::Calc);
    CARRELON_NEED_READER(TReader::Openpyxl);
    const std::filesystem::path folder = CARRELON_TEST_WORKBOOKS;
    const std::string reader = ReadBytes((folder / "read-workbook.py").string());
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".xlsx") continue;
        ++files;
        const std::string file = entry.path().string();
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ASSERT_TRUE(Grid->ImportFromExcelFile(file, Null));

        const std::filesystem::path out = Dir / name;
        std::filesystem::create_directories(out);
        ConvertWithLibreOffice(
            file, "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false,-1",
            out.string());
        const std::string csv = (out / (name + "-Data.csv")).string();
        ASSERT_TRUE(std::filesystem::exists(csv)) << csv;
        const auto rows = CsvRows(ReadBytes(csv));
        ASSERT_FALSE(rows.empty());
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const int col = static_cast<int>(c), row = static_cast<int>(r);
                std::string shown = col < Grid->GetColCount() && row < Grid->GetRowCount()
                                        ? Lf(Text(col, row))
                                        : std::string();
                // A time comes in as a date-time value, which the grid shows in its own form;
                // the sheet's form here is h:mm:ss.
                if (!shown.empty() && Value(col, row).Type() == varDate) {
                    const long long s = std::llround(Value(col, row).AsDouble() * 86400) % 86400;
                    char time[32];
                    std::snprintf(time, sizeof time, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60,
                                  s % 60);
                    shown = time;
                }
                EXPECT_EQ(shown, rows[r][c]) << "LibreOffice, row " << r + 1 << " column " << c + 1;
            }

        std::string read;
        ASSERT_EQ(RunPython(reader, {file}, read, {"openpyxl"}), 0) << read;
        std::istringstream lines(read);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string ref, type, value;
            std::getline(fields, ref, '\t');
            std::getline(fields, type, '\t');
            std::getline(fields, value);
            if (ref == "sheet" || value.empty()) continue;
            int col = 0, row = 0;
            std::size_t i = 0;
            for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
                col = col * 26 + (ref[i] - 'A' + 1);
            row = std::stoi(ref.substr(i));
            const Variant v = Value(col - 1, row - 1);
            if (type == "int" || type == "float") {
                if (v.Type() == varDouble) {
                    EXPECT_DOUBLE_EQ(v.AsDouble(), std::stod(value)) << "openpyxl, " << ref;
                }
            } else if (type == "str" && value.find("_x") == std::string::npos) {
                std::string text;
                for (std::size_t k = 0; k < value.size(); ++k) {
                    if (value[k] == '\\' && k + 1 < value.size()) {
                        const char e = value[++k];
                        text += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
                    } else {
                        text += value[k];
                    }
                }
                EXPECT_EQ(Lf(Text(col - 1, row - 1)), Lf(text)) << "openpyxl, " << ref;
            }
        }
    }
    EXPECT_GE(files, 4);
}

}  // namespace
}  // namespace carrelon::test
