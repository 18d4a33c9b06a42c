// Writes the spreadsheet server's workbook model as .xlsx through libxlsxwriter.
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <list>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <stdexcept>

#include "platform/automation/ExcelModel.h"
#include "platform/automation/NumberFormat.h"

namespace carrelon::xl {

namespace {

// libxlsxwriter reads colour 0 as "not set": black has its own value.
lxw_color_t Rgb(std::uint32_t Bgr) {
    // Moves the low byte to the top and the top byte to the bottom, keeping the middle one, and
    // drops bits above 24: Bgr 0x336699 gives 0x996633.
    const lxw_color_t c = ((Bgr & 0xFF) << 16) | (Bgr & 0xFF00) | ((Bgr >> 16) & 0xFF);
    return c == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : c;
}

// Maps the model's border weights to libxlsxwriter styles. Any weight not listed gives
// LXW_BORDER_NONE, so Format, which calls this only for a nonzero weight, still sets that edge's
// colour for an unknown weight.
std::uint8_t BorderStyle(int Weight) {
    switch (Weight) {
        case 1:
            return LXW_BORDER_HAIR;
        case 2:
            return LXW_BORDER_THIN;
        case -4138:
            return LXW_BORDER_MEDIUM;
        case 4:
            return LXW_BORDER_THICK;
        default:
            return LXW_BORDER_NONE;
    }
}

// Unlisted values give LXW_ALIGN_NONE, which Format reads as "leave the horizontal alignment
// unset". -4108, -4130 and -4117 also appear in VAlign, where they map to the vertical
// counterparts.
std::uint8_t HAlign(int A) {
    switch (A) {
        case -4131:
            return LXW_ALIGN_LEFT;
        case -4108:
            return LXW_ALIGN_CENTER;
        case -4152:
            return LXW_ALIGN_RIGHT;
        case 5:
            return LXW_ALIGN_FILL;
        case -4130:
            return LXW_ALIGN_JUSTIFY;
        case 7:
            return LXW_ALIGN_CENTER_ACROSS;
        case -4117:
            return LXW_ALIGN_DISTRIBUTED;
        default:
            return LXW_ALIGN_NONE;
    }
}

// Unlisted values fall to bottom alignment. Format does not call this for -4107, so that value
// leaves the vertical alignment unset.
std::uint8_t VAlign(int A) {
    switch (A) {
        case -4160:
            return LXW_ALIGN_VERTICAL_TOP;
        case -4108:
            return LXW_ALIGN_VERTICAL_CENTER;
        case -4130:
            return LXW_ALIGN_VERTICAL_JUSTIFY;
        case -4117:
            return LXW_ALIGN_VERTICAL_DISTRIBUTED;
        default:
            return LXW_ALIGN_VERTICAL_BOTTOM;
    }
}

// Used both for cell styles and for rich-text runs. Name and size are always set, the colour only
// when it is not AutoColor, and Underline values other than 1 and 2 give no underline.
void ApplyFont(lxw_format* F, const FontRec& Font) {
    format_set_font_name(F, Font.Name.c_str());
    format_set_font_size(F, Font.Size);
    if (Font.Color != AutoColor) format_set_font_color(F, Rgb(Font.Color));
    if (Font.Bold) format_set_bold(F);
    if (Font.Italic) format_set_italic(F);
    if (Font.Underline == 1) format_set_underline(F, LXW_UNDERLINE_SINGLE);
    if (Font.Underline == 2) format_set_underline(F, LXW_UNDERLINE_DOUBLE);
    if (Font.Strike) format_set_font_strikeout(F);
}

// Holds one libxlsxwriter workbook for a single Write call. Formats are made lazily, one per style
// id, and the Boolean and error formula results are collected by sheet part so that they can be
// patched in the file after libxlsxwriter has closed it.
class Writer {
public:
    // zip64 lets the archive pass the plain zip size limits. FFormats gets one empty slot per
    // style, so every style id a cell uses must be below Styles.Count().
    Writer(const Book& B, const AnsiString& FileName) : FBook(B), FFileName(FileName) {
        lxw_workbook_options options{};
        options.use_zip64 = LXW_TRUE;
        FWorkbook = workbook_new_opt(FileName.c_str(), &options);
        if (FWorkbook == nullptr) throw std::runtime_error("cannot create the workbook file");
        FFormats.assign(B.Styles.Count(), nullptr);
    }
    // Write sets FWorkbook to null before its own close, so this closes only a workbook left open
    // by an exception from WriteSheet and never closes one twice.
    ~Writer() {
        if (FWorkbook != nullptr) {
            // Abandoned on an error: close to free it, and let the caller drop the file.
            workbook_close(FWorkbook);
        }
    }

