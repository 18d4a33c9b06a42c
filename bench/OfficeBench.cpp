// The spreadsheet server's writer and reader against bare libraries: writing N cells of mixed
// types and formats through the server's members and SaveAs, against a bare libxlsxwriter loop
// writing the same values and formats; opening that workbook and reading every cell's members
// the import reads, against one bare pugixml pass over the sheet's XML; and the bare pass the
// grid's import is measured against (unzip and parse the sheet and its shared strings).
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <vector>

#include "platform/automation/ExcelAutomation.h"

namespace {

using namespace carrelon;
using namespace carrelon::excel;

// Twenty columns, so a run of 10,000 cells has 500 rows and 100,000 cells has 5,000; a cell count
// that is not a multiple of 20 drops the remainder.
constexpr int Cols = 20;

// The same name always gives the same path, so each iteration overwrites the previous file and the
// benchmark removes it once at the end.
std::string TempXlsx(const char* Name) {
    return (std::filesystem::temp_directory_path() / Name).string();
}

// Column k: every third a text, a number, a date; each column its own font and fill.
void ServerWrite(int Cells, const std::string& Path) {
    const int rows = Cells / Cols;
    auto app = OleCast<Application>(CreateOleObject("Excel.Application"));
    // With one sheet per new workbook the active sheet is the only one, which is why the bare
    // readers below can look for xl/worksheets/sheet1.xml.
    app->SetSheetsInNewWorkbook(1);
    auto book = app->GetWorkbooks()->Add();
    auto s = app->GetActiveSheet();
    for (int k = 1; k <= Cols; ++k) {
        // Alignment, fill and font are set once on each whole column range rather than per cell,
        // matching BareWrite's one format per column.
        auto col = s->GetRange(s->Cells(1, k), s->Cells(rows, k));
        col->SetHorizontalAlignment(k % 2 ? xlLeft : xlRight);
        // Multiplication comes before the modulo, so k = 20 gives 0x102030 * 20 = 0x14283C0, which
        // wraps to 0x4283C1; BareWrite uses the same expression so both files get the same fills.
        col->GetInterior()->SetColor(0x102030 * k % 0xFFFFFF);
        col->GetFont()->SetName(k % 2 ? "Arial" : "Calibri");
        col->GetFont()->SetBold(k % 3 == 0);
    }
    for (int k = 1; k <= Cols; ++k)
        for (int r = 1; r <= rows; ++r) {
            auto x = s->Cells(r, k);
            // k % 3 picks the type: 1 is a number, 2 a date, 0 a text, so columns 1, 2 and 3 hold
            // a number, a date and a text.
            switch (k % 3) {
                case 0:
                    x->SetValue(Variant("text " + std::to_string(r)));
                    break;
                case 1:
                    x->SetValue(Variant(r * 1.5));
                    break;
                default:
                    x->SetValue(Variant(TDateTime(45000.0 + r)));
                    break;
            }
        }
    // Saving and quitting sit inside the timed call, so the server's start-up and shutdown count
    // in each iteration.
    book->SaveAs(Path);
    app->Quit();
}

void BareWrite(int Cells, const std::string& Path) {
    const int rows = Cells / Cols;
    lxw_workbook* wb = workbook_new(Path.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    // One format per column, indexed by k - 1; the formats belong to the workbook and are released
    // by workbook_close.
    std::vector<lxw_format*> formats;
    for (int k = 1; k <= Cols; ++k) {
        lxw_format* f = workbook_add_format(wb);
        format_set_align(f, k % 2 ? LXW_ALIGN_LEFT : LXW_ALIGN_RIGHT);
        // A solid pattern makes the background colour fill the cell, matching the interior colour
        // the server sets.
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, static_cast<lxw_color_t>(0x102030 * k % 0xFFFFFF));
        format_set_font_name(f, k % 2 ? "Arial" : "Calibri");
        if (k % 3 == 0) format_set_bold(f);
        // Only the date columns get a number format: their values are written as plain numbers,
        // and this format is what makes them show as dates.
        if (k % 3 == 2) format_set_num_format(f, "m/d/yyyy");
        formats.push_back(f);
    }
    for (int k = 1; k <= Cols; ++k)
        for (int r = 1; r <= rows; ++r) {
            lxw_format* f = formats[static_cast<size_t>(k - 1)];
            switch (k % 3) {
                case 0:
                    worksheet_write_string(ws, static_cast<lxw_row_t>(r - 1),
                                           static_cast<lxw_col_t>(k - 1),
                                           ("text " + std::to_string(r)).c_str(), f);
                    break;
                case 1:
                    worksheet_write_number(ws, static_cast<lxw_row_t>(r - 1),
                                           static_cast<lxw_col_t>(k - 1), r * 1.5, f);
                    break;
                default:
                    worksheet_write_number(ws, static_cast<lxw_row_t>(r - 1),
                                           static_cast<lxw_col_t>(k - 1), 45000.0 + r, f);
                    break;
            }
        }
    // The file is written only when the workbook is closed, so closing must stay inside the timed
    // work.
    workbook_close(wb);
}

void BM_ExcelServerWrite(benchmark::State& State) {
    const std::string path = TempXlsx("carrelon-bench-server.xlsx");
    for (auto _ : State)
        ServerWrite(static_cast<int>(State.range(0)), path);
    std::filesystem::remove(path);
    // Items are counted as cells, so per-item rates compare directly with BM_ExcelServerWrite.
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ExcelServerWrite)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_BareXlsxWriter(benchmark::State& State) {
    const std::string path = TempXlsx("carrelon-bench-bare.xlsx");
    for (auto _ : State)
        BareWrite(static_cast<int>(State.range(0)), path);
    std::filesystem::remove(path);
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_BareXlsxWriter)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Opens the workbook and reads, per cell, the members the import reads.
void BM_ExcelServerRead(benchmark::State& State) {
    const int cells = static_cast<int>(State.range(0));
    const std::string path = TempXlsx("carrelon-bench-read.xlsx");
    // The workbook is written before the loop, so writing it is not timed; each iteration starts a
    // new server and opens the file.
    ServerWrite(cells, path);
    const int rows = cells / Cols;
    for (auto _ : State) {
        auto app = OleCast<Application>(CreateOleObject("Excel.Application"));
        app->GetWorkbooks()->Open(path);
        auto s = app->GetActiveSheet();
        benchmark::DoNotOptimize(s->GetUsedRange()->GetAddress(false, false));
        // Every read is folded into sum, which DoNotOptimize then keeps, so none of the reads can
        // be dropped.
        long long sum = 0;
        for (int k = 1; k <= Cols; ++k)
            for (int r = 1; r <= rows; ++r) {
                auto x = s->Cells(r, k);
                sum += x->GetMergeCells().AsBoolean();
                sum += static_cast<long long>(x->GetFormula().AsString().size());
                sum += x->GetValue().Type();
                sum += static_cast<long long>(x->GetText().AsString().size());
                sum += x->GetComment() != nullptr;
                sum += x->GetInterior()->GetColor().AsInteger();
                auto f = x->GetFont();
                sum += f->GetColor().AsInteger() + f->GetBold().AsBoolean() +
                       f->GetItalic().AsBoolean();
                sum += static_cast<long long>(f->GetName().AsString().size()) +
                       f->GetSize().AsInteger();
                sum += f->GetUnderline().AsInteger() + f->GetStrikethrough().AsBoolean();
                sum +=
                    x->GetHorizontalAlignment().AsInteger() + x->GetVerticalAlignment().AsInteger();
            }
        benchmark::DoNotOptimize(sum);
        // Quitting every iteration means the next one pays the same start-up and Open cost.
        app->Quit();
    }
    std::filesystem::remove(path);
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ExcelServerRead)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The sheet's XML already unpacked; one parse and one walk over its cells.
void BM_BarePugixmlPass(benchmark::State& State) {
    const int cells = static_cast<int>(State.range(0));
    const std::string path = TempXlsx("carrelon-bench-pugi.xlsx");
    ServerWrite(cells, path);
    // Unzipping happens once before the loop, so only parsing and walking the XML are timed.
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    zip_stat_t st;
    zip_stat(z, "xl/worksheets/sheet1.xml", 0, &st);
    std::vector<char> xml(st.size);
    zip_file_t* f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0);
    zip_fread(f, xml.data(), st.size);
    zip_fclose(f);
    zip_close(z);
    for (auto _ : State) {
        pugi::xml_document doc;
        doc.load_buffer(xml.data(), xml.size());
        long long n = 0;
        for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row"))
            for (pugi::xml_node c : row.children("c"))
                n += static_cast<long long>(std::strlen(c.child_value("v")));
        benchmark::DoNotOptimize(n);
    }
    std::filesystem::remove(path);
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_BarePugixmlPass)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A part of an open archive, inflated whole; empty when it is missing.
std::vector<char> Inflate(zip_t* Z, const char* Name) {
    zip_stat_t st;
    // A missing part yields an empty vector, which BM_BareUnzipAndParse uses to skip the
    // shared-string table.
    if (zip_stat(Z, Name, 0, &st) != 0) return {};
    std::vector<char> bytes(st.size);
    zip_file_t* f = zip_fopen(Z, Name, 0);
    if (f == nullptr) return {};
    const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    // The vector is cut to the bytes actually read; a negative read result leaves it empty.
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
}

