// Round trips of random grids through every format that carries them: the INI text, the
// clipboard's copied cells and its text, tab-separated lines, tab-delimited and CSV files. A
// grid is filled from a source of choices (a seed in the tests, the fuzzer's bytes in the fuzz
// target) with colours including black and system colours, pictures of every kind, print
// settings, merges in heading rows and columns, texts with every shape of line break, and an
// export tag; each check returns what differs, "" when the format gave back everything it
// carries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "grid/Carrelon.h"
#include "grid/clipboard/ClipboardCells.h"
#include "platform/devices/Clipboard.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Strings.h"
#include "tests/support/CarrelonTestAccess.h"
#include "tests/support/PictureSamples.h"

namespace carrelon::test {

// Choices from a seed: the same seed gives the same grid everywhere.
class TSeededChoices {
public:
    // The state starts as the seed itself. Every Pick that draws advances it, so the order of Pick
    // calls fixes the whole grid for a seed.
    explicit TSeededChoices(std::uint64_t Seed) : FState(Seed) {}
    // A number from 0 to N - 1.
    int Pick(int N) {
        // One or no choice returns 0 without advancing the state. A call such as Pick(1) therefore
        // leaves every later choice where it was.
        if (N <= 1) return 0;
        // The state moves by a fixed step each call, then a copy is scrambled with shifts, XORs
        // and multiplies. The result is reduced modulo N; for example, N = 3 gives 0, 1 or 2.
        FState += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = FState;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return static_cast<int>((z ^ (z >> 31)) % static_cast<std::uint64_t>(N));
    }

private:
    std::uint64_t FState;
};

namespace roundtrip {

// Renders a byte string for failure messages. CR, LF and tab become \r, \n and \t, other bytes
// below 0x20 become \xHH, and everything else passes through unchanged, including UTF-8 bytes. For
// example, a CR LF between a and b shows as "a\r\nb" with the quotes.
inline std::string Shown(const std::string& S) {
    std::string out;
    for (unsigned char c : S) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20) {
            // "\xHH" plus its terminator needs five bytes, which fits in eight.
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            out += b;
        } else
            out += static_cast<char>(c);
    }
    out.insert(out.begin(), '"');
    out += '"';
    return out;
}

// Gives, for example, "(3,4) " with a trailing space so the message text can follow directly.
inline std::string At(int Col, int Row) {
    std::string s = "(";
    s.append(std::to_string(Col)).append(",").append(std::to_string(Row)).append(") ");
    return s;
}

// Pieces of texts: every shape of line break, quotes, separators, a character of two bytes.
// None of them makes up one of the tags below, which would come back as a line break.
inline const char* const kPieces[] = {"q",        "Zed",      " ",    "\r\n", "\n", "\r",
                                      "\n\r",     "\r\n\r\n", "\"",   "=x",   ",",  ";",
                                      "\xC3\xA4", "7",        "\r\r", "\n\n"};
// The candidates for a grid's ExportTag. Some hold a tab, a control character or CR LF;
// IniFormDifference reports a saved tag that holds any character below a space.
inline const char* const kTags[] = {"CarrelonTag", "<br>", "a\tb", "\x01[]\r\n", " ~~ "};
// Mixes plain, system and RGB colours. RandomGraphic picks a transparent colour from only the
// first three: black, red or white.
inline const TColor kColours[] = {clBlack,   clRed,       clWhite,    clWindow,
                                  clBtnFace, clHighlight, 0x00123456, clWindowText};

template <class C>
AnsiString RandomText(C& Choose, int MaxPieces) {
    // The first piece is always one of two plain words, then 0 to MaxPieces more pieces follow.
    // With MaxPieces 5 a text has one to six pieces.
    AnsiString S = Choose.Pick(2) ? "Zed" : "q";  // never a leading quote: the text clipboard
                                                  // unquotes what begins with one
    const int n = Choose.Pick(MaxPieces + 1);
    for (int i = 0; i < n; ++i)
        S += kPieces[Choose.Pick(static_cast<int>(std::size(kPieces)))];
    return S;
}

template <class C>
std::unique_ptr<TGraphic> RandomGraphic(C& Choose) {
    // Six kinds of picture, each equally likely: BMP data, PNG data read into a bitmap, a JPEG, an
    // icon, a metafile and a drawn bitmap.
    switch (Choose.Pick(6)) {
        case 0: {
            auto B = std::make_unique<TBitmap>();
            B->LoadFromData(BytesOfHex(SampleBmpHex()));
            return B;
        }
        case 1: {
            // Read from PNG data, as a picture loaded from a PNG file is.
            auto B = std::make_unique<TBitmap>();
            B->LoadFromData(BytesOfHex(SamplePngHex()));
            // Only the PNG-read bitmap may get transparency, and its colour comes from the first
            // three entries of kColours.
            if (Choose.Pick(2)) {
                B->SetTransparent(true);
                B->SetTransparentColor(kColours[Choose.Pick(3)]);
            }
            return B;
        }
        case 2: {
            // The JPEG is made from a 3 by 2 bitmap with red in its top-left part. The stack
            // bitmap goes away after Assign.
            TBitmap B;
            B.SetSize(3, 2);
            B.GetCanvas()->GetBrush()->SetColor(clRed);
            B.GetCanvas()->FillRect(TRect{0, 0, 2, 1});
            auto J = std::make_unique<TJPEGImage>();
            J->Assign(&B);
            J->SetTransparent(Choose.Pick(2) != 0);
            return J;
        }
        case 3: {
            auto I = std::make_unique<TIcon>();
            I->LoadFromData(BytesOfHex(SampleIcoHex()));
            return I;
        }
        case 4: {
            auto M = std::make_unique<TMetafile>();
            {
                // The canvas lives only in the inner block, so it is destroyed before the metafile
                // is returned.
                TMetafileCanvas Canvas(M.get(), nullptr);
                Canvas.Rectangle(0, 0, 4, 3);
            }
            return M;
        }
        default: {
            auto B = std::make_unique<TBitmap>();
            B->SetSize(2, 3);
            B->GetCanvas()->Rectangle(0, 0, 2, 2);
            return B;
        }
    }
}

