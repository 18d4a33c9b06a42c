/*
 * Cuts a loaded text into lines and lines into fields for the tab-delimited and CSV loads, and
 * turns a field into the text a cell stores. Lines are found over the whole text first, with each
 * quote toggling a state so that line breaks inside quoted stretches stay in their line. Fields
 * are then TTextField views into those lines, so the text must outlive them. The counting
 * functions give the number of fields splitting would give, but count separators directly when a
 * line holds no quote. Doubled quotes are undone only when a field's text is asked for.
 */
#include "exchange/TextSplitting.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Strings.h"
#include "platform/rtl/TextScan.h"

namespace carrelon {

namespace {

constexpr char kQuote = '"';

bool HasLineBreak(std::string_view S) {
    return !S.empty() && (std::memchr(S.data(), '\r', S.size()) != nullptr ||
                          std::memchr(S.data(), '\n', S.size()) != nullptr);
}

// The separator that ListSeparator adds to ",": only an ASCII character can separate, so that
// multi-byte characters stay whole.
char OtherCSVSeparator(char ListSeparator) {
    // Example: a ';' list separator makes ',' and ';' both separate; a byte of 0x80 or above falls
    // back to ',' alone, so Other equals ',' and is counted once.
    return static_cast<unsigned char>(ListSeparator) < 0x80 ? ListSeparator : ',';
}

// Fields of a line without quotes: one more than its separators, but for one at its end.
std::size_t UnquotedFieldCount(std::string_view Line, char Separator, char Other) {
    if (Line.empty()) return 0;
    std::size_t n = static_cast<std::size_t>(std::count(Line.begin(), Line.end(), Separator)) + 1;
    if (Other != Separator)
        n += static_cast<std::size_t>(std::count(Line.begin(), Line.end(), Other));
    // Example: "a,b," has two commas, 2 + 1 = 3, less the trailing one gives 2, as the split
    // gives; "a,,b" keeps its empty middle field and counts 3.
    if (Line.back() == Separator || Line.back() == Other) --n;
    return n;
}

bool HasQuote(std::string_view S) {
    return !S.empty() && std::memchr(S.data(), kQuote, S.size()) != nullptr;
}

AnsiString Unquoted(const TTextField& Field) {
    if (!Field.DoubledQuotes) return AnsiString(Field.Text);
    AnsiString s;
    s.reserve(Field.Text.size());
    AppendUndoubled(s, Field.Text, kQuote);
    return s;
}

}  // namespace

std::size_t CountTabs(std::string_view S) {
    return static_cast<std::size_t>(std::count(S.begin(), S.end(), '\t'));
}

std::vector<std::string_view> SplitTabDelimitedLines(std::string_view Text) {
    // One "\r\n" anywhere makes CR LF the only break of the whole text; otherwise LF alone breaks
    // and any CR stays in its line.
    const bool crlf = Text.find("\r\n") != std::string_view::npos;
    std::vector<std::string_view> lines;
    TByteFinder<2> finder(Text, {kQuote, crlf ? '\r' : '\n'});
    bool inQuotes = false;
    std::size_t start = 0;
    for (std::size_t pos = finder.Next(0); pos < Text.size(); pos = finder.Next(pos)) {
        if (Text[pos] == kQuote) {
            // Quotes only toggle the state: one anywhere in a line, not just at a field's start,
            // keeps the breaks after it in that line until the next quote.
            inQuotes = !inQuotes;
            ++pos;
        } else if (inQuotes) {
            ++pos;
        } else if (!crlf) {
            lines.push_back(Text.substr(start, pos - start));
            start = ++pos;
        } else if (pos + 1 < Text.size() && Text[pos + 1] == '\n') {
            lines.push_back(Text.substr(start, pos - start));
            start = pos += 2;
        } else {
            ++pos;  // a lone CR stays in the line
        }
    }
    // A text ending in a break gives no empty last line; empty lines between breaks are kept as
    // empty views.
    if (start < Text.size()) lines.push_back(Text.substr(start));
    return lines;
}

void SplitTabDelimitedFields(std::string_view Line, std::vector<TTextField>& Fields) {
    Fields.clear();
    // Found once per line and set on every field, so TabDelimitedFieldText adjusts breaks only for
    // fields of lines that hold one.
    const bool breaks = HasLineBreak(Line);
    std::size_t pos = 0;
    while (pos < Line.size()) {
        TTextField field;
        field.MayHoldBreaks = breaks;
        std::size_t tab = 0;
        if (Line[pos] == kQuote) {
            // What follows the closing quote up to the TAB belongs to no field.
            const TQuotedExtent q = ScanQuotedStr(Line, pos, kQuote);
            field.Text = q.Body;
            field.DoubledQuotes = q.DoubledQuotes;
            tab = Line.find('\t', q.End);
        } else {
            tab = Line.find('\t', pos);
            field.Text = Line.substr(pos, std::min(tab, Line.size()) - pos);
        }
        Fields.push_back(field);
        pos = tab == std::string_view::npos ? Line.size() : tab + 1;
    }
}

std::size_t CountTabDelimitedFields(std::string_view Line) {
    if (!HasQuote(Line)) return UnquotedFieldCount(Line, '\t', '\t');
    std::vector<TTextField> fields;
    SplitTabDelimitedFields(Line, fields);
    return fields.size();
}

AnsiString TabDelimitedFieldText(const TTextField& Field) {
    AnsiString s = Unquoted(Field);
    return Field.MayHoldBreaks && HasLineBreak(s) ? AdjustLineBreaks(s) : s;
}

std::vector<std::string_view> SplitCSVLines(std::string_view Text) {
    std::vector<std::string_view> lines;
    TByteFinder<3> finder(Text, {kQuote, '\r', '\n'});
    bool inQuotes = false;
    std::size_t start = 0;
    for (std::size_t pos = finder.Next(0); pos < Text.size(); pos = finder.Next(pos)) {
        const char c = Text[pos++];
        if (c == kQuote) {
            inQuotes = !inQuotes;
        } else if (!inQuotes) {
            lines.push_back(Text.substr(start, pos - 1 - start));
            // CR, LF and CR LF each end a line, the pair as one break; LF followed by CR counts as
            // two breaks and leaves an empty line between them.
            if (c == '\r' && pos < Text.size() && Text[pos] == '\n') ++pos;
            start = pos;
        }
    }
    if (start < Text.size()) lines.push_back(Text.substr(start));
    return lines;
}

void SplitCSVFields(std::string_view Line, char ListSeparator, std::vector<TTextField>& Fields) {
    Fields.clear();
    const char other = OtherCSVSeparator(ListSeparator);
    const auto isSeparator = [other](char C) { return C == ',' || C == other; };
    std::size_t pos = 0;
    while (pos < Line.size()) {
        if (Line[pos] == kQuote) {
            const TQuotedExtent q = ScanQuotedStr(Line, pos, kQuote);
            Fields.push_back({q.Body, q.DoubledQuotes});
            pos = q.End;
        } else {
            std::size_t end = pos;
            // With ',' as the only separator a memchr finds the field's end; otherwise each byte
            // is tested against both separators.
            if (other == ',') {
                const void* hit = std::memchr(Line.data() + pos, ',', Line.size() - pos);
                end = hit != nullptr
                          ? static_cast<std::size_t>(static_cast<const char*>(hit) - Line.data())
                          : Line.size();
            } else {
                while (end < Line.size() && !isSeparator(Line[end]))
                    ++end;
            }
            Fields.push_back({Line.substr(pos, end - pos), false});
            pos = end;
        }
        // One separator after a field is consumed, so a separator at the line's end starts no
        // further field.
        if (pos < Line.size() && isSeparator(Line[pos])) ++pos;
    }
}

std::size_t CountCSVFields(std::string_view Line, char ListSeparator) {
    if (!HasQuote(Line)) return UnquotedFieldCount(Line, ',', OtherCSVSeparator(ListSeparator));
    // Reused from line to line: a load counts the fields of every line before it splits them.
    thread_local std::vector<TTextField> fields;
    SplitCSVFields(Line, ListSeparator, fields);
    return fields.size();
}

AnsiString CSVFieldText(const TTextField& Field) {
    return Unquoted(Field);
}

}  // namespace carrelon
