/*
 * Implements the cell model's text rules: whether a cell text needs normalising and how to
 * normalise it, how a variant becomes display text, A1 column letters, and thin wrappers over the
 * runtime's string, comparison and error functions. CarrelonNormaliseCellText uses
 * CarrelonCellTextIsNormal as a fast exit, so text that is already normal is returned without
 * trimming or copying. CarrelonListIndexError is what the model's list accessors raise on a bad
 * index.
 */
#include "grid/model/CarrelonTextRules.h"

#include <cstring>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Locale.h"
#include "platform/rtl/Strings.h"

namespace carrelon {

bool CarrelonCellTextIsNormal(std::string_view S) {
    if (S.empty()) return true;
    // A last byte at or below a space (a blank, tab or other control byte, including a trailing CR
    // or LF) is one that TrimRight would remove.
    if (static_cast<unsigned char>(S.back()) <= ' ') return false;
    // Most cell texts are short: a plain loop costs less than two searches.
    if (S.size() < 64) {
        for (const char C : S)
            if (C == '\r' || C == '\n') return false;
        return true;
    }
    return std::memchr(S.data(), '\n', S.size()) == nullptr &&
           std::memchr(S.data(), '\r', S.size()) == nullptr;
}

// Without MayHoldBreaks only the last byte needs checking.
bool CarrelonCellTextIsNormal(std::string_view S, bool MayHoldBreaks) {
    if (MayHoldBreaks) return CarrelonCellTextIsNormal(S);
    return S.empty() || static_cast<unsigned char>(S.back()) > ' ';
}

AnsiString CarrelonNormaliseCellText(const AnsiString& S) {
    // Most texts have no line break and no trailing blank: nothing to do.
    if (CarrelonCellTextIsNormal(S)) return S;
    AnsiString T = TrimRight(S);
    AnsiString Out;
    Out.reserve(T.size());
    // Pairs are read from the left: a CR LF stays one break, so the LF CR in the middle of
    // CR LF CR LF (an empty line) is no pair of its own; a LF CR that stands alone is one break.
    for (std::size_t i = 0; i < T.size(); ++i) {
        const char C = T[i];
        // "a\n\rb" becomes "a\r\nb". In "a\r\n\r\nb" two CR LF pairs are read, so the middle LF CR
        // is never taken as a pair. A lone CR or LF is copied as it is and left to
        // AdjustLineBreaks.
        if ((C == '\r' || C == '\n') && i + 1 < T.size() && T[i + 1] == (C == '\r' ? '\n' : '\r')) {
            Out += "\r\n";
            ++i;
        } else {
            Out += C;
        }
    }
    return AdjustLineBreaks(Out);
}

AnsiString CarrelonValueText(const Variant& V) {
    switch (V.Type()) {
        case varBoolean:
            return AnsiUpperCase(BoolToStr(V.AsBoolean(), true));
        case varCurrency:
            return CurrToStrF(V.AsCurrency(), ffCurrency, CurrencyDecimals);
        case varDate: {
            AnsiString T = VarToStr(V);
            // Only a trailing separator followed by 00 is removed: "10:30:00" becomes "10:30",
            // "10:00:00" becomes "10:00", and "10:30:15" stays as it is.
            const AnsiString Tail = AnsiString(1, TimeSeparator) + "00";
            if (T.size() >= Tail.size() &&
                T.compare(T.size() - Tail.size(), Tail.size(), Tail) == 0)
                T.erase(T.size() - Tail.size());
            return T;
        }
        default:
            return VarToStr(V);
    }
}

bool CarrelonIsStringVariant(const Variant& V) {
    const TVarType T = V.Type();
    return T == varString || T == varOleStr || T == varStrArg;
}

AnsiString CarrelonVariantString(const Variant& V) {
    return V.AsString();
}

bool CarrelonSameVariant(const Variant& A, const Variant& B) {
    // The types are compared first, so equal values held in different variant types count as
    // different.
    return A.Type() == B.Type() && A == B;
}

AnsiString CarrelonTrim(const AnsiString& S) {
    return Trim(S);
}

AnsiString CarrelonUpperCase(const AnsiString& S) {
    return AnsiUpperCase(S);
}

int CarrelonAnsiCompareStr(const AnsiString& S1, const AnsiString& S2) {
    return AnsiCompareStr(S1, S2);
}

// Decrementing before each digit makes the base bijective. Tracing 28: N becomes 27, 27 % 26 = 1
// gives B and N becomes 1; then N becomes 0, which gives A, so the result is "AB".
AnsiString CarrelonColumnLetters(long long N) {
    AnsiString Out;
    while (N > 0) {
        --N;
        Out.insert(Out.begin(), static_cast<char>('A' + N % 26));
        N /= 26;
    }
    return Out;
}

void CarrelonListIndexError(long long Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void CarrelonCopyFirstFontDifference(const TFont& Shadow, const TFont& Font, TFont& Target) {
    // The else-if chain stops at the first difference in this order, so at most one attribute is
    // copied per call.
    if (Shadow.GetColor() != Font.GetColor())
        Target.SetColor(Font.GetColor());
    else if (Shadow.GetSize() != Font.GetSize())
        Target.SetSize(Font.GetSize());
    else if (Shadow.GetStyle() != Font.GetStyle())
        Target.SetStyle(Font.GetStyle());
    else if (Shadow.GetName() != Font.GetName())
        Target.SetName(Font.GetName());
    else if (Shadow.GetCharset() != Font.GetCharset())
        Target.SetCharset(Font.GetCharset());
    else if (Shadow.GetPitch() != Font.GetPitch())
        Target.SetPitch(Font.GetPitch());
}

}  // namespace carrelon