template <class C>
void RandomCell(TCarrelonCell* Cell, C& Choose) {
    // Nine equally likely cases: three give a text, then one each gives a double, a Boolean, a
    // currency or a date, and two leave the value untouched.
    switch (Choose.Pick(9)) {
        case 0:
        case 1:
        case 2:
            Cell->SetText(RandomText(Choose, 5));
            break;
        case 3:
            // Pick(2001) - 1000 is -1000 to 1000, so the value runs from -125 to 125 in steps of
            // 0.125. Eighths are exact in binary, which lets VariantDifference compare with ==.
            Cell->SetValue(Variant(static_cast<double>(Choose.Pick(2001) - 1000) / 8));
            break;
        case 4:
            Cell->SetValue(Variant(Choose.Pick(2) != 0));
            break;
        case 5:
            // Gives 0 to 999.99 in cents.
            Cell->SetValue(Variant(Currency(Choose.Pick(100000) / 100.0)));
            break;
        case 6:
            // A day from 40000 to 44999 plus 0, 0.25, 0.5 or 0.75 of a day, all exact fractions.
            Cell->SetValue(Variant(TDateTime(40000 + Choose.Pick(5000) + Choose.Pick(4) / 4.0)));
            break;
        default:
            break;
    }
    // Each attribute below is set with its own chance: Pick(3) == 0 is one in three, Pick(5) == 0
    // one in five. The draws happen in this order whether or not a branch is taken, so reordering
    // them changes every seeded grid.
    if (Choose.Pick(3) == 0) Cell->SetColor(kColours[Choose.Pick(std::size(kColours))]);
    if (Choose.Pick(5) == 0) Cell->SetSelectedColor(kColours[Choose.Pick(std::size(kColours))]);
    if (Choose.Pick(5) == 0) Cell->SetSelectedFontColor(kColours[Choose.Pick(std::size(kColours))]);
    if (Choose.Pick(5) == 0) Cell->SetHint(RandomText(Choose, 3));
    if (Choose.Pick(5) == 0) Cell->SetTextAlignment(static_cast<TAlignment>(Choose.Pick(3)));
    if (Choose.Pick(6) == 0) Cell->SetTextLayout(static_cast<TTextLayout>(Choose.Pick(3)));
    if (Choose.Pick(6) == 0) Cell->SetGraphicAlignment(static_cast<TAlignment>(Choose.Pick(3)));
    if (Choose.Pick(6) == 0) Cell->SetGraphicLayout(static_cast<TTextLayout>(Choose.Pick(3)));
    if (Choose.Pick(6) == 0) Cell->SetMaxLength(Choose.Pick(40));
    if (Choose.Pick(6) == 0) Cell->SetReadOnly(Choose.Pick(2) != 0);
    if (Choose.Pick(6) == 0) Cell->SetWordWrap(Choose.Pick(2) != 0);
    // The else means a cell with a check box is never also given a button here. The button's draw
    // happens only when no check box was chosen.
    if (Choose.Pick(7) == 0) {
        Cell->SetCheckBox(true);
        Cell->SetCheckBoxChecked(Choose.Pick(2) != 0);
        Cell->SetCheckBoxAlignment(static_cast<TAlignment>(Choose.Pick(3)));
    } else if (Choose.Pick(8) == 0) {
        Cell->SetButton(true);
    }
    if (Choose.Pick(6) == 0) {
        std::shared_ptr<TFont> F = Cell->GetFont();
        F->SetSize(6 + Choose.Pick(10));
        F->SetColor(kColours[Choose.Pick(std::size(kColours))]);
        // Any of the 16 combinations of four style bits, from FromInt of 0 to 15.
        F->SetStyle(TFontStyles::FromInt(static_cast<std::uint64_t>(Choose.Pick(16))));
    }
    if (Choose.Pick(5) == 0) {
        // G is freed at the end of this block, after SetGraphic has been called with it.
        std::unique_ptr<TGraphic> G = RandomGraphic(Choose);
        Cell->SetGraphic(G.get());
    }
    if (Choose.Pick(6) == 0) {
        Cell->GetInnerBorder()->SetColor(kColours[Choose.Pick(std::size(kColours))]);
        // Widths run from 1 to 3.
        Cell->GetInnerBorder()->SetWidth(static_cast<Byte>(1 + Choose.Pick(3)));
    }
    if (Choose.Pick(6) == 0) {
        Cell->GetOuterBorder()->SetColor(kColours[Choose.Pick(std::size(kColours))]);
        Cell->GetOuterBorder()->SetWidth(static_cast<Byte>(1 + Choose.Pick(3)));
    }
}

// A random rectangle inside one of the four parts that the fixed rows and columns make.
template <class C>
TRect RandomMergeRect(TCarrelon* G, C& Choose) {
    // A fixed part is picked only when it has more than one slot in that direction, since a merge
    // needs at least two slots.
    const int fc = G->GetFixedCols(), fr = G->GetFixedRows();
    const int cols = G->GetColCount(), rows = G->GetRowCount();
    const bool fixedCols = Choose.Pick(3) == 0 && fc > 1;
    const bool fixedRows = Choose.Pick(3) == 0 && fr > 1;
    // c0 to c1 and r0 to r1 are half-open ranges of slots.
    const int c0 = fixedCols ? 0 : fc, c1 = fixedCols ? fc : cols;
    const int r0 = fixedRows ? 0 : fr, r1 = fixedRows ? fr : rows;
    // An empty range yields a rectangle whose Right is below its Left, which FillRandomGrid takes
    // as no merge.
    if (c1 - c0 < 1 || r1 - r0 < 1) return {0, 0, -1, -1};
    const int left = c0 + Choose.Pick(c1 - c0), top = r0 + Choose.Pick(r1 - r0);
    // The span is at most three slots and never passes the part's last slot. For example, with c1
    // = 5 and left = 4, min(3, 1) is 1 and Pick(1) gives 0, so right is 4.
    const int right = left + Choose.Pick(std::min(3, c1 - left));
    const int bottom = top + Choose.Pick(std::min(3, r1 - top));
    return {left, top, right, bottom};
}

}  // namespace roundtrip

