// The platform's spreadsheet server: Application, Workbooks, Workbook, Worksheet, Range and
// their parts over the workbook model.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unordered_map>

#include "platform/automation/ExcelAutomation.h"
#include "platform/automation/ExcelModel.h"
#include "platform/automation/NumberFormat.h"
#include "platform/automation/OleServer.h"
#include "platform/rtl/Locale.h"

namespace carrelon {

namespace {

using namespace carrelon::excel;
using xl::Book;
using xl::CellRec;
using xl::StyleRec;

// The source name passed with every error this server raises, so each message is reported as
// coming from the spreadsheet.
const char* const Src = "Excel";

// Ranges bigger than this are refused for cell-by-cell work (a whole column is fine for widths).
constexpr long long MaxRangeSlots = 1'000'000;

// Declared ahead because RangeImpl, defined before ExcelApp, holds a weak_ptr to the application.
class ExcelApp;

// Accepts any value that converts to a 64-bit integer from 0 to 0xFFFFFF, that is $00BBGGRR with a
// zero high byte. The AutoColor and NoFill marker 0xFF000000 therefore can never be set through
// it. A failed conversion and an out-of-range number both raise with the property's name; for
// example, 16777216 raises "colour 16777216 is out of range."
void CheckColor(const Variant& V, const char* What) {
    long long c = 0;
    try {
        c = V.AsInt64();
    } catch (const Exception&) {
        ole::Raise(Src, AnsiString("Unable to set the ") + What + " property: not a colour.");
    }
    if (c < 0 || c > 0xFFFFFF)
        ole::Raise(Src, AnsiString("Unable to set the ") + What + " property: colour " +
                            std::to_string(c) + " is out of range.");
}

// Every caller runs CheckColor first, so the value already fits in 24 bits and the cast keeps it
// unchanged.
std::uint32_t ColorOf(const Variant& V) {
    return static_cast<std::uint32_t>(V.AsInt64());
}

// Strings are handed back as OLE strings, the string type the automation caller receives; every
// other type passes through as it is.
Variant AsOle(const Variant& V) {
    return V.Type() == varString ? Variant::MakeOleStr(V.AsString()) : V;
}

// The constant text that Formula answers for a value.
AnsiString ConstantText(const Variant& V) {
    // Empty and Null give "", booleans give the upper-case words, errors give their General
    // display text, and strings give themselves. All numeric types fall to the default branch.
    switch (V.Type()) {
        case varEmpty:
        case varNull:
            return {};
        case varBoolean:
            return V.AsBoolean() ? "TRUE" : "FALSE";
        case varError:
            return xl::FormatValue(V, "General", false);
        case varString:
        case varOleStr:
            return V.AsString();
        default: {
            // What "%.15G" writes, without the cost of printf.
            char buf[40];
            // The general format with precision 15 keeps at most 15 significant digits, drops
            // trailing zeros and switches to exponent form for large or tiny values. For example,
            // 0.1+0.2 prints as "0.3" and 1e20 as "1e+20"; 40 bytes is room enough for any such
            // text.
            char* const end =
                std::to_chars(buf, buf + sizeof buf, V.AsDouble(), std::chars_format::general, 15)
                    .ptr;
            AnsiString text(buf, end);
            // Only the exponent's "e" (and letters of non-finite spellings) are affected, giving
            // "1E+20" as %G would.
            for (char& c : text)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            return text;
        }
    }
}

class RangeImpl;

// Holds its own copy of the text, taken when the object was made, so later changes to the sheet's
// Comments map are not seen through it.
class CommentImpl : public Comment {
public:
    explicit CommentImpl(AnsiString Text) : FText(std::move(Text)) {}
    AnsiString GetText() override {
        ole::Call("Excel.Comment.Text");
        return FText;
    }

private:
    AnsiString FText;
};

// A rectangle of one sheet. Sharing ownership of the Book keeps the workbook alive while any range
// exists, even after Quit or Close drop it from the application. The application itself is held
// only weakly, so a range never keeps a quit application alive.
class RangeImpl : public Range {
public:
    RangeImpl(std::weak_ptr<ExcelApp> App, std::shared_ptr<Book> B, xl::Sheet* S, int R1, int C1,
              int R2, int C2)
        : FApp(std::move(App)), FBook(std::move(B)), FSheet(S) {
        // Corners are normalised, so (3,5,1,2) becomes rows 1..3 and columns 2..5. Every loop
        // below relies on FR1<=FR2 and FC1<=FC2.
        FR1 = std::min(R1, R2);
        FR2 = std::max(R1, R2);
        FC1 = std::min(C1, C2);
        FC2 = std::max(C1, C2);
    }

