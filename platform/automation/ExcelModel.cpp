/*
 * Holds an in-memory workbook: a style table that stores each distinct StyleRec once under a
 * numeric id, and sheets that keep cells in an array reached through an index on a packed
 * row/column key, merged areas with a per-row lookup, comments and column widths. Sheet::UsedRange
 * bounds everything a sheet holds. Free helpers convert column widths to pixels and back, turn
 * column numbers into letters and back, parse "$A$1"-style references, move the relative
 * references of a formula's text by an offset, and add or strip the function-name prefixes the
 * workbook file writes.
 */
#include "platform/automation/ExcelModel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_set>

#include "platform/automation/NumberFormat.h"

namespace carrelon::xl {

namespace {

// Folds every field that StyleRec equality can depend on into one hash; two different styles may
// still collide, which only costs Intern an extra equality check.
std::size_t HashStyle(const StyleRec& S) {
    std::size_t h = std::hash<AnsiString>()(S.Font.Name);
    const auto mix = [&h](std::uint64_t v) {
        h ^= std::hash<std::uint64_t>()(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    };
    // Size is scaled by 100 and truncated, so sizes closer than 0.01 hash alike and only the
    // equality check in Intern tells them apart.
    mix(static_cast<std::uint64_t>(S.Font.Size * 100));
    mix(S.Font.Color);
    // Bold, italic, strike, underline, wrap and quote prefix are packed into one integer so they
    // cost a single mix.
    mix((S.Font.Bold ? 1u : 0u) | (S.Font.Italic ? 2u : 0u) | (S.Font.Strike ? 4u : 0u) |
        (static_cast<unsigned>(S.Font.Underline) << 3) | (S.Wrap ? 64u : 0u) |
        (S.QuotePrefix ? 128u : 0u));
    mix(S.Fill);
    // Adding 10000 keeps negative alignment values, down to -10000, non-negative before the
    // horizontal value is shifted above the vertical one.
    mix(static_cast<std::uint64_t>(S.HAlign + 10000) << 20 |
        static_cast<std::uint64_t>(S.VAlign + 10000));
    // Each edge adds its weight, offset the same way, in the high 32 bits and its color in the low
    // bits.
    for (const EdgeRec& e : S.Edges)
        mix((static_cast<std::uint64_t>(e.Weight + 10000) << 32) | e.Color);
    mix(std::hash<AnsiString>()(S.NumFmt));
    return h;
}

}  // namespace

// Interning the default StyleRec first gives it id 0, which is why Sheet::UsedRange treats Style 0
// as no style.
StyleTable::StyleTable() {
    Intern(StyleRec{});
}

// Returns the existing id when an equal style is stored, else appends it; ids are positions in
// FStyles and never change.
std::uint32_t StyleTable::Intern(const StyleRec& Style) {
    const std::size_t h = HashStyle(Style);
    // Several ids can share one hash, so every candidate under it is compared with ==.
    const auto [first, last] = FIndex.equal_range(h);
    for (auto it = first; it != last; ++it)
        if (FStyles[it->second] == Style) return it->second;
    const auto id = static_cast<std::uint32_t>(FStyles.size());
    FStyles.push_back(Style);
    FIndex.emplace(h, id);
    return id;
}

// Classifies a style's number format as 0 (General or neither kind), 1 (date) or 2 (currency),
// caching the answer per id; -1 in FKinds marks an id not classified yet.
int StyleTable::FormatKind(std::uint32_t Id) const {
    // Styles interned after an earlier query have no cache slot yet; the resize adds theirs as -1
    // so they are classified on demand.
    if (FKinds.size() < FStyles.size()) FKinds.resize(FStyles.size(), -1);
    std::int8_t& k = FKinds[Id];
    if (k < 0) {
        const AnsiString& f = FStyles[Id].NumFmt;
        // The date test runs before the currency test, so a format both tests accept counts as a
        // date.
        k = f == "General" ? 0 : IsDateFormat(f) ? 1 : IsCurrencyFormat(f) ? 2 : 0;
    }
    return k;
}

// nullptr when the cell was never created; unlike At this never adds one.
const CellRec* Sheet::Find(int Row, int Col) const {
    const auto it = Index.find(Key(Row, Col));
    return it == Index.end() ? nullptr : &Cells[it->second];
}

// Returns the cell at Row, Col, creating an empty one with its Row and Col set when the key is
// new.
CellRec& Sheet::At(int Row, int Col) {
    // The index entry is placed first, pointing at the slot the new cell will take (Cells.size()).
    const auto [it, inserted] =
        Index.try_emplace(Key(Row, Col), static_cast<std::uint32_t>(Cells.size()));
    if (inserted) {
        // If the append throws, the fresh index entry is removed so Index never points past the
        // end of Cells, and the exception goes on.
        try {
            Cells.emplace_back();
        } catch (...) {
            Index.erase(it);
            throw;
        }
        Cells.back().Row = Row;
        Cells.back().Col = Col;
    }
    return Cells[it->second];
}

// Finds the merged area covering Row, Col through the per-row list, testing only the merges that
// span that row.
const MergeRect* Sheet::MergeAt(int Row, int Col) const {
    if (Merges.empty()) return nullptr;
    const auto it = MergesByRow.find(Row);
    if (it == MergesByRow.end()) return nullptr;
    // Merges are tried in the order they were added, and the first whose columns contain Col wins.
    for (std::uint32_t i : it->second) {
        const MergeRect& m = Merges[i];
        if (Col >= m.Col1 && Col <= m.Col2) return &m;
    }
    return nullptr;
}

void Sheet::AddMerge(const MergeRect& Rect) {
    const auto idx = static_cast<std::uint32_t>(Merges.size());
    Merges.push_back(Rect);
    for (int r = Rect.Row1; r <= Rect.Row2; ++r)
        MergesByRow[r].push_back(idx);
}

// Drops each merge sharing at least one cell with Rect; e.g. Rect rows 2..3, column 1 overlaps a
// merge over rows 3..5, columns 1..2.
void Sheet::RemoveMergesOverlapping(const MergeRect& Rect) {
    const auto overlaps = [&](const MergeRect& m) {
        return m.Row1 <= Rect.Row2 && Rect.Row1 <= m.Row2 && m.Col1 <= Rect.Col2 &&
               Rect.Col1 <= m.Col2;
    };
    // Nothing overlaps: leaves Merges and the row lists untouched.
    if (std::none_of(Merges.begin(), Merges.end(), overlaps)) return;
    std::vector<MergeRect> keep;
    for (const MergeRect& m : Merges)
        if (!overlaps(m)) keep.push_back(m);
    // MergesByRow holds positions in Merges, which change when entries go, so both are cleared and
    // rebuilt through AddMerge from the survivors.
    Merges.clear();
    MergesByRow.clear();
    for (const MergeRect& m : keep)
        AddMerge(m);
}

// Columns never given a width answer DefaultColumnWidth.
double Sheet::ColumnWidth(int Col) const {
    const auto it = ColumnWidths.find(Col);
    return it == ColumnWidths.end() ? DefaultColumnWidth : it->second;
}

// Sets the smallest rectangle holding every cell with content, formula, rich text or a non-default
// style, every comment and every merged area; returns false and 1,1,1,1 for an empty sheet.
bool Sheet::UsedRange(int& Row1, int& Col1, int& Row2, int& Col2) const {
    bool any = false;
    // Starts the minimums above any real index so the first take lowers them.
    Row1 = Col1 = 1 << 30;
    Row2 = Col2 = 0;
    const auto take = [&](int r, int c) {
        any = true;
        Row1 = std::min(Row1, r);
        Col1 = std::min(Col1, c);
        Row2 = std::max(Row2, r);
        Col2 = std::max(Col2, c);
    };
    for (const CellRec& c : Cells)
        if (!c.Value.IsEmpty() || c.Formula != 0 || c.Rich != 0 || c.Style != 0) take(c.Row, c.Col);
    // Comment keys carry the row in the bits above 16 and the column in the low 16 bits.
    for (const auto& [key, text] : Comments)
        take(static_cast<int>(key >> 16), static_cast<int>(key & 0xFFFF));
    for (const MergeRect& m : Merges) {
        take(m.Row1, m.Col1);
        take(m.Row2, m.Col2);
    }
    // Example: a cell at row 3, column 2 and a merge over rows 5..6, columns 1..4 give 3,1 to 6,4.
    if (!any) {
        Row1 = Col1 = Row2 = Col2 = 1;
        return false;
    }
    // Whole-row use stretches the columns to 1..MaxCols, whole-column use stretches the rows to
    // 1..MaxRows; both together cover the sheet.
    if (WholeRowsUsed) {
        Col1 = 1;
        Col2 = MaxCols;
    }
    if (WholeColumnsUsed) {
        Row1 = 1;
        Row2 = MaxRows;
    }
    return true;
}

// Widths below 1 scale linearly by 12 pixels per unit; from 1 up each unit is 7 pixels plus 5,
// e.g. 8.43 gives lround(59.01) + 5 = 64 and 0.5 gives 6.
int ColumnWidthToPixels(double Width) {
    if (Width <= 0) return 0;
    // Zero or negative widths answer 0 pixels.
    if (Width < 1) return static_cast<int>(std::lround(Width * 12));
    return static_cast<int>(std::lround(Width * 7)) + 5;
}

// Inverts ColumnWidthToPixels to two decimals: 64 pixels give round(59 / 7 * 100) / 100 = 8.43,
// and 6 pixels give 0.5.
double PixelsToColumnWidth(int Pixels) {
    if (Pixels <= 0) return 0;
    // Below 12 pixels the linear scale applies, matching the under-1 branch of
    // ColumnWidthToPixels.
    if (Pixels < 12) return std::round(Pixels / 12.0 * 100) / 100;
    return std::round((Pixels - 5) / 7.0 * 100) / 100;
}

// Looks an index up in the 64-entry table; 65 answers 0xFFFFFF, and 64, negatives and anything
// above 65 answer 0.
std::uint32_t IndexedColor(int Index) {
    static const std::uint32_t Palette[64] = {
        0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00,
        0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00,
        0x000080, 0x008000, 0x800000, 0x008080, 0x800080, 0x808000, 0xC0C0C0, 0x808080,
        0xFF9999, 0x663399, 0xCCFFFF, 0xFFFFCC, 0x660066, 0x8080FF, 0xCC6600, 0xFFCCCC,
        0x800000, 0xFF00FF, 0x00FFFF, 0xFFFF00, 0x800080, 0x000080, 0x808000, 0xFF0000,
        0xFFCC00, 0xFFFFCC, 0xCCFFCC, 0x99FFFF, 0xFFCC99, 0xCC99FF, 0xFF99CC, 0x99CCFF,
        0xFF6633, 0xCCCC33, 0x00CC99, 0x00CCFF, 0x0099FF, 0x0066FF, 0x996666, 0x969696,
        0x663300, 0x669933, 0x003300, 0x003333, 0x003399, 0x663399, 0x993333, 0x333333};
    if (Index >= 0 && Index < 64) return Palette[Index];
    if (Index == 65) return 0xFFFFFF;
    return 0;
}

// Writes a column number in bijective base 26: 1 is A, 26 is Z, 28 is AB; zero or negative gives
// an empty string.
AnsiString ColumnName(int Col) {
    AnsiString s;
    while (Col > 0) {
        // Subtracting 1 before each step has no zero digit: for 28, (27 % 26) = 1 gives B, then 27
        // / 26 = 1 gives A in front.
        const int r = (Col - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + r));
        Col = (Col - 1) / 26;
    }
    return s;
}

// Reads column letters in either case, e.g. "ab" is 1 * 26 + 2 = 28; 0 means not a column.
int ColumnFromName(const AnsiString& Letters) {
    // More than three letters is refused before the loop, which keeps col small enough not to
    // overflow.
    if (Letters.empty() || Letters.size() > 3) return 0;
    int col = 0;
    for (char c : Letters) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return 0;
        col = col * 26 + (c - 'A' + 1);
    }
    // Three letters can exceed MaxCols, so the result is checked against it.
    return col <= MaxCols ? col : 0;
}