// Fills an empty grid: counts, fixed parts, heading mode, tag, print settings, cells, merges.
template <class C>
void FillRandomGrid(TCarrelon* G, C& Choose) {
    using namespace roundtrip;
    // Two to six columns and rows each.
    G->SetColCount(2 + Choose.Pick(5));
    G->SetRowCount(2 + Choose.Pick(5));
    // Zero to min(3, count) - 1 fixed slots, so at least one column and one row stay outside the
    // fixed part. With two columns that means 0 or 1 fixed columns.
    G->SetFixedCols(Choose.Pick(std::min(3, G->GetColCount())));
    G->SetFixedRows(Choose.Pick(std::min(3, G->GetRowCount())));
    // Heading mode is tried only when there are both fixed columns and fixed rows. The Pick is
    // drawn in any case.
    if (Choose.Pick(3) == 0 && G->GetFixedCols() > 0 && G->GetFixedRows() > 0)
        G->SetSpreadsheetHeaders(true);
    G->SetExportTag(kTags[Choose.Pick(std::size(kTags))]);
    for (TCarrelonPrintHeaderFooter* P : {G->GetPrintHeader(), G->GetPrintFooter()}) {
        const int lines = Choose.Pick(4);
        for (int i = 0; i < lines; ++i)
            P->GetLines()->Add(RandomText(Choose, 3));
        P->SetAlignment(static_cast<TAlignment>(Choose.Pick(3)));
        // Distances run over 0, 0.1, 0.2 and 0.3. The margins below run over left 0, 0.1, 0.2 and
        // top 0, 0.125, 0.25.
        P->SetDistance(Choose.Pick(4) / 10.0);
        if (Choose.Pick(3) == 0) P->GetFont()->SetColor(clBlack);
    }
    G->GetPrintMargins()->SetLeft(Choose.Pick(3) / 10.0);
    G->GetPrintMargins()->SetTop(Choose.Pick(3) / 8.0);
    // Each slot gets random contents with a chance of two in three.
    for (int k = 0; k < G->GetColCount(); ++k)
        for (int r = 0; r < G->GetRowCount(); ++r)
            if (Choose.Pick(3) != 0) RandomCell(G->GetCells(k, r), Choose);
    const int merges = Choose.Pick(4);
    for (int i = 0; i < merges; ++i) {
        const TRect R = RandomMergeRect(G, Choose);
        if (R.Right < R.Left) continue;
        // Merges never overlap: one that would is left out.
        bool free = true;
        // A slot counts as free only while its cell is a one-slot cell on this row: end row, row
        // and both column ends all agree.
        for (int k = R.Left; k <= R.Right && free; ++k)
            for (int r = R.Top; r <= R.Bottom && free; ++r)
                free = G->GetCells(k, r)->GetEndRow() == r && G->GetCells(k, r)->GetRow() == r &&
                       G->GetCells(k, r)->GetEndCol() == G->GetCells(k, r)->GetStartCol();
        // A one-slot rectangle is no merge and is skipped.
        if (free && (R.Right > R.Left || R.Bottom > R.Top)) G->MergeRect(R, true, "", "");
    }
}