    void Select() override;
    // A one-cell range is left alone. Otherwise any merges overlapping the rectangle are removed
    // first, so merges never overlap. The content of every other cell is then cleared, while its
    // formatting is kept.
    void Merge() override {
        ole::Call("Excel.Range.Merge");
        const xl::MergeRect rect{FR1, FC1, FR2, FC2};
        if (FR1 == FR2 && FC1 == FC2) return;
        CheckSize();
        FSheet->RemoveMergesOverlapping(rect);
        // Only the top-left cell keeps its content.
        for (int r = FR1; r <= FR2; ++r)
            for (int c = FC1; c <= FC2; ++c) {
                if (r == FR1 && c == FC1) continue;
                // Find is checked before At, because At creates the cell and empty slots should
                // stay uncreated.
                const xl::CellRec* cell = FSheet->Find(r, c);
                if (cell != nullptr) ClearContent(FSheet->At(r, c));
            }
        FSheet->AddMerge(rect);
    }
    // Weight defaults to xlThin and colour to black (0). Color wins over ColorIndex. Only the four
    // outer edges of the rectangle are set; inside lines are left as they were.
    void BorderAround(const Variant& LineStyle, const Variant& Weight, const Variant& ColorIndex,
                      const Variant& Color) override {
        ole::Call("Excel.Range.BorderAround", LineStyle, Weight, ColorIndex, Color);
        int weight = xlThin;
        if (!IsEmptyParam(Weight) && !Weight.IsEmpty()) weight = CheckWeight(Weight.AsInteger());
        // Checked after Weight, so a LineStyle of xlNone removes the border even when a Weight is
        // given. A given Weight is still validated first.
        if (!IsEmptyParam(LineStyle) && !LineStyle.IsEmpty() && LineStyle.AsInteger() == xlNone)
            weight = 0;
        std::uint32_t color = 0;
        if (!IsEmptyParam(Color) && !Color.IsEmpty()) {
            CheckColor(Color, "Color");
            color = ColorOf(Color);
        } else if (!IsEmptyParam(ColorIndex) && !ColorIndex.IsEmpty()) {
            // ColorIndex is not range-checked here; PaletteColor turns indexes outside 1..56 into
            // black.
            color = PaletteColor(ColorIndex.AsInteger());
        }
        const xl::EdgeRec edge{weight, color};
        SetEdges(xlEdgeLeft, [&](xl::EdgeRec& e) { e = edge; });
        SetEdges(xlEdgeTop, [&](xl::EdgeRec& e) { e = edge; });
        SetEdges(xlEdgeRight, [&](xl::EdgeRec& e) { e = edge; });
        SetEdges(xlEdgeBottom, [&](xl::EdgeRec& e) { e = edge; });
    }
    // The comment belongs to the top-left cell only, whatever the size of the range. A second
    // comment on that cell raises instead of replacing the first.
    CommentPtr AddComment(const AnsiString& Text) override {
        ole::Call("Excel.Range.AddComment", Text);
        const auto key = xl::Sheet::Key(FR1, FC1);
        if (FSheet->Comments.count(key)) ole::Raise(Src, "The cell already has a comment.");
        FSheet->Comments[key] = Text;
        return std::make_shared<CommentImpl>(Text);
    }
    BorderPtr Borders(int Index) override;
    InteriorPtr GetInterior() override;
    FontPtr GetFont() override;
    // Only the top-left cell is consulted: the answer is the merge that covers it, or that one
    // cell when none does.
    RangePtr GetMergeArea() override {
        ole::Call("Excel.Range.MergeArea");
        const xl::MergeRect* m = FSheet->MergeAt(FR1, FC1);
        if (m == nullptr) return Make(FR1, FC1, FR1, FC1);
        return Make(m->Row1, m->Col1, m->Row2, m->Col2);
    }
    // Answers nullptr when the top-left cell has no comment.
    CommentPtr GetComment() override {
        ole::Call("Excel.Range.Comment");
        const auto it = FSheet->Comments.find(xl::Sheet::Key(FR1, FC1));
        if (it == FSheet->Comments.end()) return nullptr;
        return std::make_shared<CommentImpl>(it->second);
    }
    // Goes through ApplyStyle, so every slot of the range becomes a stored cell. Ranges over the
    // slot limit raise.
    void SetWrapText(bool Value) override {
        ole::Assign("Excel.Range.WrapText", Value);
        ApplyStyle([&](StyleRec& s) { s.Wrap = Value; });
    }
    // Uniform answers Null when the cells of the range differ.
    Variant GetVerticalAlignment() override {
        ole::Call("Excel.Range.VerticalAlignment");
        return Uniform([](const StyleRec& s, const CellRec*) { return Variant(s.VAlign); });
    }
    void SetVerticalAlignment(int Value) override {
        ole::Assign("Excel.Range.VerticalAlignment", Value);
        // Only the listed constants and -4117 are accepted. Any other value raises before any cell
        // is touched.
        if (Value != xlTop && Value != xlCenter && Value != xlBottom && Value != xlJustify &&
            Value != -4117)
            ole::Raise(Src,
                       "Unable to set the VerticalAlignment property: " + std::to_string(Value));
        ApplyStyle([&](StyleRec& s) { s.VAlign = Value; });
    }
    Variant GetHorizontalAlignment() override {
        ole::Call("Excel.Range.HorizontalAlignment");
        return Uniform([](const StyleRec& s, const CellRec*) { return Variant(s.HAlign); });
    }
    void SetHorizontalAlignment(int Value) override {
        ole::Assign("Excel.Range.HorizontalAlignment", Value);
        // As with the vertical alignment, the value is validated before ApplyStyle creates or
        // restyles any cell.
        if (Value != xlGeneral && Value != xlLeft && Value != xlRight && Value != xlCenter &&
            Value != xlJustify && Value != xlFill && Value != xlCenterAcrossSelection &&
            Value != -4117)
            ole::Raise(Src,
                       "Unable to set the HorizontalAlignment property: " + std::to_string(Value));
        ApplyStyle([&](StyleRec& s) { s.HAlign = Value; });
    }
    // Formulas are stored without their "=", so it is put back here. Constants answer ConstantText
    // and missing cells "". A multi-cell range gives an array through PerCell.
    Variant GetFormula() override {
        ole::Call("Excel.Range.Formula");
        return PerCell([&](const CellRec* c) -> Variant {
            if (c == nullptr) return Variant::MakeOleStr("");
            if (c->Formula != 0) return Variant::MakeOleStr("=" + FSheet->Formulas[c->Formula - 1]);
            return Variant::MakeOleStr(ConstantText(c->Value));
        });
    }
    // Formula and Value share Store, so a string beginning with "=" becomes a formula through
    // either property.
    void SetFormula(const Variant& Value) override {
        ole::Assign("Excel.Range.Formula", Value);
        Store(Value);
    }
    // Only the cached Value of cells that already hold a formula is replaced. Other cells and
    // empty slots are skipped and no cell is created. A date becomes a serial in the book's
    // system: in a 1904 book, TDateTime 45000 is stored as 43538.
    void SetFormulaResult(const Variant& Value) override {
        ole::Assign("Excel.Range.FormulaResult", Value);
        CheckSize();
        Variant result;
        switch (Value.Type()) {
            case varEmpty:
            case varNull:
                break;
            case varString:
            case varOleStr:
                result = Variant(Value.AsString());
                break;
            case varBoolean:
            case varError:
                result = Value;
                break;
            case varDate:
                result = Variant(Value.AsDouble() - (FBook->Date1904 ? 1462 : 0));
                break;
            // Any other type must convert to a double; if it can't, the call raises a type
            // mismatch before any cell is changed.
            default:
                try {
                    result = Variant(Value.AsDouble());
                } catch (const Exception&) {
                    ole::Raise(Src, "Unable to set the formula's result: not a value.",
                               DISP_E_TYPEMISMATCH);
                }
        }
        // A date or an amount shows as one, as a value stored in the cell would.
        const AnsiString format = TypedFormat(Value);
        for (int r = FR1; r <= FR2; ++r)
            for (int c = FC1; c <= FC2; ++c) {
                const CellRec* found = FSheet->Find(r, c);
                if (found == nullptr || found->Formula == 0) continue;
                CellRec& cell = FSheet->At(r, c);
                cell.Value = result;
                // Only cells still formatted General take the date or currency format, so a cell
                // with its own number format keeps it. The new style is interned, so equal styles
                // share one id.
                if (!format.empty() && FBook->Styles.Get(cell.Style).NumFmt == "General") {
                    StyleRec style = FBook->Styles.Get(cell.Style);
                    style.NumFmt = format;
                    cell.Style = FBook->Styles.Intern(style);
                }
            }
    }
    Variant GetValue() override {
        ole::Call("Excel.Range.Value");
        return PerCell([&](const CellRec* c) { return ValueOf(c); });
    }
    void SetValue(const Variant& Value) override {
        ole::Assign("Excel.Range.Value", Value);
        Store(Value);
    }
    // A single cell answers whether any merge covers it. For a larger range, every slot is tested:
    // the answer is true when all slots lie in some merge, false when none do, and Null when
    // mixed. If A1:B2 is merged, asking A1:C1 counts A1 and B1 but not C1, and answers Null.
    Variant GetMergeCells() override {
        ole::Call("Excel.Range.MergeCells");
        if (FR1 == FR2 && FC1 == FC2) return Variant(FSheet->MergeAt(FR1, FC1) != nullptr);
        CheckSize();
        int merged = 0, total = 0;
        for (int r = FR1; r <= FR2; ++r)
            for (int c = FC1; c <= FC2; ++c, ++total)
                if (FSheet->MergeAt(r, c) != nullptr) ++merged;
        if (merged == 0) return Variant(false);
        return merged == total ? Variant(true) : Null;
    }
    // The display text through each cell's number format. Missing cells give "". A multi-cell
    // range answers the common text, or Null as soon as one slot differs from the first.
    Variant GetText() override {
        ole::Call("Excel.Range.Text");
        if (FR1 == FR2 && FC1 == FC2) return Variant::MakeOleStr(TextOf(Single()));
        Variant first;
        bool firstSet = false;
        CheckSize();
        for (int r = FR1; r <= FR2; ++r)
            for (int c = FC1; c <= FC2; ++c) {
                Variant t = Variant::MakeOleStr(TextOf(FSheet->Find(r, c)));
                if (!firstSet) {
                    first = t;
                    firstSet = true;
                } else if (!(first == t)) {
                    return Null;
                }
            }
        return first;
    }
    // A range over all columns is written as rows ("2:4", or "$2:$4" when RowAbsolute), and one
    // over all rows as columns ("A:C"). Otherwise A1 form is used. A whole-sheet range meets the
    // first test and comes out as "1:1048576".
    AnsiString GetAddress(bool RowAbsolute, bool ColumnAbsolute) override {
        ole::Call("Excel.Range.Address", RowAbsolute, ColumnAbsolute);
        const AnsiString rd = RowAbsolute ? "$" : "", cd = ColumnAbsolute ? "$" : "";
        if (FC1 == 1 && FC2 == xl::MaxCols)
            return rd + std::to_string(FR1) + ":" + rd + std::to_string(FR2);
        if (FR1 == 1 && FR2 == xl::MaxRows)
            return cd + xl::ColumnName(FC1) + ":" + cd + xl::ColumnName(FC2);
        // The column marker goes before the letters and the row marker before the number: (3,2)
        // with both absolute gives "$B$3".
        const auto name = [&](int r, int c) {
            return cd + xl::ColumnName(c) + rd + std::to_string(r);
        };
        if (FR1 == FR2 && FC1 == FC2) return name(FR1, FC1);
        return name(FR1, FC1) + ":" + name(FR2, FC2);
    }
    // Answers the first column's width, or Null as soon as another column in the range differs.
    // There is no slot limit, so a whole-row range walks all 16384 columns.
    Variant GetColumnWidth() override {
        ole::Call("Excel.Range.ColumnWidth");
        const double w = FSheet->ColumnWidth(FC1);
        for (int c = FC1 + 1; c <= FC2; ++c)
            if (FSheet->ColumnWidth(c) != w) return Null;
        return Variant(w);
    }
    // Writes one map entry per column, not per cell, so whole-column ranges from Columns work here
    // without CheckSize.
    void SetColumnWidth(double Value) override {
        ole::Assign("Excel.Range.ColumnWidth", Value);
        // Written negated so that NaN fails as well as values outside 0..255.
        if (!(Value >= 0 && Value <= 255))
            ole::Raise(Src, "Unable to set the ColumnWidth property: " + xl::FormatGeneral(Value));
        // Stored as the whole pixels it shows as, as the spreadsheet does.
        const double shown = xl::PixelsToColumnWidth(xl::ColumnWidthToPixels(Value));
        for (int c = FC1; c <= FC2; ++c)
            FSheet->ColumnWidths[c] = shown;
    }
    // Each column's pixel width times 0.75 points per pixel (72 points per 96 pixels); a 64-pixel
    // column adds 48 points.
    double GetWidth() override {
        ole::Call("Excel.Range.Width");
        double points = 0;
        for (int c = FC1; c <= FC2; ++c)
            points += xl::ColumnWidthToPixels(FSheet->ColumnWidth(c)) * 0.75;
        return points;
    }
    // Finds the next non-blank cell after After, in row or column order, wrapping round the range
    // as the spreadsheet's Find does. Only the pattern "*" is supported.
    RangePtr Find(const Variant& What, const RangePtr& After, const Variant& LookIn,
                  const Variant& LookAt, const Variant& SearchOrder,
                  const Variant& SearchDirection) override {
        ole::Call("Excel.Range.Find", What, After, LookIn, LookAt, SearchOrder, SearchDirection);
        // A parameter counts as given only when it is neither the missing-parameter marker nor
        // Empty. Otherwise the default applies.
        const auto given = [](const Variant& V) { return !IsEmptyParam(V) && !V.IsEmpty(); };
        const auto number = [&](const Variant& V, int Default, const char* Name) {
            if (!given(V)) return Default;
            try {
                return V.AsInteger();
            } catch (const Exception&) {
                ole::Raise(Src, AnsiString("Find: ") + Name + " is not a number.",
                           DISP_E_TYPEMISMATCH);
            }
        };
        if (!What.IsString() || What.AsString() != "*")
            ole::Raise(Src, "Find: this server looks only for \"*\", any content.");
        const int lookIn = number(LookIn, xlFormulas, "LookIn");
        const int lookAt = number(LookAt, xlPart, "LookAt");
        const int order = number(SearchOrder, xlByRows, "SearchOrder");
        const int direction = number(SearchDirection, xlNext, "SearchDirection");
        // Every option is checked against its two allowed values before any cell is looked at.
        if ((lookIn != xlFormulas && lookIn != xlValues) ||
            (lookAt != xlWhole && lookAt != xlPart) ||
            (order != xlByRows && order != xlByColumns) ||
            (direction != xlNext && direction != xlPrevious))
            ole::Raise(Src, "Method 'Find' of object 'Range' failed.", E_INVALIDARG);
        // Each slot's place in the search order, counted from the range's first cell.
        const long long width = FC2 - FC1 + 1, height = FR2 - FR1 + 1;
        // For example, in B2:D4 (width 3, height 3), cell D2 is place 2 by rows but place 6 by
        // columns; C3 is place 4 either way. The long long widths keep the products from
        // overflowing int.
        const auto place = [&](int r, int c) {
            return order == xlByRows ? (r - FR1) * width + (c - FC1)
                                     : (c - FC1) * height + (r - FR1);
        };
        // Without After the start is place 0. Forwards, the range's first cell then only comes up
        // through the wrap-around, so it is found last. Backwards, nothing lies before 0, so the
        // search wraps to the last place.
        long long start = 0;
        if (After) {
            const auto a = std::dynamic_pointer_cast<RangeImpl>(After);
            // After must be a range of this server on the same sheet whose top-left cell lies
            // inside this range. Only that top-left cell sets the start.
            if (!a || a->FSheet != FSheet || a->FR1 < FR1 || a->FR1 > FR2 || a->FC1 < FC1 ||
                a->FC1 > FC2)
                ole::Raise(Src, "Find: After is not a cell of the range.", E_INVALIDARG);
            start = place(a->FR1, a->FC1);
        }
        // Forwards: the nearest place after the start, else the first of all (round past
        // the end); backwards the other way.
        const bool forward = direction == xlNext;
        long long beyond = -1, round = -1;
        const CellRec* beyondCell = nullptr;
        const CellRec* roundCell = nullptr;
        // Walks the sheet's stored cells once instead of every slot, so the cost follows the cell
        // count. This is why Find needs no CheckSize and works on whole columns.
        for (const CellRec& cell : FSheet->Cells) {
            if (cell.Row < FR1 || cell.Row > FR2 || cell.Col < FC1 || cell.Col > FC2) continue;
            // With xlFormulas, a cell holds content when it has a formula or a constant with
            // non-empty text. With xlValues, it holds content when its value is neither Empty nor
            // an empty string, so a formula whose cached result is "" is passed over.
            const bool holds = lookIn == xlFormulas
                                   ? cell.Formula != 0 || !ConstantText(cell.Value).empty()
                                   : !ValueOf(&cell).IsEmpty() &&
                                         !(cell.Value.IsString() && cell.Value.AsString().empty());
            if (!holds) continue;
            const long long k = place(cell.Row, cell.Col);
            // The start cell itself is never past, so it is found only when no other cell holds
            // content.
            const bool past = forward ? k > start : k < start;
            // Forwards, the smallest qualifying place wins; backwards, the largest. A Best below 0
            // means nothing has been kept yet.
            const auto better = [&](long long Best) {
                return Best < 0 || (forward ? k < Best : k > Best);
            };
            if (past && better(beyond)) {
                beyond = k;
                beyondCell = &cell;
            } else if (!past && better(round)) {
                round = k;
                roundCell = &cell;
            }
        }
        // A cell beyond the start is preferred; the wrapped-round one is used only when nothing
        // lies beyond. If neither exists, the answer is nullptr.
        const CellRec* found = beyondCell != nullptr ? beyondCell : roundCell;
        if (found == nullptr) return nullptr;
        return Make(found->Row, found->Col, found->Row, found->Col);
    }