    // i is the model index, used for default names and the active sheet. FSheetPart counts only
    // the sheets actually added, so it matches the sheetN.xml part that RetypeResults opens. For
    // model sheets [chart, grid], the grid has index 1 but part 1.
    void Write() {
        std::set<AnsiString> used;
        for (size_t i = 0; i < FBook.Sheets.size(); ++i)
            if (!FBook.Sheets[i]->Chart) {
                ++FSheetPart;
                WriteSheet(*FBook.Sheets[i], static_cast<int>(i), used);
            }
        // The member is cleared before the close, so a failing close is not retried by the
        // destructor.
        lxw_workbook* wb = FWorkbook;
        FWorkbook = nullptr;
        const lxw_error err = workbook_close(wb);
        if (err != LXW_NO_ERROR) throw std::runtime_error(lxw_strerror(err));
        // The patch needs the finished file on disk, so it runs only after workbook_close
        // succeeded.
        if (!FRetyped.empty()) RetypeResults();
    }

private:
    // Each style id gets its format from libxlsxwriter once; the reference into FFormats stores
    // the new format in the cache. Style 0 uses libxlsxwriter's default format (null) while
    // FDefaultIsPlain holds.
    lxw_format* Format(std::uint32_t Id) {
        if (Id == 0 && FDefaultIsPlain) return nullptr;
        lxw_format*& f = FFormats[Id];
        if (f != nullptr) return f;
        const StyleRec& s = FBook.Styles.Get(Id);
        f = workbook_add_format(FWorkbook);
        ApplyFont(f, s.Font);
        // A fill becomes a solid pattern whose background is the fill colour.
        if (s.Fill != NoFill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, Rgb(s.Fill));
        }
        // format_set_align takes both horizontal and vertical values, so the two calls add to each
        // other.
        if (HAlign(s.HAlign) != LXW_ALIGN_NONE) format_set_align(f, HAlign(s.HAlign));
        if (s.VAlign != -4107) format_set_align(f, VAlign(s.VAlign));
        if (s.Wrap) format_set_text_wrap(f);
        const EdgeRec& l = s.Edges[edLeft];
        const EdgeRec& t = s.Edges[edTop];
        const EdgeRec& r = s.Edges[edRight];
        const EdgeRec& b = s.Edges[edBottom];
        const auto color = Rgb;
        // An edge with weight 0 is left without a border and without a colour.
        if (l.Weight) {
            format_set_left(f, BorderStyle(l.Weight));
            format_set_left_color(f, color(l.Color));
        }
        if (t.Weight) {
            format_set_top(f, BorderStyle(t.Weight));
            format_set_top_color(f, color(t.Color));
        }
        if (r.Weight) {
            format_set_right(f, BorderStyle(r.Weight));
            format_set_right_color(f, color(r.Color));
        }
        if (b.Weight) {
            format_set_bottom(f, BorderStyle(b.Weight));
            format_set_bottom_color(f, color(b.Color));
        }
        // "General" is libxlsxwriter's own default, so only other formats are set.
        if (s.NumFmt != "General") format_set_num_format(f, s.NumFmt.c_str());
        return f;
    }