namespace roundtrip {

inline std::string VariantDifference(const Variant& A, const Variant& B) {
    // Sorts a variant into text, Boolean, currency, date, empty or number. Text is tested first,
    // and every other numeric type falls into the number kind.
    auto kind = [](const Variant& V) {
        if (V.IsString()) return 1;
        if (V.Type() == varBoolean) return 2;
        if (V.Type() == varCurrency) return 3;
        if (V.Type() == varDate) return 4;
        if (V.IsEmpty()) return 5;
        return 0;  // a number: every other type comes back as a floating-point one
    };
    // The message gives the raw variant type codes of both sides.
    if (kind(A) != kind(B))
        return "value type " + std::to_string(A.Type()) + " came back as " +
               std::to_string(B.Type());
    switch (kind(A)) {
        case 1:
            if (A.AsString() != B.AsString())
                return "text " + Shown(A.AsString()) + " came back as " + Shown(B.AsString());
            return {};
        case 5:
            return {};
        case 2:
            return A.AsBoolean() == B.AsBoolean() ? "" : "Boolean changed";
        case 3:
            return A.AsCurrency() == B.AsCurrency() ? "" : "currency changed";
        default:
            // Doubles are compared exactly, which holds for the exact values RandomCell makes.
            return A.AsDouble() == B.AsDouble()
                       ? ""
                       : "number " + A.AsString() + " came back as " + B.AsString();
    }
}

// The bytes a graphic stands for: a bitmap's as BMP, whatever it was read from.
inline std::vector<Byte> GraphicBytes(const TGraphic& G) {
    // Any other graphic gives its own SaveToData bytes.
    if (const auto* B = dynamic_cast<const TBitmap*>(&G)) return B->SaveToBmpData();
    return G.SaveToData();
}

inline std::string GraphicDifference(const TGraphic* A, const TGraphic* B) {
    // A missing picture and an empty one count as the same.
    if ((A == nullptr || A->GetEmpty()) && (B == nullptr || B->GetEmpty())) return {};
    if (A == nullptr || B == nullptr) return "picture lost or gained";
    // The checks go from cheapest to dearest, and only the first difference found is reported.
    if (A->ClassName() != B->ClassName())
        return "picture " + A->ClassName() + " came back as " + B->ClassName();
    if (A->GetWidth() != B->GetWidth() || A->GetHeight() != B->GetHeight())
        return "picture size changed";
    if (GraphicBytes(*A) != GraphicBytes(*B)) return "picture bytes changed";
    return {};
}

inline std::string FontDifference(const TFont& A, const TFont& B) {
    // Any of the six properties differing gives one message with no detail.
    if (A.GetName() != B.GetName() || A.GetSize() != B.GetSize() || A.GetColor() != B.GetColor() ||
        A.GetStyle() != B.GetStyle() || A.GetCharset() != B.GetCharset() ||
        A.GetPitch() != B.GetPitch())
        return "font changed";
    return {};
}

// The attributes a cell shows, as both the INI text and copied cells carry them.
inline std::string AttributeDifference(TCarrelonCell* A, TCarrelonCell* B) {
    // Enums and Booleans are widened to long long, so the message shows them as numbers.
    auto diff = [](const char* What, long long X, long long Y) -> std::string {
        if (X == Y) return {};
        return std::string(What) + " " + std::to_string(X) + " came back as " + std::to_string(Y);
    };
    std::string d;
    // Every difference found is gathered, each ending with "; ".
    for (const std::string& s :
         {diff("colour", A->GetColor(), B->GetColor()),
          diff("selected colour", A->GetSelectedColor(), B->GetSelectedColor()),
          diff("selected font colour", A->GetSelectedFontColor(), B->GetSelectedFontColor()),
          diff("text alignment", A->GetTextAlignment(), B->GetTextAlignment()),
          diff("text layout", A->GetTextLayout(), B->GetTextLayout()),
          diff("graphic alignment", A->GetGraphicAlignment(), B->GetGraphicAlignment()),
          diff("graphic layout", A->GetGraphicLayout(), B->GetGraphicLayout()),
          diff("maximum length", A->GetMaxLength(), B->GetMaxLength()),
          diff("read-only", A->GetReadOnly(), B->GetReadOnly()),
          diff("word wrap", A->GetWordWrap(), B->GetWordWrap()),
          diff("check box", A->GetCheckBox(), B->GetCheckBox()),
          diff("checked", A->GetCheckBoxChecked(), B->GetCheckBoxChecked()),
          diff("check box alignment", A->GetCheckBoxAlignment(), B->GetCheckBoxAlignment()),
          diff("button", A->GetButton(), B->GetButton()),
          FontDifference(*A->CalcFont(), *B->CalcFont()),
          GraphicDifference(A->GetGraphic(), B->GetGraphic())})
        if (!s.empty()) d += s + "; ";
    using Access = TCarrelonTestAccess;
    // Reads the borders through the test access so that a cell without borders is not given any. A
    // missing border counts as width 0, and colours matter only when the width is above 0. An
    // outer border pointer converts to the inner type, so one lambda serves both.
    auto border = [&](const char* What, const TCarrelonCellInnerBorder* X,
                      const TCarrelonCellInnerBorder* Y) {
        const int wx = X ? X->GetWidth() : 0, wy = Y ? Y->GetWidth() : 0;
        if (wx != wy || (wx > 0 && X->GetColor() != Y->GetColor()))
            d += std::string(What) + " border changed; ";
    };
    border("inner", Access::OwnInnerBorder(A), Access::OwnInnerBorder(B));
    border("outer", Access::OwnOuterBorder(A), Access::OwnOuterBorder(B));
    return d;
}

// Used on the source side only: a loaded text must equal the source text after AdjustLineBreaks.
inline AnsiString Breaks(const AnsiString& S) {
    return AdjustLineBreaks(S);
}

}  // namespace roundtrip