    // Shared with the parts.
    RangePtr Make(int R1, int C1, int R2, int C2) const {
        // The new range shares this range's application, book and sheet; the corners are
        // normalised again by the constructor.
        return std::make_shared<RangeImpl>(FApp, FBook, FSheet, R1, C1, R2, C2);
    }
    void CheckSize() const {
        // The product is taken in long long because a whole sheet has 1048576 × 16384 slots, which
        // would overflow int. Even one whole column (1048576 slots) exceeds the limit and raises.
        if (static_cast<long long>(FR2 - FR1 + 1) * (FC2 - FC1 + 1) > MaxRangeSlots)
            ole::Raise(Src, "The range is too large for this operation.");
    }
    // Every slot becomes a stored cell. The memo maps each old style id to its edited one, so each
    // distinct style is modified and interned once: 10000 cells sharing two styles cost two Intern
    // calls.
    template <class Fn>
    void ApplyStyle(Fn&& Modify) {
        CheckSize();
        std::unordered_map<std::uint32_t, std::uint32_t> memo;
        for (int r = FR1; r <= FR2; ++r)
            for (int c = FC1; c <= FC2; ++c) {
                CellRec& cell = FSheet->At(r, c);
                const auto it = memo.find(cell.Style);
                if (it != memo.end()) {
                    cell.Style = it->second;
                    continue;
                }
                StyleRec s = FBook->Styles.Get(cell.Style);
                Modify(s);
                const std::uint32_t id = FBook->Styles.Intern(s);
                memo.emplace(cell.Style, id);
                cell.Style = id;
            }
    }
    // The cell of a one-cell range, found once (cells never move in the sheet's list).
    const CellRec* Single() const {
        // Only a successful lookup is cached. A missing cell is looked up again on the next call,
        // so it is found once it has been created.
        if (FIndex < 0) {
            const auto it = FSheet->Index.find(xl::Sheet::Key(FR1, FC1));
            if (it == FSheet->Index.end()) return nullptr;
            FIndex = it->second;
        }
        return &FSheet->Cells[static_cast<size_t>(FIndex)];
    }
    // One cell's style for the given slot (the default for a missing cell).
    const StyleRec& StyleAt(const CellRec* C) const { return FBook->Styles.Get(C ? C->Style : 0); }
    // A one-cell range skips CheckSize and the scan. Otherwise the first Null, or the first value
    // unlike the first slot's, answers Null at once.
    template <class Fn>
    Variant Uniform(Fn&& Get) const {
        if (FR1 == FR2 && FC1 == FC2) {
            const CellRec* cell = Single();
            return Get(StyleAt(cell), cell);
        }
        CheckSize();
        Variant first;
        bool firstSet = false;
        for (int r = FR1; r <= FR2; ++r)
            for (int c = FC1; c <= FC2; ++c) {
                const CellRec* cell = FSheet->Find(r, c);
                Variant v = Get(StyleAt(cell), cell);
                if (v.IsNull()) return Null;
                if (!firstSet) {
                    first = std::move(v);
                    firstSet = true;
                } else if (!(first == v)) {
                    return Null;
                }
            }
        return first;
    }
    // A one-cell range answers a scalar; a larger one answers a 1-based rows × columns array. The
    // stored cells are placed first, with cost following the cell count. A second pass over every
    // slot runs only when an empty cell's answer is not plain Empty, or is a string (GetFormula's
    // ""), so GetValue skips it.
    template <class Fn>
    Variant PerCell(Fn&& Get) const {
        if (FR1 == FR2 && FC1 == FC2) return Get(Single());
        CheckSize();
        Variant a = Variant::MakeArray(1, FR2 - FR1 + 1, 1, FC2 - FC1 + 1);
        for (const CellRec& cell : FSheet->Cells)
            if (cell.Row >= FR1 && cell.Row <= FR2 && cell.Col >= FC1 && cell.Col <= FC2)
                a.ArrayPut(Get(&cell), cell.Row - FR1 + 1, cell.Col - FC1 + 1);
        // Slots without a cell answer what an empty cell answers.
        const Variant empty = Get(nullptr);
        if (!empty.IsEmpty() || empty.IsString())
            for (int r = FR1; r <= FR2; ++r)
                for (int c = FC1; c <= FC2; ++c)
                    if (FSheet->Find(r, c) == nullptr) a.ArrayPut(empty, r - FR1 + 1, c - FC1 + 1);
        return a;
    }
    // A stored double is answered by its cell's format kind. A date format gives a TDateTime,
    // shifting 1904 serials up by 1462 so the caller always gets the 1900-based date. A currency
    // format gives Currency when the number fits. Anything else is answered as stored, with
    // strings as OLE strings.
    Variant ValueOf(const CellRec* C) const {
        if (C == nullptr) return Variant();
        const Variant& v = C->Value;
        if (v.Type() == varDouble) {
            const int kind = FBook->Styles.FormatKind(C->Style);
            if (kind != 0) {
                if (kind == 1)
                    return Variant(TDateTime(v.AsDouble() + (FBook->Date1904 ? 1462 : 0)));
                {
                    // If the amount is outside Currency's range, TryFromExtended fails and the
                    // plain double is answered instead.
                    Currency cur;
                    if (Currency::TryFromExtended(v.AsExtended(), cur)) return Variant(cur);
                }
            }
        }
        return AsOle(v);
    }
    AnsiString TextOf(const CellRec* C) const {
        if (C == nullptr) return {};
        // Formats with the cell's number format and the book's date system, so the same serial
        // shows a different date in a 1904 book.
        return xl::FormatValue(C->Value, FBook->Styles.Get(C->Style).NumFmt, FBook->Date1904);
    }
    static void ClearContent(CellRec& C) {
        // Formatting is kept, since only content is reset. Entries in Formulas and RichTexts stay
        // in their lists, so the 1-based indexes held by other cells remain valid.
        C.Value = Variant();
        C.Formula = 0;
        C.Rich = 0;
    }
    // Writes Value into every cell of the range, as typed input would.
    void Store(const Variant& Value) {
        // Checked before any cell is created, so an oversized or array store changes nothing.
        CheckSize();
        if (Value.IsArray()) ole::Raise(Src, "Arrays cannot be stored by this server.");
        for (int r = FR1; r <= FR2; ++r)
            for (int c = FC1; c <= FC2; ++c)
                StoreOne(FSheet->At(r, c), Value);
    }
    // Content is cleared first, so storing Empty erases the value but keeps the formatting. The
    // quote prefix is dropped and set again only for a leading apostrophe. The style is interned
    // only when something changed, so most stores keep the cell's style id.
    void StoreOne(CellRec& C, const Variant& Value) {
        ClearContent(C);
        StyleRec style = FBook->Styles.Get(C.Style);
        const StyleRec before = style;
        style.QuotePrefix = false;
        switch (Value.Type()) {
            case varEmpty:
            case varNull:
                break;
            case varString:
            case varOleStr: {
                const AnsiString text = Value.AsString();
                // "=A1" stores the formula "A1" with a 1-based index equal to the list's new size.
                // A lone "=" has size 1 and is stored as text. "'12" stores the text "12" with the
                // quote prefix, and "" leaves the cell empty.
                if (text.size() > 1 && text[0] == '=') {
                    FSheet->Formulas.push_back(text.substr(1));
                    C.Formula = static_cast<std::uint32_t>(FSheet->Formulas.size());
                } else if (!text.empty() && text[0] == '\'') {
                    C.Value = Variant(text.substr(1));
                    style.QuotePrefix = true;
                } else if (!text.empty()) {
                    C.Value = Variant(text);
                }
                break;
            }
            case varBoolean:
                C.Value = Variant(Value.AsBoolean());
                break;
            case varError:
                C.Value = Value;
                break;
            case varDate:
                // The date becomes a serial in the book's system (minus 1462 in a 1904 book), and
                // a General cell takes TypedFormat's date format so it shows as a date.
                C.Value = Variant(Value.AsDouble() - (FBook->Date1904 ? 1462 : 0));
                if (style.NumFmt == "General") style.NumFmt = TypedFormat(Value);
                break;
            case varCurrency:
                // Stored as a double, and a General cell takes the currency format, so ValueOf
                // answers a Currency again.
                C.Value = Variant(Value.AsDouble());
                if (style.NumFmt == "General") style.NumFmt = TypedFormat(Value);
                break;
            default:
                C.Value = Variant(Value.AsDouble());
                break;
        }
        if (!(style == before)) C.Style = FBook->Styles.Intern(style);
    }
    static AnsiString CurrencySymbol();
    // The format a date or Currency value gets in a cell formatted General; "" for others.
    static AnsiString TypedFormat(const Variant& Value) {
        if (Value.Type() == varCurrency) return "#,##0.00 [$" + CurrencySymbol() + "]";
        if (Value.Type() != varDate) return {};
        const double d = Value.AsDouble(), whole = std::floor(d);
        return d == whole ? "m/d/yyyy" : (whole == 0 ? "h:mm:ss" : "m/d/yyyy h:mm");
    }
    // Returns the weight unchanged so callers can validate and use it in one expression.
    static int CheckWeight(int W) {
        if (W != xlHairline && W != xlThin && W != xlMedium && W != xlThick)
            ole::Raise(Src, "Unable to set the Weight property: " + std::to_string(W));
        return W;
    }
    static std::uint32_t PaletteColor(int Index);
    // Applies Fn to the matching edge of every cell the border index covers.
    template <class Fn>
    void SetEdges(int Index, Fn&& Edit) {
        CheckSize();
        const auto edit = [&](int r1, int c1, int r2, int c2, xl::TEdge e) {
            // The memo is local to one strip, because the edge being edited differs between the
            // two calls of an inside index.
            std::unordered_map<std::uint32_t, std::uint32_t> memo;
            for (int r = r1; r <= r2; ++r)
                for (int c = c1; c <= c2; ++c) {
                    CellRec& cell = FSheet->At(r, c);
                    const auto it = memo.find(cell.Style);
                    if (it != memo.end()) {
                        cell.Style = it->second;
                        continue;
                    }
                    StyleRec s = FBook->Styles.Get(cell.Style);
                    Edit(s.Edges[e]);
                    const std::uint32_t id = FBook->Styles.Intern(s);
                    memo.emplace(cell.Style, id);
                    cell.Style = id;
                }
        };
        switch (Index) {
            case xlEdgeLeft:
                edit(FR1, FC1, FR2, FC1, xl::edLeft);
                break;
            case xlEdgeTop:
                edit(FR1, FC1, FR1, FC2, xl::edTop);
                break;
            case xlEdgeBottom:
                edit(FR2, FC1, FR2, FC2, xl::edBottom);
                break;
            case xlEdgeRight:
                edit(FR1, FC2, FR2, FC2, xl::edRight);
                break;
            case xlInsideVertical:
                if (FC2 > FC1) {
                    edit(FR1, FC1, FR2, FC2 - 1, xl::edRight);
                    edit(FR1, FC1 + 1, FR2, FC2, xl::edLeft);
                }
                break;
            case xlInsideHorizontal:
                if (FR2 > FR1) {
                    edit(FR1, FC1, FR2 - 1, FC2, xl::edBottom);
                    edit(FR1 + 1, FC1, FR2, FC2, xl::edTop);
                }
                break;
            default:
                // Reached for index values inside Borders' accepted span that name no edge handled
                // above.
                ole::Raise(Src,
                           "Unable to get the Borders property: index " + std::to_string(Index),
                           DISP_E_BADINDEX);
        }
    }