// The bare pass the grid's import is measured against: the workbook BM_ExcelServerWrite writes
// opened with libzip, its sheet and shared strings inflated and parsed with pugixml, and every
// cell's value reached (a shared string through its index).
void BM_BareUnzipAndParse(benchmark::State& State) {
    const int cells = static_cast<int>(State.range(0));
    const std::string path = TempXlsx("carrelon-bench-unzip.xlsx");
    ServerWrite(cells, path);
    for (auto _ : State) {
        int err = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
        // After SkipWithError the loop must be left, so no further iteration works on a null
        // archive.
        if (z == nullptr) {
            State.SkipWithError("open failed");
            break;
        }
        const std::vector<char> sheet = Inflate(z, "xl/worksheets/sheet1.xml");
        const std::vector<char> shared = Inflate(z, "xl/sharedStrings.xml");
        zip_close(z);
        pugi::xml_document strings, doc;
        // The table holds pointers into the strings document, which lives until the end of the
        // iteration, as long as the table is used.
        std::vector<const char*> table;
        if (!shared.empty()) {
            strings.load_buffer(shared.data(), shared.size());
            for (pugi::xml_node si : strings.child("sst").children("si"))
                table.push_back(si.child_value("t"));
        }
        doc.load_buffer(sheet.data(), sheet.size());
        long long n = 0;
        for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row"))
            for (pugi::xml_node c : row.children("c")) {
                const char* v = c.child_value("v");
                // A missing t attribute reads as an empty string, so strcmp always gets a valid
                // string; only cells marked "s" hold an index into the table.
                if (std::strcmp(c.attribute("t").value(), "s") == 0) {
                    const std::size_t i = std::strtoul(v, nullptr, 10);
                    // An index at or past the table's end leaves v as the raw digits, so the cell
                    // is still counted.
                    if (i < table.size()) v = table[i];
                }
                n += static_cast<long long>(std::strlen(v));
            }
        benchmark::DoNotOptimize(n);
    }
    std::filesystem::remove(path);
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_BareUnzipAndParse)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

// The workbook BM_ExcelServerWrite writes, for the grid's import benchmark.
namespace carrelon {
// Declared outside the anonymous namespace so that OfficeGridBench.cpp can build the same workbook
// as BM_ExcelServerWrite.
void WriteBenchWorkbook(int Cells, const std::string& Path) {
    ServerWrite(Cells, Path);
}
}  // namespace carrelon