// Where Source's saved INI text departs from the format's own forms, which a round trip
// through this grid alone cannot see: each "Cell." colour line holds the colour (black is 0),
// each cell with a colour of its own has one, each "Graphic" line's bytes are the stream form
// its letter names, and text values and the print lines hold their line breaks as the tag
// that "ExportTag" names.
inline std::string IniFormDifference(TCarrelon* Source, const std::string& Text) {
    using namespace roundtrip;
    TStringList lines;
    // Splits the saved text into lines and sorts each line by the section header last seen.
    lines.SetText(Text);
    std::string section, d, tag;
    std::vector<std::string> values, printLines;
    std::vector<std::pair<std::string, std::string>> colours;  // section, "c r=v"
    auto place = [&](const std::string& Line, int& Col, int& Row) {
        // True only when the line begins with two integers followed by "=", as in "3 1=255".
        return std::sscanf(Line.c_str(), "%d %d=", &Col, &Row) == 2;
    };
    for (int i = 0; i < lines.GetCount(); ++i) {
        const std::string line = lines.Get(i);
        if (line.empty()) continue;
        if (line.front() == '[') {
            // The first and last characters of a header line are dropped as its brackets.
            section = line.substr(1, line.size() - 2);
            continue;
        }
        // With no "=" in the line, find gives npos and npos + 1 wraps to 0, so the whole line is
        // taken as the value.
        const std::string value = line.substr(line.find('=') + 1);
        if (section == "Grid" && line.rfind("ExportTag=", 0) == 0) tag = value;
        if (section == "Value") values.push_back(value);
        if (section == "PrintHeader.Lines" || section == "PrintFooter.Lines")
            printLines.push_back(value);
        if (section == "Cell.Color" || section == "Cell.SelectedColor" ||
            section == "Cell.SelectedFontColor")
            colours.push_back({section, line});
        if (section == "Graphic") {
            const char letter = value.empty() ? '?' : value[0];
            // A fixed number of leading characters is skipped per letter (10 for B, 2 for J, 1
            // otherwise) before the rest is matched against the start that letter's form must
            // have. An unknown letter has an empty start and always matches.
            const std::size_t skip = letter == 'B' ? 10 : letter == 'J' ? 2 : 1;
            const std::string data = value.substr(std::min(skip, value.size()));
            const std::string start = letter == 'B'   ? "424D"
                                      : letter == 'J' ? "FFD8FF"
                                      : letter == 'I' ? "00000100"
                                                      : "";
            if (data.compare(0, start.size(), start) != 0)
                d += "graphic " + Shown(line.substr(0, 24)) + " is not in its letter's form; ";
        }
    }
    // One message is added per control character in the tag.
    for (char c : tag)
        if (static_cast<unsigned char>(c) < ' ') d += "the tag holds a control character; ";
    for (const std::string& v : values)
        if (v.find_first_of("\r\n") != std::string::npos) d += "a value holds a line break; ";
    // Text values: written with the tag the text names, so they read back as they were.
    for (int a = 0; a < Source->GetAbsoluteColCount(); ++a)
        for (int r = 0; r < Source->GetRowCount(); ++r) {
            // Only a cell's home slot is checked: the slot where its row is r and its column
            // object is this column. Covered slots are skipped.
            TCarrelonCell* c = Source->GetAbsoluteCols(a)->GetCells(r);
            if (c->GetRow() != r || c->GetCol() != Source->GetAbsoluteCols(a)) continue;
            if (!c->GetValue().IsString() || !c->GetFormula().empty()) continue;
            // For example, a cell at absolute column 2, row 1 holding a plain string "q", CR LF,
            // "Zed", with tag "<br>", must appear as the line "2 1=100q<br>Zed". The "100" and
            // "008" prefixes are taken as they stand, chosen by varString.
            const std::string want = std::to_string(a) + " " + std::to_string(r) + "=" +
                                     (c->GetValue().Type() == varString ? "100" : "008") +
                                     StringReplace(c->GetText(), "\r\n", tag, {rfReplaceAll});
            // The line must be surrounded by CR LF, so it must be a whole line of the text and not
            // part of a longer one.
            if (Text.find("\r\n" + want + "\r\n") == std::string::npos)
                d += At(a, r) + "value is not written as " + Shown(want) + "; ";
        }
    // Colours: the value is the colour; every colour of a cell's own is written.
    for (const auto& [name, line] : colours) {
        int col = 0, row = 0;
        // A line whose place cannot be read, or lies past Source's columns or rows, is reported
        // instead of being looked up.
        if (!place(line, col, row) || col >= Source->GetAbsoluteColCount() ||
            row >= Source->GetRowCount()) {
            d += "bad colour line " + Shown(line) + "; ";
            continue;
        }
        TCarrelonCell* c = Source->GetAbsoluteCols(col)->GetCells(row);
        const TColor want = name == "Cell.Color"           ? c->GetColor()
                            : name == "Cell.SelectedColor" ? c->GetSelectedColor()
                                                           : c->GetSelectedFontColor();
        // The written value must be the colour's decimal number, for example "255" for a colour of
        // 255.
        if (line.substr(line.find('=') + 1) != std::to_string(want))
            d += name + " " + Shown(line) + " where the colour is " + std::to_string(want) + "; ";
    }
    for (int a = 0; a < Source->GetAbsoluteColCount(); ++a)
        for (int r = 0; r < Source->GetRowCount(); ++r) {
            TCarrelonCell* c = Source->GetAbsoluteCols(a)->GetCells(r);
            if (TCarrelonTestAccess::OwnColor(c) == clDefault || c->GetRow() != r ||
                c->GetCol() != Source->GetAbsoluteCols(a))
                continue;
            const std::string name = std::to_string(a) + " " + std::to_string(r) + "=";
            bool found = false;
            for (const auto& [section, line] : colours)
                found = found || (section == "Cell.Color" && line.rfind(name, 0) == 0);
            if (!found) d += At(a, r) + "own colour not written; ";
        }
    return d;
}

// What the INI text lost: Loaded is a grid loaded from Source's saved text.
inline std::string IniDifference(TCarrelon* Source, TCarrelon* Loaded) {
    using namespace roundtrip;
    // Reports a count mismatch as "what A came back as B".
    auto count = [](const char* What, long long A, long long B) -> std::string {
        if (A == B) return {};
        return std::string(What) + " " + std::to_string(A) + " came back as " + std::to_string(B);
    };
    std::string d;
    for (const std::string& s :
         {count("columns", Source->GetAbsoluteColCount(), Loaded->GetAbsoluteColCount()),
          count("rows", Source->GetRowCount(), Loaded->GetRowCount()),
          count("fixed columns", Source->GetFixedCols(), Loaded->GetFixedCols()),
          count("fixed rows", Source->GetFixedRows(), Loaded->GetFixedRows()),
          count("headings", Source->GetSpreadsheetHeaders(), Loaded->GetSpreadsheetHeaders())})
        d += s.empty() ? "" : s + "; ";
    // A shape mismatch ends the check here, because the slot loops below index Loaded by Source's
    // counts.
    if (!d.empty()) return d;
    if (Source->GetExportTag() != Loaded->GetExportTag())
        d += "tag " + Shown(Source->GetExportTag()) + " came back as " +
             Shown(Loaded->GetExportTag()) + "; ";
    const TCarrelonPrintHeaderFooter* PA[2] = {Source->GetPrintHeader(), Source->GetPrintFooter()};
    const TCarrelonPrintHeaderFooter* PB[2] = {Loaded->GetPrintHeader(), Loaded->GetPrintFooter()};
    for (int i = 0; i < 2; ++i) {
        const TStrings& LA = *PA[i]->GetLines();
        const TStrings& LB = *PB[i]->GetLines();
        bool same = LA.GetCount() == LB.GetCount();
        for (int n = 0; same && n < LA.GetCount(); ++n)
            same = Breaks(LA.Get(n)) == LB.Get(n);
        if (!same) d += std::string(i ? "footer" : "header") + " lines changed; ";
        if (PA[i]->GetAlignment() != PB[i]->GetAlignment() ||
            PA[i]->GetDistance() != PB[i]->GetDistance())
            d += "print settings changed; ";
        d += FontDifference(*PA[i]->GetFont(), *PB[i]->GetFont());
    }
    if (Source->GetPrintMargins()->GetLeft() != Loaded->GetPrintMargins()->GetLeft() ||
        Source->GetPrintMargins()->GetTop() != Loaded->GetPrintMargins()->GetTop())
        d += "margins changed; ";
    for (int a = 0; a < Source->GetAbsoluteColCount(); ++a) {
        TCarrelonCol* CA = Source->GetAbsoluteCols(a);
        TCarrelonCol* CB = Loaded->GetAbsoluteCols(a);
        if (CA->GetVisible() != CB->GetVisible()) d += "column " + std::to_string(a) + " shown; ";
        for (int r = 0; r < Source->GetRowCount(); ++r) {
            TCarrelonCell* A = CA->GetCells(r);
            TCarrelonCell* B = CB->GetCells(r);
            // A slot is home when its cell starts on this row in this column. Both grids must
            // agree on that; covered slots are checked no further.
            const bool homeA = A->GetRow() == r && A->GetCol() == CA;
            const bool homeB = B->GetRow() == r && B->GetCol() == CB;
            if (homeA != homeB) {
                d += At(a, r) + "merge changed; ";
                continue;
            }
            if (!homeA) continue;
            // The merge extent is compared by the end row and by the end column's absolute number,
            // because the column objects belong to different grids.
            if (A->GetEndRow() != B->GetEndRow() || A->GetEndColObject()->GetAbsoluteNumber() !=
                                                        B->GetEndColObject()->GetAbsoluteNumber())
                d += At(a, r) + "merge changed; ";
            std::string c = VariantDifference(A->GetValue(), B->GetValue());
            if (Breaks(A->GetHint()) != B->GetHint())
                c += "hint " + Shown(A->GetHint()) + " came back as " + Shown(B->GetHint()) + "; ";
            c += AttributeDifference(A, B);
            if (!c.empty()) d += At(a, r) + c + "; ";
        }
    }
    return d;
}