    std::weak_ptr<ExcelApp> FApp;
    std::shared_ptr<Book> FBook;
    xl::Sheet* FSheet;
    int FR1, FC1, FR2, FC2;
    mutable long long FIndex = -1;
};

AnsiString RangeImpl::CurrencySymbol() {
    // Taken from the locale's currency string, or "$" when the locale gives none.
    const AnsiString s = CurrencyString;
    return s.empty() ? AnsiString("$") : s;
}

std::uint32_t RangeImpl::PaletteColor(int Index) {
    // ColorIndex 1..56 is the palette after the basic eight; automatic and xlNone are black.
    return Index >= 1 && Index <= 56 ? xl::IndexedColor(Index + 7) : 0;
}

// Stands for one border index of its range. Every setter edits the matching edges through
// SetEdges, and the shared range pointer keeps the range alive.
class BorderImpl : public Border {
public:
    BorderImpl(std::shared_ptr<RangeImpl> R, int Index) : FRange(std::move(R)), FIndex(Index) {}
    void SetLineStyle(int Value) override {
        ole::Assign("Excel.Border.LineStyle", Value);
        // xlNone clears weight and colour. Any other line style only gives edges without a border
        // a thin weight, keeping their existing weight and colour; the style value itself is not
        // stored.
        if (Value == xlNone)
            FRange->SetEdges(FIndex, [](xl::EdgeRec& e) { e = {}; });
        else
            FRange->SetEdges(FIndex, [](xl::EdgeRec& e) {
                if (e.Weight == 0) e.Weight = xlThin;
            });
    }
    void SetColor(const Variant& Value) override {
        ole::Assign("Excel.Border.Color", Value);
        CheckColor(Value, "Color");
        const std::uint32_t color = ColorOf(Value);
        // An edge without a border also gets a thin weight, so the colour set here has a line to
        // show on.
        FRange->SetEdges(FIndex, [color](xl::EdgeRec& e) {
            if (e.Weight == 0) e.Weight = xlThin;
            e.Color = color;
        });
    }
    void SetWeight(int Value) override {
        ole::Assign("Excel.Border.Weight", Value);
        const int w = RangeImpl::CheckWeight(Value);
        FRange->SetEdges(FIndex, [w](xl::EdgeRec& e) { e.Weight = w; });
    }

private:
    std::shared_ptr<RangeImpl> FRange;
    int FIndex;
};

class InteriorImpl : public Interior {
public:
    explicit InteriorImpl(std::shared_ptr<RangeImpl> R) : FRange(std::move(R)) {}
    Variant GetColor() override {
        ole::Call("Excel.Interior.Color");
        // No fill is answered as white 0xFFFFFF; Uniform answers Null when cells differ.
        return FRange->Uniform([](const StyleRec& s, const CellRec*) {
            return Variant(static_cast<int>(s.Fill == xl::NoFill ? 0xFFFFFF : s.Fill));
        });
    }
    void SetColor(const Variant& Value) override {
        ole::Assign("Excel.Interior.Color", Value);
        CheckColor(Value, "Color");
        const std::uint32_t color = ColorOf(Value);
        FRange->ApplyStyle([color](StyleRec& s) { s.Fill = color; });
    }

private:
    std::shared_ptr<RangeImpl> FRange;
};

// Font properties over a range. Reads and writes cover the cells' style font and also the fonts of
// their rich-text runs.
class FontImpl : public Font {
public:
    explicit FontImpl(std::shared_ptr<RangeImpl> R) : FRange(std::move(R)) {}