    // An out-of-range row or column is not an error here: such cells are dropped and the save goes
    // on. Every other failure ends the save.
    static void Check(lxw_error Err) {
        if (Err != LXW_NO_ERROR && Err != LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
            throw std::runtime_error(lxw_strerror(Err));
    }

    // Only values whose style has a date format are moved. Serial 0 in a 1904 book becomes 1462.
    double Serial(const CellRec& C, double V) const {
        // The writer knows only the 1900 date system: move 1904 dates over.
        if (FBook.Date1904 && IsDateFormat(FBook.Styles.Get(C.Style).NumFmt)) return V + 1462;
        return V;
    }

    void WriteSheet(const Sheet& S, int Index, std::set<AnsiString>& Used) {
        AnsiString name =
            S.Name.empty() ? "Sheet" + std::to_string(Index + 1) : S.Name.substr(0, 31);
        for (char& c : name)
            if (c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\')
                c = '_';
        for (int n = 2; Used.count(name); ++n)
            name = name.substr(0, 27) + "(" + std::to_string(n) + ")";
        Used.insert(name);
        lxw_worksheet* ws = workbook_add_worksheet(FWorkbook, name.c_str());
        if (ws == nullptr) throw std::runtime_error("cannot add the sheet \"" + name + "\"");
        // ActiveSheet is compared with the model index, which counts chart sheets too.
        if (Index == FBook.ActiveSheet) worksheet_activate(ws);
        // Column keys are 1-based, and libxlsxwriter wants 0-based indexes; each width covers a
        // single column.
        for (const auto& [col, width] : S.ColumnWidths)
            Check(worksheet_set_column(ws, static_cast<lxw_col_t>(col - 1),
                                       static_cast<lxw_col_t>(col - 1), width, nullptr));
        // SplitRow and SplitColumn give the number of frozen rows and columns; a frozen sheet with
        // both at 0 is not frozen.
        if (S.Frozen && (S.SplitRow > 0 || S.SplitColumn > 0))
            worksheet_freeze_panes(ws, static_cast<lxw_row_t>(S.SplitRow),
                                   static_cast<lxw_col_t>(S.SplitColumn));
        // Merges first: merging writes blanks that the cells below then overwrite.
        for (const MergeRect& m : S.Merges) {
            // The merged range takes the format of its top-left cell, if the model has that cell.
            const CellRec* tl = S.Find(m.Row1, m.Col1);
            Check(worksheet_merge_range(
                ws, static_cast<lxw_row_t>(m.Row1 - 1), static_cast<lxw_col_t>(m.Col1 - 1),
                static_cast<lxw_row_t>(m.Row2 - 1), static_cast<lxw_col_t>(m.Col2 - 1), "",
                tl ? Format(tl->Style) : nullptr));
        }
        for (const CellRec& c : S.Cells)
            WriteCell(S, ws, c);
        // The comment key packs the 1-based row in the high 16 bits and the 1-based column in the
        // low 16: 0x00030002 is row 3, column 2, written at (2, 1).
        for (const auto& [key, text] : S.Comments)
            Check(worksheet_write_comment(ws, static_cast<lxw_row_t>((key >> 16) - 1),
                                          static_cast<lxw_col_t>((key & 0xFFFF) - 1),
                                          text.c_str()));
    }

    // A formula takes precedence, then rich text, then the plain value by its variant type. Row
    // and column are 1-based in the model.
    void WriteCell(const Sheet& S, lxw_worksheet* ws, const CellRec& c) {
        const auto r = static_cast<lxw_row_t>(c.Row - 1);
        const auto k = static_cast<lxw_col_t>(c.Col - 1);
        lxw_format* f = Format(c.Style);
        const Variant& v = c.Value;
        if (c.Formula != 0) {
            // The cached result goes with its type, for the readers that do not compute.
            AnsiString formula = "=";
            // Formula indexes are 1-based into S.Formulas; 0 means the cell has no formula.
            formula += WithFunctionPrefixes(S.Formulas[c.Formula - 1]);
            switch (v.Type()) {
                case varEmpty:
                case varNull:
                    // No result (a formula never computed here): the reader computes it.
                    Check(worksheet_write_formula_str(ws, r, k, formula.c_str(), f, ""));
                    break;
                case varString:
                case varOleStr:
                    Check(worksheet_write_formula_str(ws, r, k, formula.c_str(), f,
                                                      v.AsString().c_str()));
                    break;
                case varBoolean:
                case varError: {
                    // Written as text, then given its type in the saved sheet.
                    const bool b = v.Type() == varBoolean;
                    // A Boolean result is stored as "1" or "0", an error as its General text. The
                    // key is matched against each cell's r attribute in Retyped, so it must be in
                    // the same A1 form.
                    const AnsiString text = b ? AnsiString(v.AsBoolean() ? "1" : "0")
                                              : FormatValue(v, "General", false);
                    Check(worksheet_write_formula_str(ws, r, k, formula.c_str(), f, text.c_str()));
                    FRetyped[FSheetPart][ColumnName(c.Col) + std::to_string(c.Row)] = {
                        b ? "b" : "e", text};
                    break;
                }
                default:
                    // Numbers, dates and any other variant type are read through AsDouble.
                    Check(worksheet_write_formula_num(ws, r, k, formula.c_str(), f,
                                                      Serial(c, v.AsDouble())));
                    break;
            }
            return;
        }
        // WriteRich returns false when the runs give fewer than two pieces of text; the cell is
        // then written from its plain value.
        if (c.Rich != 0 && WriteRich(S, ws, c, f)) return;
        switch (v.Type()) {
            case varEmpty:
            case varNull:
                // An empty cell is written only when it has a style and is not in a merge, since
                // the merge has already written a formatted blank there.
                if (c.Style != 0 && !S.MergeAt(c.Row, c.Col))
                    Check(worksheet_write_blank(ws, r, k, f));
                break;
            case varString:
            case varOleStr: {
                AnsiString text = v.AsString();
                // 32767 is the most characters an Excel cell holds.
                if (text.size() > 32767) text.resize(32767);
                Check(worksheet_write_string(ws, r, k, text.c_str(), f));
                break;
            }
            case varBoolean:
                Check(worksheet_write_boolean(ws, r, k, v.AsBoolean() ? 1 : 0, f));
                break;
            case varError: {
                // Error values have no cell writer of their own, so their text is stored as a
                // string.
                const AnsiString text = FormatValue(v, "General", false);
                Check(worksheet_write_string(ws, r, k, text.c_str(), f));
                break;
            }
            default:
                Check(worksheet_write_number(ws, r, k, Serial(c, v.AsDouble()), f));
                break;
        }
    }

    // Empty runs are skipped. Each run that has a font gets a new format, which is not shared with
    // FFormats. The pointer array is built only after the tuple vector is complete, so its
    // addresses no longer move.
    bool WriteRich(const Sheet& S, lxw_worksheet* ws, const CellRec& c, lxw_format* f) {
        const std::vector<RichRun>& runs = S.RichTexts[c.Rich - 1];
        std::vector<lxw_rich_string_tuple> tuples;
        std::vector<lxw_rich_string_tuple*> ptrs;
        std::vector<lxw_format*> formats;
        tuples.reserve(runs.size());
        for (const RichRun& run : runs) {
            if (run.Text.empty()) continue;
            lxw_format* rf = nullptr;
            if (run.HasFont) {
                rf = workbook_add_format(FWorkbook);
                ApplyFont(rf, run.Font);
            }
            tuples.push_back({rf, const_cast<char*>(run.Text.c_str())});
        }
        // libxlsxwriter needs at least two runs; a single run is plain text.
        if (tuples.size() < 2) return false;
        for (auto& t : tuples)
            ptrs.push_back(&t);
        // libxlsxwriter reads the run array up to a null entry.
        ptrs.push_back(nullptr);
        Check(worksheet_write_rich_string(ws, static_cast<lxw_row_t>(c.Row - 1),
                                          static_cast<lxw_col_t>(c.Col - 1), ptrs.data(), f));
        return true;
    }

    // Gives the Boolean and error results written as text their own type ("b", "e") in the
    // saved sheets, which the writer library cannot write for a formula.
    void RetypeResults() {
        // Flags 0 open the archive that workbook_close has just written, without creating or
        // truncating it.
        int error = 0;
        zip_t* zip = zip_open(FFileName.c_str(), 0, &error);
        if (zip == nullptr) throw std::runtime_error("cannot reopen the workbook file");
        // libzip reads a buffer source only when zip_close runs, and without copying it; the list
        // keeps each string alive at a fixed address while others are added.
        std::list<std::string> parts;  // kept until the archive is closed
        try {
            for (const auto& [sheet, cells] : FRetyped) {
                const std::string name = "xl/worksheets/sheet" + std::to_string(sheet) + ".xml";
                parts.push_back(Retyped(zip, name, cells));
                zip_source_t* src =
                    zip_source_buffer(zip, parts.back().data(), parts.back().size(), 0);
                if (src == nullptr) throw std::runtime_error("cannot rewrite " + name);
                // libzip takes the source only when zip_file_add succeeds, so it is freed here on
                // failure. ZIP_FL_OVERWRITE replaces the existing part.
                if (zip_file_add(zip, name.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
                    zip_source_free(src);
                    throw std::runtime_error("cannot rewrite " + name);
                }
            }
        } catch (...) {
            // Discarding leaves the file as libxlsxwriter wrote it.
            zip_discard(zip);
            throw;
        }
        if (zip_close(zip) != 0) {
            // The message is taken first because zip_discard frees the archive it belongs to.
            const std::string why = zip_strerror(zip);
            zip_discard(zip);
            throw std::runtime_error("cannot rewrite the workbook file: " + why);
        }
    }

    // Type points to the literal "b" or "e".
    struct TTyped {
        const char* Type;
        AnsiString Value;
    };
    using TTypedCells = std::map<AnsiString, TTyped>;  // by cell name

    // The part is read whole in 64 KiB pieces. The parse keeps the XML declaration and
    // whitespace-only text, so the rest of the part is saved unchanged. pugixml's set_value and
    // text().set do nothing on a missing attribute or child, so only cells that already carry t
    // and v are changed.
    static std::string Retyped(zip_t* Zip, const std::string& Name, const TTypedCells& Cells) {
        zip_file_t* f = zip_fopen(Zip, Name.c_str(), 0);
        if (f == nullptr) throw std::runtime_error("cannot read back " + Name);
        std::string xml;
        char buf[65536];
        for (zip_int64_t n; (n = zip_fread(f, buf, sizeof buf)) > 0;)
            xml.append(buf, static_cast<size_t>(n));
        zip_fclose(f);
        pugi::xml_document doc;
        if (!doc.load_buffer(
                xml.data(), xml.size(),
                pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single))
            throw std::runtime_error("cannot read back " + Name);
        for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row"))
            for (pugi::xml_node c : row.children("c")) {
                const auto it = Cells.find(c.attribute("r").value());
                if (it == Cells.end()) continue;
                c.attribute("t").set_value(it->second.Type);
                c.child("v").text().set(it->second.Value.c_str());
            }
        struct TOut : pugi::xml_writer {
            std::string Text;
            void write(const void* Data, size_t Size) override {
                Text.append(static_cast<const char*>(Data), Size);
            }
        } out;
        // Raw output adds no indentation or line breaks to the part.
        doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
        return out.Text;
    }

    // The book is held by reference and must outlive the writer.
    const Book& FBook;
    AnsiString FFileName;
    int FSheetPart = 0;                   // the sheet part being written, from 1
    std::map<int, TTypedCells> FRetyped;  // by sheet part
    lxw_workbook* FWorkbook = nullptr;
    // Indexed by style id; null means the format has not been made yet.
    std::vector<lxw_format*> FFormats;
    bool FDefaultIsPlain = true;
};

}  // namespace

// If Write throws, the destructor closes the partial workbook, and the file stays on disk for the
// caller to remove.
void WriteXlsx(const Book& B, const AnsiString& FileName) {
    Writer w(B, FileName);
    w.Write();
}

}  // namespace carrelon::xl