namespace roundtrip {

// The distinct cells of the columns and rows from the heading offset on, in the order of their
// first slot column by column: what a whole-grid copy lists.
inline std::vector<TCarrelonCell*> WholeGridCells(TCarrelon* G) {
    // With heading mode on, the heading column and row are skipped.
    const int H = G->GetSpreadsheetHeaders() ? 1 : 0;
    std::vector<TCarrelonCell*> cells;
    for (int k = H; k < G->GetColCount(); ++k)
        for (int r = H; r < G->GetRowCount(); ++r) {
            TCarrelonCell* c = G->GetCells(k, r);
            // Cells are distinct by pointer, so a merged cell appears once, at the first of its
            // slots that the loops reach.
            if (std::find(cells.begin(), cells.end(), c) == cells.end()) cells.push_back(c);
        }
    return cells;
}

// A copied cell's text field: a text of several lines goes quoted, its CR LF made LF.
inline AnsiString ClipboardField(TCarrelonCell* Cell) {
    const AnsiString t = Cell->GetText();
    // A one-line text is returned as it is, even if it holds quotes or tabs.
    if (t.find("\r\n") == AnsiString::npos) return t;
    // For example, the text a, CR LF, b becomes a quoted a, LF, b. AnsiQuotedStr doubles any quote
    // already inside the text.
    return AnsiQuotedStr(StringReplace(t, "\r\n", "\n", {rfReplaceAll}), '"');
}

struct TBlock {
    // The defaults make an empty block, with each maximum below its minimum.
    int MinCol = 0, MinRow = 0, MaxCol = -1, MaxRow = -1;
};

inline TBlock BlockOf(const std::vector<TCarrelonCell*>& Cells) {
    // An empty list keeps Min at INT32_MAX and Max at -1, so loops over the block run zero times.
    // Only each cell's top-left slot counts, so a merged cell's far slots do not widen the block.
    TBlock b{INT32_MAX, INT32_MAX, -1, -1};
    for (TCarrelonCell* c : Cells) {
        b.MinCol = std::min(b.MinCol, c->GetStartCol());
        b.MinRow = std::min(b.MinRow, c->GetRow());
        b.MaxCol = std::max(b.MaxCol, c->GetStartCol());
        b.MaxRow = std::max(b.MaxRow, c->GetRow());
    }
    return b;
}

// The listed cell whose top-left slot is (Col, Row), or nullptr.
inline TCarrelonCell* HomeAt(const std::vector<TCarrelonCell*>& Cells, int Col, int Row) {
    for (TCarrelonCell* c : Cells)
        if (c->GetStartCol() == Col && c->GetRow() == Row) return c;
    return nullptr;
}

inline AnsiString ClipboardTextOf(const std::vector<TCarrelonCell*>& Cells) {
    // A single cell gives its field alone, with no tabs or line ends.
    if (Cells.size() == 1) return ClipboardField(Cells[0]);
    const TBlock b = BlockOf(Cells);
    AnsiString text;
    // Block rows are joined by CR LF and slots by tabs, and a slot without a home cell stays
    // empty. For example, cells at (1,1), (2,1) and (1,2) holding a, b and c give a, tab, b, CR
    // LF, c, tab.
    for (int r = b.MinRow; r <= b.MaxRow; ++r) {
        if (r > b.MinRow) text += "\r\n";
        for (int k = b.MinCol; k <= b.MaxCol; ++k) {
            if (k > b.MinCol) text += "\t";
            if (TCarrelonCell* c = HomeAt(Cells, k, r)) text += ClipboardField(c);
        }
    }
    return text;
}

inline std::string RecordDifference(const TCarrelonClipboardCell& S, TCarrelonCell* C) {
    std::string d;
    // The cell's value is passed first, so messages read as the cell's value coming back as the
    // record's.
    if (S.GetCol() != C->GetStartCol() || S.GetRow() != C->GetRow()) d += "place changed; ";
    d += VariantDifference(C->GetValue(), S.GetValue());
    if (S.GetHint() != C->GetHint()) d += "hint changed; ";
    if (S.GetColor() != C->GetColor()) d += "colour changed; ";
    d += GraphicDifference(C->GetGraphic(), S.GetGraphic());
    return d;
}

}  // namespace roundtrip