    Variant GetName() override {
        ole::Call("Excel.Font.Name");
        return Get([](const xl::FontRec& f) { return Variant::MakeOleStr(f.Name); });
    }
    void SetName(const Variant& Value) override {
        ole::Assign("Excel.Font.Name", Value);
        const AnsiString name = Value.AsString();
        // The name must be 1 to 31 characters, or the call raises before any cell is changed.
        if (name.empty() || name.size() > 31) ole::Raise(Src, "Unable to set the Name property.");
        Set([&](xl::FontRec& f) { f.Name = name; });
    }
    Variant GetSize() override {
        ole::Call("Excel.Font.Size");
        return Get([](const xl::FontRec& f) { return Variant(f.Size); });
    }
    void SetSize(const Variant& Value) override {
        ole::Assign("Excel.Font.Size", Value);
        const double size = Value.AsDouble();
        // Written negated so NaN fails as well as sizes outside 1..409.
        if (!(size >= 1 && size <= 409)) ole::Raise(Src, "Unable to set the Size property.");
        Set([&](xl::FontRec& f) { f.Size = size; });
    }
    Variant GetColor() override {
        ole::Call("Excel.Font.Color");
        return Get([](const xl::FontRec& f) {
            // The automatic colour is answered as 0 (black).
            return Variant(static_cast<int>(f.Color == xl::AutoColor ? 0 : f.Color));
        });
    }
    void SetColor(const Variant& Value) override {
        ole::Assign("Excel.Font.Color", Value);
        CheckColor(Value, "Color");
        const std::uint32_t color = ColorOf(Value);
        Set([&](xl::FontRec& f) { f.Color = color; });
    }
    Variant GetBold() override {
        ole::Call("Excel.Font.Bold");
        return Get([](const xl::FontRec& f) { return Variant(f.Bold); });
    }
    void SetBold(const Variant& Value) override {
        ole::Assign("Excel.Font.Bold", Value);
        const bool b = Value.AsBoolean();
        Set([&](xl::FontRec& f) { f.Bold = b; });
    }
    Variant GetItalic() override {
        ole::Call("Excel.Font.Italic");
        return Get([](const xl::FontRec& f) { return Variant(f.Italic); });
    }
    void SetItalic(const Variant& Value) override {
        ole::Assign("Excel.Font.Italic", Value);
        const bool b = Value.AsBoolean();
        Set([&](xl::FontRec& f) { f.Italic = b; });
    }
    Variant GetUnderline() override {
        ole::Call("Excel.Font.Underline");
        return Get([](const xl::FontRec& f) {
            return Variant(f.Underline == 0   ? xlUnderlineStyleNone
                           : f.Underline == 2 ? xlUnderlineStyleDouble
                                              : xlUnderlineStyleSingle);
        });
    }
    void SetUnderline(const Variant& Value) override {
        ole::Assign("Excel.Font.Underline", Value);
        std::int8_t u = 0;
        // A boolean maps True to single and False to none. Numbers accept the named styles and the
        // literals 0, -1, 4 and 5; anything else raises before a cell is touched.
        if (Value.Type() == varBoolean) {
            u = Value.AsBoolean() ? 1 : 0;
        } else {
            switch (Value.AsInteger()) {
                case xlUnderlineStyleNone:
                case 0:
                    u = 0;
                    break;
                case xlUnderlineStyleSingle:
                case 4:  // single accounting
                case -1:
                    u = 1;
                    break;
                case xlUnderlineStyleDouble:
                case 5:  // double accounting
                    u = 2;
                    break;
                default:
                    ole::Raise(Src, "Unable to set the Underline property.");
            }
        }
        Set([&](xl::FontRec& f) { f.Underline = u; });
    }
    void SetStrikeThrough(const Variant& Value) override {
        ole::Assign("Excel.Font.StrikeThrough", Value);
        const bool b = Value.AsBoolean();
        Set([&](xl::FontRec& f) { f.Strike = b; });
    }
    Variant GetStrikethrough() override {
        ole::Call("Excel.Font.Strikethrough");
        return Get([](const xl::FontRec& f) { return Variant(f.Strike); });
    }

private:
    // The attribute over every cell and, for rich text, every run; Null when they differ.
    template <class Fn>
    Variant Get(Fn&& Attr) {
        xl::Sheet* sheet = FRange->FSheet;
        // A cell without rich text answers its style font's attribute. For rich text, every run
        // must agree, with runs lacking their own font taking the cell's, or the slot answers
        // Null. A rich text with no runs answers the cell's font.
        return FRange->Uniform([&](const StyleRec& s, const CellRec* c) -> Variant {
            if (c == nullptr || c->Rich == 0) return Attr(s.Font);
            Variant first;
            bool firstSet = false;
            for (const xl::RichRun& run : sheet->RichTexts[c->Rich - 1]) {
                Variant v = Attr(run.HasFont ? run.Font : s.Font);
                if (!firstSet) {
                    first = std::move(v);
                    firstSet = true;
                } else if (!(first == v)) {
                    return Null;
                }
            }
            return firstSet ? first : Attr(s.Font);
        });
    }
    template <class Fn>
    void Set(Fn&& Edit) {
        // The style is edited first. ApplyStyle's CheckSize bounds the loop that follows, and it
        // creates every cell, so Find below sees them all. Runs without their own font already
        // follow the cell font and need no edit.
        FRange->ApplyStyle([&](StyleRec& s) { Edit(s.Font); });
        xl::Sheet* sheet = FRange->FSheet;
        for (int r = FRange->FR1; r <= FRange->FR2; ++r)
            for (int c = FRange->FC1; c <= FRange->FC2; ++c) {
                const CellRec* cell = sheet->Find(r, c);
                if (cell != nullptr && cell->Rich != 0)
                    for (xl::RichRun& run : sheet->RichTexts[cell->Rich - 1])
                        if (run.HasFont) Edit(run.Font);
            }
    }