// Accepts exactly [$]letters[$]digits with nothing after, e.g. "$B$12" gives Col 2, Row 12; on
// false Col may already be written while Row is left unchanged.
bool ParseCellRef(const AnsiString& Text, int& Row, int& Col) {
    size_t i = 0;
    if (i < Text.size() && Text[i] == '$') ++i;
    const size_t ls = i;
    while (i < Text.size() && std::isalpha(static_cast<unsigned char>(Text[i])))
        ++i;
    Col = ColumnFromName(Text.substr(ls, i - ls));
    if (i < Text.size() && Text[i] == '$') ++i;
    const size_t ds = i;
    long long row = 0;
    // Reading stops once row passes MaxRows, so a long digit run cannot overflow; the digits left
    // over then fail the end-of-text test.
    while (i < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i])) && row <= MaxRows)
        row = row * 10 + (Text[i++] - '0');
    // Fails on trailing characters, on no digits, on unknown letters, and on rows 0 or above
    // MaxRows.
    if (i != Text.size() || ds == i || Col == 0 || row < 1 || row > MaxRows) return false;
    Row = static_cast<int>(row);
    return true;
}

// Moves each relative part of every A1 reference by the offsets while "$" parts stay; "A1+$B$2"
// shifted by one row and one column gives "B2+$B$2", and a reference pushed outside the sheet
// becomes "#REF!".
AnsiString ShiftFormula(const AnsiString& F, int RowOffset, int ColOffset) {
    AnsiString out;
    out.reserve(F.size() + 8);
    // Bytes of 0x80 and above count as name characters, so multibyte names are copied whole.
    const auto isNameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    size_t i = 0;
    while (i < F.size()) {
        const char c = F[i];
        // A doubled quote inside a string is skipped in pairs, so the loop stops only at the
        // closing quote; an unterminated one copies the rest of the formula.
        if (c == '"' || c == '\'') {
            // Strings and quoted sheet names pass unchanged (a doubled quote stays inside).
            size_t j = i + 1;
            while (j < F.size()) {
                if (F[j] == c) {
                    if (j + 1 < F.size() && F[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // stop includes the closing quote when there is one and is capped at the end when
            // there is not.
            const size_t stop = std::min(F.size(), j + 1);
            out.append(F, i, stop - i);
            i = stop;
            continue;
        }
        // Bracketed text is copied through its "]", or to the end when none follows.
        if (c == '[') {  // structured references and external book indexes
            const size_t end = F.find(']', i);
            const size_t stop = end == AnsiString::npos ? F.size() : end + 1;
            out.append(F, i, stop - i);
            i = stop;
            continue;
        }
        if (c == '$' || std::isalpha(static_cast<unsigned char>(c))) {
            // A letter after a name character or digit is never a reference start, so "2E3" keeps
            // E3 and the tail of longer names is left alone.
            if (i > 0 && isNameChar(F[i - 1])) {  // inside a longer name
                out += c;
                ++i;
                continue;
            }
            // Try [$]letters[$]digits not followed by a name character or "(".
            size_t j = i;
            const bool colAbs = F[j] == '$';
            if (colAbs) ++j;
            const size_t ls = j;
            while (j < F.size() && std::isalpha(static_cast<unsigned char>(F[j])))
                ++j;
            const size_t le = j;
            const bool rowAbs = j < F.size() && F[j] == '$';
            if (rowAbs) ++j;
            const size_t ds = j;
            while (j < F.size() && std::isdigit(static_cast<unsigned char>(F[j])))
                ++j;
            const int col = ColumnFromName(F.substr(ls, le - ls));
            // A following name character, "(" or "!" means a name, function or sheet name such as
            // "AB1!", not a reference.
            const bool followed = j < F.size() && (isNameChar(F[j]) || F[j] == '(' || F[j] == '!');
            if (col > 0 && ds < j && !followed) {
                // At most nine digits are handed to stoll so it cannot overflow; the whole digit
                // run is consumed either way.
                const long long row = std::stoll(F.substr(ds, std::min<size_t>(j - ds, 9)));
                long long nr = rowAbs ? row : row + RowOffset;
                long long nc = colAbs ? col : col + ColOffset;
                // Checked on the shifted values, so an absolute part out of range also yields
                // "#REF!".
                if (nr < 1 || nr > MaxRows || nc < 1 || nc > MaxCols) {
                    out += "#REF!";
                } else {
                    out += colAbs ? "$" : "";
                    out += ColumnName(static_cast<int>(nc));
                    out += rowAbs ? "$" : "";
                    out += std::to_string(nr);
                }
                i = j;
                continue;
            }
            // Not a reference: copy the whole name so its tail is not mistaken for one.
            size_t k = i + (colAbs ? 1 : 0);
            while (k < F.size() && isNameChar(F[k]))
                ++k;
            if (k == i) k = i + 1;
            out.append(F, i, k - i);
            i = k;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace carrelon::xl

namespace carrelon::xl {

namespace {

// Functions added to the workbook format after its first version, as the file writes them: with
// "_xlfn." before the name (and "_xlws." after it for the two of the worksheet namespace).
// A reader that meets one of these without its prefix takes it for a name it does not know.
const std::unordered_set<AnsiString>& FutureFunctions() {
    // Names are stored in upper case; callers look them up with UpperAscii so any case matches.
    static const std::unordered_set<AnsiString> names{"ACOT",
                                                      "ACOTH",
                                                      "AGGREGATE",
                                                      "ANCHORARRAY",
                                                      "ARABIC",
                                                      "ARRAYTOTEXT",
                                                      "BASE",
                                                      "BETA.DIST",
                                                      "BETA.INV",
                                                      "BINOM.DIST",
                                                      "BINOM.DIST.RANGE",
                                                      "BINOM.INV",
                                                      "BITAND",
                                                      "BITLSHIFT",
                                                      "BITOR",
                                                      "BITRSHIFT",
                                                      "BITXOR",
                                                      "BYCOL",
                                                      "BYROW",
                                                      "CEILING.MATH",
                                                      "CEILING.PRECISE",
                                                      "CHISQ.DIST",
                                                      "CHISQ.DIST.RT",
                                                      "CHISQ.INV",
                                                      "CHISQ.INV.RT",
                                                      "CHISQ.TEST",
                                                      "CHOOSECOLS",
                                                      "CHOOSEROWS",
                                                      "COMBINA",
                                                      "CONCAT",
                                                      "CONFIDENCE.NORM",
                                                      "CONFIDENCE.T",
                                                      "COT",
                                                      "COTH",
                                                      "COVARIANCE.P",
                                                      "COVARIANCE.S",
                                                      "CSC",
                                                      "CSCH",
                                                      "DAYS",
                                                      "DECIMAL",
                                                      "DROP",
                                                      "ECMA.CEILING",
                                                      "ERF.PRECISE",
                                                      "ERFC.PRECISE",
                                                      "EXPAND",
                                                      "EXPON.DIST",
                                                      "F.DIST",
                                                      "F.DIST.RT",
                                                      "F.INV",
                                                      "F.INV.RT",
                                                      "F.TEST",
                                                      "FIELDVALUE",
                                                      "FILTERXML",
                                                      "FLOOR.MATH",
                                                      "FLOOR.PRECISE",
                                                      "FORECAST.ETS",
                                                      "FORECAST.ETS.CONFINT",
                                                      "FORECAST.ETS.SEASONALITY",
                                                      "FORECAST.ETS.STAT",
                                                      "FORECAST.LINEAR",
                                                      "FORMULATEXT",
                                                      "GAMMA",
                                                      "GAMMA.DIST",
                                                      "GAMMA.INV",
                                                      "GAMMALN.PRECISE",
                                                      "GAUSS",
                                                      "HSTACK",
                                                      "HYPGEOM.DIST",
                                                      "IFNA",
                                                      "IFS",
                                                      "IMAGE",
                                                      "IMCOSH",
                                                      "IMCOT",
                                                      "IMCSC",
                                                      "IMCSCH",
                                                      "IMSEC",
                                                      "IMSECH",
                                                      "IMSINH",
                                                      "IMTAN",
                                                      "ISFORMULA",
                                                      "ISOMITTED",
                                                      "ISOWEEKNUM",
                                                      "LAMBDA",
                                                      "LET",
                                                      "LOGNORM.DIST",
                                                      "LOGNORM.INV",
                                                      "MAKEARRAY",
                                                      "MAP",
                                                      "MAXIFS",
                                                      "MINIFS",
                                                      "MODE.MULT",
                                                      "MODE.SNGL",
                                                      "MUNIT",
                                                      "NEGBINOM.DIST",
                                                      "NETWORKDAYS.INTL",
                                                      "NORM.DIST",
                                                      "NORM.INV",
                                                      "NORM.S.DIST",
                                                      "NORM.S.INV",
                                                      "NUMBERVALUE",
                                                      "PDURATION",
                                                      "PERCENTILE.EXC",
                                                      "PERCENTILE.INC",
                                                      "PERCENTRANK.EXC",
                                                      "PERCENTRANK.INC",
                                                      "PERMUTATIONA",
                                                      "PHI",
                                                      "POISSON.DIST",
                                                      "QUARTILE.EXC",
                                                      "QUARTILE.INC",
                                                      "QUERYSTRING",
                                                      "RANDARRAY",
                                                      "RANK.AVG",
                                                      "RANK.EQ",
                                                      "REDUCE",
                                                      "RRI",
                                                      "SCAN",
                                                      "SEC",
                                                      "SECH",
                                                      "SEQUENCE",
                                                      "SHEET",
                                                      "SHEETS",
                                                      "SINGLE",
                                                      "SKEW.P",
                                                      "SORTBY",
                                                      "STDEV.P",
                                                      "STDEV.S",
                                                      "STOCKHISTORY",
                                                      "SWITCH",
                                                      "T.DIST",
                                                      "T.DIST.2T",
                                                      "T.DIST.RT",
                                                      "T.INV",
                                                      "T.INV.2T",
                                                      "T.TEST",
                                                      "TAKE",
                                                      "TEXTAFTER",
                                                      "TEXTBEFORE",
                                                      "TEXTJOIN",
                                                      "TEXTSPLIT",
                                                      "TOCOL",
                                                      "TOROW",
                                                      "UNICHAR",
                                                      "UNICODE",
                                                      "UNIQUE",
                                                      "VALUETOTEXT",
                                                      "VAR.P",
                                                      "VAR.S",
                                                      "VSTACK",
                                                      "WEBSERVICE",
                                                      "WEIBULL.DIST",
                                                      "WORKDAY.INTL",
                                                      "WRAPCOLS",
                                                      "WRAPROWS",
                                                      "XLOOKUP",
                                                      "XMATCH",
                                                      "XOR",
                                                      "Z.TEST",
                                                      "FILTER",
                                                      "SORT"};
    return names;
}

// The same name-character rule as ShiftFormula's isNameChar, so both passes split names alike.
bool IsNameChar(char C) {
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '.' ||
           static_cast<unsigned char>(C) >= 0x80;
}

AnsiString UpperAscii(AnsiString S) {
    for (char& c : S)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return S;
}

// Formula with every function name (a name before "(", outside strings, quoted sheet names and
// brackets) replaced by Rename(name).
template <class Fn>
AnsiString RenameFunctions(const AnsiString& F, Fn&& Rename) {
    // Any run of name characters counts as a name, including numbers and references, but only a
    // run directly followed by "(" goes through Rename.
    AnsiString out;
    out.reserve(F.size() + 8);
    size_t i = 0;
    while (i < F.size()) {
        const char c = F[i];
        if (c == '"' || c == '\'' || c == '[') {
            // Strings and quoted sheet names (a doubled quote stays inside), and brackets.
            size_t j = i + 1;
            if (c == '[') {
                j = std::min(F.find(']', i), F.size());
            } else {
                // A doubled quote is stepped over two characters at a time so the scan ends only
                // at the real closing quote.
                while (j < F.size() && (F[j] != c || (j + 1 < F.size() && F[j + 1] == c)))
                    j += F[j] == c ? 2 : 1;
            }
            const size_t stop = std::min(F.size(), j + 1);
            out.append(F, i, stop - i);
            i = stop;
            continue;
        }
        if (IsNameChar(c)) {
            size_t j = i;
            while (j < F.size() && IsNameChar(F[j]))
                ++j;
            const AnsiString name = F.substr(i, j - i);
            // The renamed text replaces the name; the "(" itself is copied by the next pass of the
            // loop.
            out += j < F.size() && F[j] == '(' ? Rename(name) : name;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace

// Adds "_xlfn." before each listed function called in Formula, keeping the name's case:
// "xlookup(A1,B:B,C:C)" becomes "_xlfn.xlookup(A1,B:B,C:C)".
AnsiString WithFunctionPrefixes(const AnsiString& Formula) {
    return RenameFunctions(Formula, [](const AnsiString& Name) -> AnsiString {
        const AnsiString upper = UpperAscii(Name);
        // An already prefixed call reads as one name such as "_xlfn.XLOOKUP", which is not in the
        // set, so running this twice adds no second prefix.
        if (!FutureFunctions().count(upper)) return Name;
        // FILTER and SORT get both prefixes, e.g. "SORT(" becomes "_xlfn._xlws.SORT(".
        return (upper == "FILTER" || upper == "SORT" ? "_xlfn._xlws." : "_xlfn.") + Name;
    });
}

// Strips the prefixes from function names in any case, so "_xlfn._xlws.SORT(A1:A9)" becomes
// "SORT(A1:A9)"; names without them are unchanged.
AnsiString WithoutFunctionPrefixes(const AnsiString& Formula) {
    // Every prefix contains "_", so a formula without one cannot change and is returned without
    // scanning.
    if (Formula.find('_') == AnsiString::npos) return Formula;
    return RenameFunctions(Formula, [](const AnsiString& Name) {
        AnsiString name = Name;
        // "_xlfn." is tested before "_xlws.", which strips both from the doubly prefixed names
        // WithFunctionPrefixes writes.
        for (const char* prefix : {"_XLFN.", "_XLWS."})
            if (UpperAscii(name.substr(0, 6)) == prefix) name = name.substr(6);
        return name;
    });
}

}  // namespace carrelon::xl