// Copies the whole of Source and pastes it into Target, a grid without fixed parts, at a cell
// the choices give, with the paste options they give: what the clipboard's records and text
// left out, and what the paste put elsewhere than the copy's offsets, grew the grid for
// needlessly, or did not carry over.
template <class C>
std::string ClipboardCellsDifference(TCarrelon* Source, TCarrelon* Target, C& Choose) {
    using namespace roundtrip;
    const std::vector<TCarrelonCell*> cells = WholeGridCells(Source);
    // Clearing first keeps an earlier clipboard content from being read as this copy.
    Clipboard()->Clear();
    if (!Source->CopyToClipboard()) return "the copy failed";
    // The clipboard content is read back either as a list of cell records or as one record.
    // Anything else gives no records.
    std::unique_ptr<TComponent> read(Clipboard()->GetComponent(nullptr, nullptr));
    std::vector<const TCarrelonClipboardCell*> records;
    if (auto* L = dynamic_cast<TCarrelonClipboardCells*>(read.get()))
        for (int i = 0; i < L->GetCellCount(); ++i)
            records.push_back(L->GetCell(i));
    else if (auto* One = dynamic_cast<TCarrelonClipboardCell*>(read.get()))
        records.push_back(One);
    // Records are matched to cells by index in WholeGridCells order, so a count mismatch ends the
    // check.
    if (records.size() != cells.size())
        return std::to_string(cells.size()) + " cells copied as " + std::to_string(records.size());
    std::string d;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string r = RecordDifference(*records[i], cells[i]);
        if (!r.empty()) d += "record " + std::to_string(i) + ": " + r;
    }
    const AnsiString text = Clipboard()->GetAsText();
    if (text != ClipboardTextOf(cells))
        d += "text " + Shown(text) + " where " + Shown(ClipboardTextOf(cells)) + " was due; ";
    // The paste is tried only once the copy itself matches.
    if (!d.empty()) return d;

    // The paste: a cell past the edge is left out unless the grid may grow that way, and then
    // the grid grows just enough for the cells it places.
    const TBlock b = BlockOf(cells);
    // The target is one to span + 3 slots in each direction, so pastes often overrun an edge.
    Target->SetColCount(1 + Choose.Pick(b.MaxCol - b.MinCol + 3));
    Target->SetRowCount(1 + Choose.Pick(b.MaxRow - b.MinRow + 3));
    Target->SetFixedCols(0);
    Target->SetFixedRows(0);
    const bool addCols = Choose.Pick(2) != 0, addRows = Choose.Pick(2) != 0;
    TCarrelonOptions options = Target->GetOptions();
    // Both grow options are cleared, then each is set again only if its choice came up.
    options.Exclude(cloAddColsOnPaste).Exclude(cloAddRowsOnPaste);
    if (addCols) options.Include(cloAddColsOnPaste);
    if (addRows) options.Include(cloAddRowsOnPaste);
    Target->SetOptions(options);
    const int col0 = Choose.Pick(Target->GetColCount()), row0 = Choose.Pick(Target->GetRowCount());
    Target->FocusCell(col0, row0);
    // The paste point must really be current, or the predicted slots below would be wrong.
    if (Target->GetCol() != col0 || Target->GetRow() != row0) return "no current cell to paste at";
    const int cols = Target->GetColCount(), rows = Target->GetRowCount();
    int wantCols = cols, wantRows = rows;
    std::vector<std::pair<TCarrelonCell*, std::pair<int, int>>> placed;
    for (TCarrelonCell* c : cells) {
        // Each cell keeps its offset from the block's top-left slot. For example, with the block
        // starting at column 1 and col0 = 2, a cell starting at column 3 goes to column 4, which
        // needs five columns.
        const int k = col0 + c->GetStartCol() - b.MinCol, r = row0 + c->GetRow() - b.MinRow;
        // A single copied cell is always placed. In a larger copy, a cell past an edge is dropped
        // unless the grid may grow that way.
        if (cells.size() > 1 && ((k >= cols && !addCols) || (r >= rows && !addRows))) continue;
        // The expected size grows only for cells that are placed.
        wantCols = std::max(wantCols, k + 1);
        wantRows = std::max(wantRows, r + 1);
        placed.push_back({c, {k, r}});
    }
    if (!Target->PasteFromClipboard()) return "the paste failed";
    if (Target->GetColCount() != wantCols || Target->GetRowCount() != wantRows)
        return "the paste grew the grid to " + std::to_string(Target->GetColCount()) + " x " +
               std::to_string(Target->GetRowCount()) + " where " + std::to_string(wantCols) +
               " x " + std::to_string(wantRows) + " was due";
    for (const auto& [c, at] : placed) {
        TCarrelonCell* t = Target->GetCells(at.first, at.second);
        // Each placed source cell is compared with the cell found at its predicted slot.
        std::string e = VariantDifference(c->GetValue(), t->GetValue());
        if (c->GetHint() != t->GetHint()) e += "hint changed; ";
        e += AttributeDifference(c, t);
        if (!e.empty()) d += "pasted " + At(at.first, at.second) + e;
    }
    return d;
}