    std::shared_ptr<RangeImpl> FRange;
};

BorderPtr RangeImpl::Borders(int Index) {
    ole::Call("Excel.Range.Borders", Index);
    // Indexes outside xlEdgeLeft..xlInsideHorizontal are refused here. Values inside that span
    // that SetEdges does not handle raise only when an edge is set.
    if (Index < xlEdgeLeft || Index > xlInsideHorizontal)
        ole::Raise(Src, "Unable to get the Borders property: index " + std::to_string(Index),
                   DISP_E_BADINDEX);
    // The border holds the range through shared_from_this, so it stays usable after the caller
    // drops the range.
    return std::make_shared<BorderImpl>(std::static_pointer_cast<RangeImpl>(shared_from_this()),
                                        Index);
}

InteriorPtr RangeImpl::GetInterior() {
    ole::Call("Excel.Range.Interior");
    return std::make_shared<InteriorImpl>(std::static_pointer_cast<RangeImpl>(shared_from_this()));
}

FontPtr RangeImpl::GetFont() {
    ole::Call("Excel.Range.Font");
    return std::make_shared<FontImpl>(std::static_pointer_cast<RangeImpl>(shared_from_this()));
}

class WorkbookImpl;

// The application holds its open books with the active one last, the current selection, and its
// settings. Workbooks, sheets, ranges and windows refer back to it weakly, so they fail or do
// nothing once it is gone.
class ExcelApp : public Application {
public:
    ~ExcelApp() override = default;

    bool GetVisible() override {
        ole::Call("Excel.Application.Visible");
        return FVisible;
    }
    void SetVisible(bool Value) override;
    int GetSheetsInNewWorkbook() override {
        ole::Call("Excel.Application.SheetsInNewWorkbook");
        return FSheetsInNewWorkbook;
    }
    void SetSheetsInNewWorkbook(int Value) override {
        ole::Assign("Excel.Application.SheetsInNewWorkbook", Value);
        if (Value < 1 || Value > 255)
            ole::Raise(Src, "Unable to set the SheetsInNewWorkbook property.");
        FSheetsInNewWorkbook = Value;
    }
    void SetDisplayAlerts(bool Value) override {
        ole::Assign("Excel.Application.DisplayAlerts", Value);
        FDisplayAlerts = Value;
    }
    WorkbooksPtr GetWorkbooks() override;
    WorksheetPtr GetActiveSheet() override;
    WorksheetPtr GetSheets(const Variant& Index) override;
    RangePtr GetSelection() override {
        ole::Call("Excel.Application.Selection");
        // Raises when nothing is selected, or when the selection was dropped by Quit or by closing
        // its book.
        if (!FSelection) ole::Raise(Src, "Nothing is selected.");
        return FSelection;
    }
    WindowPtr GetActiveWindow() override;
    // Drops every book and the selection. Ranges and sheets handed out earlier keep their books
    // through their own shared pointers.
    void Quit() override {
        ole::Call("Excel.Application.Quit");
        FBooks.clear();
        FSelection.reset();
        FVisible = false;
        RevokeActiveObject(ole::CLSID_ExcelApplication, this);
    }