// Pastes the text of a whole-grid copy of Source, alone, into Target, a grid without fixed
// parts: every field lands in its cell as the copy wrote it (a text of several lines with LF).
inline std::string ClipboardTextDifference(TCarrelon* Source, TCarrelon* Target) {
    using namespace roundtrip;
    const std::vector<TCarrelonCell*> cells = WholeGridCells(Source);
    const TBlock b = BlockOf(cells);
    // The target is one slot larger than the block in each direction.
    Target->SetColCount(b.MaxCol - b.MinCol + 2);
    Target->SetRowCount(b.MaxRow - b.MinRow + 2);
    Target->SetFixedCols(0);
    Target->SetFixedRows(0);
    // The current cell is (0, 0), and the selection's list is set to that cell alone without
    // events, so the expected slots below count from (0, 0).
    Target->FocusCell(0, 0);
    TCarrelonTestAccess::List(Target->GetSelectedCells()).Clear();
    TCarrelonTestAccess::List(Target->GetSelectedCells()).Add(Target->GetCells(0, 0));
    Clipboard()->Clear();
    // Only text is put on the clipboard, so the paste has no cell records to use.
    Clipboard()->SetAsText(ClipboardTextOf(cells));
    if (!Target->PasteFromClipboard()) return "the text paste failed";
    std::string d;
    for (int r = b.MinRow; r <= b.MaxRow; ++r)
        for (int k = b.MinCol; k <= b.MaxCol; ++k) {
            TCarrelonCell* c = HomeAt(cells, k, r);
            // A slot without a home cell must come back empty.
            const AnsiString want =
                c ? StringReplace(c->GetText(), "\r\n", "\n", {rfReplaceAll}) : AnsiString();
            const AnsiString got = Target->GetCells(k - b.MinCol, r - b.MinRow)->GetText();
            if (got != want) d += At(k, r) + Shown(want) + " pasted as " + Shown(got) + "; ";
        }
    return d;
}

namespace roundtrip {

// The data area's slot texts, row by row, a merged cell's text in every slot it covers.
inline std::vector<std::vector<AnsiString>> AreaTexts(TCarrelon* G, int Cols, int Rows) {
    // The heading column and row are skipped with heading mode on, and the lists are indexed from
    // the first data slot.
    const int H = G->GetSpreadsheetHeaders() ? 1 : 0;
    std::vector<std::vector<AnsiString>> texts;
    for (int r = H; r < Rows; ++r) {
        texts.emplace_back();
        for (int k = H; k < Cols; ++k)
            texts.back().push_back(G->GetCells(k, r)->GetText());
    }
    return texts;
}

inline AnsiString Quoted(const AnsiString& S) {
    // Wraps the text in quotes and doubles any quote inside it, so a"b becomes "a""b".
    AnsiString q = "\"";
    q.append(StringReplace(S, "\"", "\"\"", {rfReplaceAll})).append("\"");
    return q;
}

}  // namespace roundtrip

// Source's data area through tab-separated lines, a CSV file and a tab-delimited file (every
// field quoted) written into Folder, each loaded into Target made like Source: every slot gets
// the text it had, line breaks as they were. Target is made anew by Fresh for each.
template <class MakeGrid>
std::string TextFormatsDifference(TCarrelon* Source, MakeGrid&& Fresh, const std::string& Folder) {
    using namespace roundtrip;
    const int cols = Source->GetColCount(), rows = Source->GetRowCount();
    // The expected texts are taken once from Source, before any target is made.
    const auto want = AreaTexts(Source, cols, rows);
    // Each target gets Source's counts, fixed parts and heading mode, so AreaTexts covers the same
    // slots in both.
    auto made = [&]() {
        TCarrelon* T = Fresh();
        T->SetColCount(cols);
        T->SetRowCount(rows);
        T->SetFixedCols(Source->GetFixedCols());
        T->SetFixedRows(Source->GetFixedRows());
        T->SetSpreadsheetHeaders(Source->GetSpreadsheetHeaders());
        return T;
    };
    std::string d;
    // Slots are walked by the expected sizes, and the position in a message is counted from the
    // first data slot.
    auto compare = [&](const char* Format, TCarrelon* T) {
        const auto got = AreaTexts(T, cols, rows);
        for (std::size_t r = 0; r < want.size(); ++r)
            for (std::size_t k = 0; k < want[r].size(); ++k)
                if (got[r][k] != want[r][k])
                    d += std::string(Format) + " " + At(static_cast<int>(k), static_cast<int>(r)) +
                         Shown(want[r][k]) + " came back as " + Shown(got[r][k]) + "; ";
    };
    {
        TStringList lines, again;
        if (!Source->SaveToStrings(&lines)) return "the lines were not saved";
        TCarrelon* T = made();
        if (!T->LoadFromStrings(&lines)) return "the lines were not loaded";
        compare("lines", T);
        // A second round trip changes nothing more.
        T->SaveToStrings(&again);
        // The second save's text must equal the first one's.
        if (again.GetText() != lines.GetText()) d += "lines changed on the second round; ";
    }
    // A comma gives the CSV file and a tab gives the tab-delimited one. Every field is quoted and
    // every row ends in CR LF.
    for (const char* separator : {",", "\t"}) {
        AnsiString file;
        for (const auto& row : want) {
            for (std::size_t k = 0; k < row.size(); ++k)
                file.append(k ? separator : "").append(Quoted(row[k]));
            file += "\r\n";
        }
        const std::string name = Folder + (separator[0] == ',' ? "/grid.csv" : "/grid.txt");
        // Binary mode writes CR LF bytes as they are, without text-mode translation.
        if (FILE* f = std::fopen(name.c_str(), "wb")) {
            std::fwrite(file.data(), 1, file.size(), f);
            std::fclose(f);
        } else {
            return "cannot write " + name;
        }
        // Each file is loaded into a fresh grid, so nothing carries over from the previous format.
        TCarrelon* T = made();
        const bool loaded =
            separator[0] == ',' ? T->LoadFromCSV(name) : T->LoadFromTabDelimited(name);
        if (!loaded) return "cannot load " + name;
        compare(separator[0] == ',' ? "CSV" : "tab-delimited", T);
    }
    return d;
}

}  // namespace carrelon::test