    std::shared_ptr<ExcelApp> Self() {
        return std::static_pointer_cast<ExcelApp>(shared_from_this());
    }
    // The last book is the active one; nullptr when none is open.
    std::shared_ptr<Book> ActiveBook() const { return FBooks.empty() ? nullptr : FBooks.back(); }
    void Activate(const std::shared_ptr<Book>& B) {
        const auto it = std::find(FBooks.begin(), FBooks.end(), B);
        if (it == FBooks.end()) return;
        // Moves B to the end, keeping the others in order: activating A in [A,B,C] gives [B,C,A].
        // A book that is not open is ignored.
        std::rotate(it, it + 1, FBooks.end());  // the active workbook is the last
    }
    WorksheetPtr SheetObject(const std::shared_ptr<Book>& B, int Index);
    // Sheets are named Sheet1..SheetN, and the new book becomes active because it is appended
    // last.
    std::shared_ptr<Book> AddBook(int Sheets) {
        auto b = std::make_shared<Book>();
        for (int i = 1; i <= Sheets; ++i) {
            b->Sheets.push_back(std::make_unique<xl::Sheet>());
            b->Sheets.back()->Name = "Sheet" + std::to_string(i);
        }
        FBooks.push_back(b);
        return b;
    }
    void OpenBook(std::shared_ptr<Book> B) { FBooks.push_back(std::move(B)); }
    void CloseBook(const std::shared_ptr<Book>& B) {
        FBooks.erase(std::remove(FBooks.begin(), FBooks.end(), B), FBooks.end());
        // The selection is only set by RangeImpl::Select, so the cast to RangeImpl holds. A
        // selection in the closed book is dropped so it can't outlive it.
        if (FSelection && std::static_pointer_cast<RangeImpl>(FSelection)->FBook == B)
            FSelection.reset();
    }
    void SetSelection(RangePtr R) { FSelection = std::move(R); }
    int SheetsInNewWorkbook() const { return FSheetsInNewWorkbook; }

private:
    bool FVisible = false;
    bool FDisplayAlerts = true;
    int FSheetsInNewWorkbook = 1;
    std::vector<std::shared_ptr<Book>> FBooks;  // the active one last
    RangePtr FSelection;
};

void RangeImpl::Select() {
    ole::Call("Excel.Range.Select");
    // With the application gone nothing happens. Otherwise the range's book and sheet become
    // active and the range becomes the selection.
    if (auto app = FApp.lock()) {
        app->Activate(FBook);
        for (size_t i = 0; i < FBook->Sheets.size(); ++i)
            if (FBook->Sheets[i].get() == FSheet) FBook->ActiveSheet = static_cast<int>(i);
        app->SetSelection(std::static_pointer_cast<Range>(shared_from_this()));
    }
}

class WorksheetImpl : public Worksheet {
public:
    WorksheetImpl(std::weak_ptr<ExcelApp> App, std::shared_ptr<Book> B, xl::Sheet* S)
        : FApp(std::move(App)), FBook(std::move(B)), FSheet(S) {}
    RangePtr Cells(int Row, int Column) override {
        ole::Call("Excel.Worksheet.Cells", Row, Column);
        // Rows 1..MaxRows and columns 1..MaxCols, both 1-based. Anything outside raises a bad
        // index.
        if (Row < 1 || Row > xl::MaxRows || Column < 1 || Column > xl::MaxCols)
            ole::Raise(Src,
                       "Cells(" + std::to_string(Row) + ", " + std::to_string(Column) +
                           ") is outside the sheet.",
                       DISP_E_BADINDEX);
        return std::make_shared<RangeImpl>(FApp, FBook, FSheet, Row, Column, Row, Column);
    }
    RangePtr GetRange(const RangePtr& Cell1, const RangePtr& Cell2) override {
        ole::Call("Excel.Worksheet.Range", Cell1, Cell2);
        auto a = std::dynamic_pointer_cast<RangeImpl>(Cell1);
        auto b = std::dynamic_pointer_cast<RangeImpl>(Cell2);
        // Both corners must be ranges of this sheet. The result is their bounding box, so
        // Range(C3, A1) equals Range(A1, C3).
        if (!a || !b || a->FSheet != FSheet || b->FSheet != FSheet)
            ole::Raise(Src, "Method 'Range' of object 'Worksheet' failed.");
        return std::make_shared<RangeImpl>(FApp, FBook, FSheet, std::min(a->FR1, b->FR1),
                                           std::min(a->FC1, b->FC1), std::max(a->FR2, b->FR2),
                                           std::max(a->FC2, b->FC2));
    }
    RangePtr Columns(int Index) override {
        ole::Call("Excel.Worksheet.Columns", Index);
        if (Index < 1 || Index > xl::MaxCols)
            ole::Raise(Src, "Columns(" + std::to_string(Index) + ") is outside the sheet.",
                       DISP_E_BADINDEX);
        // A full-height column. It serves widths and addresses, but exceeds the slot limit for
        // cell-by-cell work.
        return std::make_shared<RangeImpl>(FApp, FBook, FSheet, 1, Index, xl::MaxRows, Index);
    }
    RangePtr GetUsedRange() override {
        ole::Call("Excel.Worksheet.UsedRange");
        int r1, c1, r2, c2;
        FSheet->UsedRange(r1, c1, r2, c2);
        return std::make_shared<RangeImpl>(FApp, FBook, FSheet, r1, c1, r2, c2);
    }
    void Activate() override {
        ole::Call("Excel.Worksheet.Activate");
        // The sheet becomes active in its book first, then the book becomes the application's
        // active one.
        for (size_t i = 0; i < FBook->Sheets.size(); ++i)
            if (FBook->Sheets[i].get() == FSheet) FBook->ActiveSheet = static_cast<int>(i);
        if (auto app = FApp.lock()) app->Activate(FBook);
    }

private:
    std::weak_ptr<ExcelApp> FApp;
    std::shared_ptr<Book> FBook;
    xl::Sheet* FSheet;
};

class WorkbookImpl : public Workbook {
public:
    WorkbookImpl(std::weak_ptr<ExcelApp> App, std::shared_ptr<Book> B)
        : FApp(std::move(App)), FBook(std::move(B)) {}
    void SaveAs(const AnsiString& FileName) override {
        ole::Call("Excel.Workbook.SaveAs", FileName);
        const Book& book = *FBook;
        // Writes the workbook to a temporary file handed out by SaveAtomically. FileName is
        // recorded only after that call returns.
        ole::SaveAtomically(FileName, Src,
                            [&](const AnsiString& temp) { xl::WriteXlsx(book, temp); });
        FBook->FileName = FileName;
    }
    void Close(const Variant& SaveChanges) override {
        ole::Call("Excel.Workbook.Close", SaveChanges);
        // Saves only when SaveChanges is true and the book has a file name. A book that was never
        // saved is closed without being written.
        if (!IsEmptyParam(SaveChanges) && !SaveChanges.IsEmpty() && SaveChanges.AsBoolean() &&
            !FBook->FileName.empty()) {
            const Book& book = *FBook;
            ole::SaveAtomically(FBook->FileName, Src,
                                [&](const AnsiString& temp) { xl::WriteXlsx(book, temp); });
        }
        if (auto app = FApp.lock()) app->CloseBook(FBook);
    }

private:
    std::weak_ptr<ExcelApp> FApp;
    std::shared_ptr<Book> FBook;
};

class WorkbooksImpl : public Workbooks {
public:
    explicit WorkbooksImpl(std::weak_ptr<ExcelApp> App) : FApp(std::move(App)) {}
    WorkbookPtr Add() override;
    WorkbookPtr Open(const AnsiString& FileName) override;

private:
    std::weak_ptr<ExcelApp> FApp;
};

WorkbookPtr WorkbooksImpl::Add() {
    ole::Call("Excel.Workbooks.Add");
    auto app = FApp.lock();
    if (!app) ole::Raise(Src, "The application has quit.");
    // The new book gets the current SheetsInNewWorkbook count and becomes the active one.
    return std::make_shared<WorkbookImpl>(FApp, app->AddBook(app->SheetsInNewWorkbook()));
}

WorkbookPtr WorkbooksImpl::Open(const AnsiString& FileName) {
    ole::Call("Excel.Workbooks.Open", FileName);
    auto app = FApp.lock();
    if (!app) ole::Raise(Src, "The application has quit.");
    std::error_code ec;
    // Both an empty name and anything that is not a regular file, including a failed check, raise
    // "could not be found".
    if (FileName.empty() || !std::filesystem::is_regular_file(FileName, ec))
        ole::Raise(Src, "'" + FileName + "' could not be found.");
    std::unique_ptr<Book> read;
    try {
        read = xl::ReadXlsx(FileName);
    } catch (const EOleException&) {
        throw;
    } catch (const std::bad_alloc&) {
        ole::Raise(Src, "'" + FileName + "' is too large to open.", E_OUTOFMEMORY);
    } catch (const std::exception& e) {
        ole::Raise(Src, "'" + FileName + "' cannot be opened: " + e.what());
    }
    std::shared_ptr<Book> book(std::move(read));
    book->FileName = FileName;
    app->OpenBook(book);
    return std::make_shared<WorkbookImpl>(FApp, book);
}

// Reads the active sheet of the active book at every call, not at creation, so it follows later
// activations.
class WindowImpl : public Window {
public:
    explicit WindowImpl(std::weak_ptr<ExcelApp> App) : FApp(std::move(App)) {}
    void Activate() override { ole::Call("Excel.Window.Activate"); }
    bool GetFreezePanes() override {
        ole::Call("Excel.Window.FreezePanes");
        return Sheet().Frozen;
    }
    int GetSplitColumn() override {
        ole::Call("Excel.Window.SplitColumn");
        return Sheet().SplitColumn;
    }
    int GetSplitRow() override {
        ole::Call("Excel.Window.SplitRow");
        return Sheet().SplitRow;
    }

private:
    const xl::Sheet& Sheet() {
        auto app = FApp.lock();
        std::shared_ptr<Book> b = app ? app->ActiveBook() : nullptr;
        if (!b || b->Sheets.empty()) ole::Raise(Src, "No workbook is open.");
        // Reads the sheet at the book's ActiveSheet index.
        return *b->Sheets[static_cast<size_t>(b->ActiveSheet)];
    }
    std::weak_ptr<ExcelApp> FApp;
};

}  // namespace

namespace {

void ExcelApp::SetVisible(bool Value) {
    ole::Assign("Excel.Application.Visible", Value);
    const bool wasVisible = FVisible;
    FVisible = Value;
    // Registration and showing happen only when the application turns from hidden to visible;
    // repeated True assignments do nothing more. The active book, if any, is written as .xlsx to
    // be shown.
    if (Value && !wasVisible) {
        // The user now has this instance: it runs until quit, and shows its workbook.
        RegisterActiveObject(ole::CLSID_ExcelApplication, shared_from_this());
        if (std::shared_ptr<Book> book = ActiveBook()) {
            ole::ShowDocument("Excel.Application", ".xlsx",
                              [book](const AnsiString& file) { xl::WriteXlsx(*book, file); });
        }
    }
}

WorkbooksPtr ExcelApp::GetWorkbooks() {
    ole::Call("Excel.Application.Workbooks");
    return std::make_shared<WorkbooksImpl>(Self());
}

WorksheetPtr ExcelApp::SheetObject(const std::shared_ptr<Book>& B, int Index) {
    const xl::Sheet& sheet = *B->Sheets[static_cast<size_t>(Index)];
    // Chart sheets carry no cells, so asking for one as a worksheet raises a type mismatch.
    if (sheet.Chart)
        ole::Raise(Src, "Sheet \"" + sheet.Name + "\" is a chart sheet, not a worksheet.",
                   DISP_E_TYPEMISMATCH);
    return std::make_shared<WorksheetImpl>(Self(), B, B->Sheets[static_cast<size_t>(Index)].get());
}

WorksheetPtr ExcelApp::GetActiveSheet() {
    ole::Call("Excel.Application.ActiveSheet");
    std::shared_ptr<Book> b = ActiveBook();
    if (!b || b->Sheets.empty()) ole::Raise(Src, "No workbook is open.");
    return SheetObject(b, b->ActiveSheet);
}

WorksheetPtr ExcelApp::GetSheets(const Variant& Index) {
    ole::Call("Excel.Application.Sheets", Index);
    std::shared_ptr<Book> b = ActiveBook();
    if (!b) ole::Raise(Src, "No workbook is open.");
    // Names are compared with ASCII letters upper-cased, so "sheet1" finds "Sheet1". The first
    // match in sheet order wins.
    if (Index.IsString()) {
        const AnsiString want = Index.AsString();
        const auto upper = [](AnsiString s) {
            for (char& c : s)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            return s;
        };
        for (size_t i = 0; i < b->Sheets.size(); ++i)
            if (upper(b->Sheets[i]->Name) == upper(want))
                return SheetObject(b, static_cast<int>(i));
        ole::Raise(Src, "Subscript out of range: no sheet named \"" + want + "\".",
                   DISP_E_BADINDEX);
    }
    int n = 0;
    try {
        n = Index.AsInteger();
    } catch (const Exception&) {
        ole::Raise(Src, "Type mismatch.", DISP_E_TYPEMISMATCH);
    }
    // Numbers are 1-based, so 1 is the first sheet; anything outside 1..count raises.
    if (n < 1 || n > static_cast<int>(b->Sheets.size()))
        ole::Raise(Src, "Subscript out of range: no sheet " + std::to_string(n) + ".",
                   DISP_E_BADINDEX);
    return SheetObject(b, n - 1);
}

WindowPtr ExcelApp::GetActiveWindow() {
    ole::Call("Excel.Application.ActiveWindow");
    if (!ActiveBook()) ole::Raise(Src, "No workbook is open.");
    return std::make_shared<WindowImpl>(Self());
}

}  // namespace

namespace ole {

IDispatchPtr StartExcelApplication(const TCLSID&) {
    // Each call makes a new, separate application; the class id is not used.
    return std::make_shared<ExcelApp>();
}

}  // namespace ole

}  // namespace carrelon
