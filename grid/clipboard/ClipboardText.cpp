// The clipboard's text form of cells, both ways.
#include "grid/clipboard/ClipboardText.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/Strings.h"

namespace carrelon {

// Converts cells to clipboard text and back. ClipboardField drops the CR of each CR LF in a text
// that holds one and quotes the result. ClipboardBlockText sorts the fields by row, then column,
// and joins them into a TAB and CR LF block. SplitPasteText classifies pasted text and cuts it
// into lines of field views, and UnquoteClipboardField strips the quotes from one field.
AnsiString ClipboardField(const AnsiString& Text) {
    if (Text.find("\r\n") == AnsiString::npos) return Text;
    AnsiString Joined;
    Joined.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') continue;
        Joined += Text[i];
    }
    return AnsiQuotedStr(Joined, '"');
}

AnsiString ClipboardBlockText(std::vector<TClipboardTextField>& Fields, int MinCol, int MinRow,
                              int MaxCol, int MaxRow) {
    // Fields in row order (a counting sort, stable, so a large copy stays linear), columns
    // ascending within a row: a list made column by column already is.
    std::vector<std::size_t> Start(static_cast<std::size_t>(MaxRow - MinRow) + 2, 0);
    // Each row's count goes one slot ahead, so after the prefix sum Start[r] is row r's first
    // index: rows {0,1,1} with MinRow 0 and MaxRow 1 give [0,1,3]. Every Row must lie in
    // MinRow..MaxRow.
    for (const TClipboardTextField& F : Fields)
        ++Start[static_cast<std::size_t>(F.Row - MinRow) + 1];
    for (std::size_t i = 1; i < Start.size(); ++i)
        Start[i] += Start[i - 1];
    std::vector<TClipboardTextField> Sorted(Fields.size());
    {
        // These are the write cursors for each row; fields keep their input order within a row,
        // which keeps the sort stable.
        std::vector<std::size_t> Next(Start.begin(), Start.end() - 1);
        for (const TClipboardTextField& F : Fields)
            Sorted[Next[static_cast<std::size_t>(F.Row - MinRow)]++] = F;
    }
    Fields.swap(Sorted);
    auto ByCol = [](const TClipboardTextField& A, const TClipboardTextField& B) {
        return A.Col < B.Col;
    };
    for (std::size_t r = 0; r + 1 < Start.size(); ++r) {
        const auto First = Fields.begin() + static_cast<std::ptrdiff_t>(Start[r]);
        const auto Last = Fields.begin() + static_cast<std::ptrdiff_t>(Start[r + 1]);
        // The linear check skips sorting for rows already in column order.
        if (!std::is_sorted(First, Last, ByCol)) std::sort(First, Last, ByCol);
    }

    std::size_t Size = 0;
    for (const TClipboardTextField& F : Fields)
        Size += F.Field.size();
    const std::size_t Rows = static_cast<std::size_t>(MaxRow - MinRow) + 1;
    const std::size_t Cols = static_cast<std::size_t>(MaxCol - MinCol) + 1;
    AnsiString Text;
    // The reserve covers the field texts, Cols-1 TABs per row and a CR LF between rows: 2 rows of
    // 3 columns add 4 TABs and 2 bytes.
    Text.reserve(Size + Rows * (Cols - 1) + (Rows - 1) * 2);
    std::size_t Next = 0;
    for (int r = MinRow; r <= MaxRow; ++r) {
        int At = MinCol;  // the slot the text has reached in this row
        for (; Next < Fields.size() && Fields[Next].Row == r; ++Next) {
            // A field at MinCol adds no TAB, and one at MinCol+2 after the row's start adds two.
            // This needs ascending columns within MinCol..MaxCol.
            Text.append(static_cast<std::size_t>(Fields[Next].Col - At), '\t');
            Text += Fields[Next].Field;
            At = Fields[Next].Col;
        }
        // The row is padded to MaxCol, so every row holds Cols-1 TABs: with MaxCol 3 and At 1, two
        // TABs are added.
        Text.append(static_cast<std::size_t>(MaxCol - At), '\t');
        if (r != MaxRow) Text += "\r\n";
    }
    return Text;
}

AnsiString UnquoteClipboardField(std::string_view Field) {
    std::size_t Pos = 0;
    AnsiString Unquoted = AnsiExtractQuotedStr(Field, Pos, '"');
    // An empty result keeps the field exactly as it was received.
    if (Unquoted.empty()) return AnsiString(Field);
    return Unquoted;
}

TPasteText SplitPasteText(std::string_view Text) {
    TPasteText Result;
    const bool HasTab = Text.find('\t') != std::string_view::npos;
    const std::size_t FirstBreak = Text.find("\r\n");
    // A single break at the very end is not inner: "a\tb\r\n" is Row, and "a\r\nb" is Column.
    const bool InnerBreak = FirstBreak != std::string_view::npos && FirstBreak + 2 != Text.size();
    if (HasTab)
        Result.Shape = InnerBreak ? TPasteShape::Block : TPasteShape::Row;
    else
        Result.Shape = InnerBreak ? TPasteShape::Column : TPasteShape::Plain;
    if (Result.Shape == TPasteShape::Plain) return Result;

    // A break at the very end starts no further line.
    if (Text.size() >= 2 && Text.substr(Text.size() - 2) == "\r\n") Text.remove_suffix(2);
    std::vector<std::string_view> Line;
    std::size_t FieldStart = 0;
    auto EndLine = [&] {
        Result.Lines.push_back(std::move(Line));
        Line.clear();
    };
    // Running to i == size flushes the last field and line; "\t" yields one line of two empty
    // fields.
    for (std::size_t i = 0; i <= Text.size(); ++i) {
        if (i == Text.size()) {
            Line.push_back(Text.substr(FieldStart));
            EndLine();
            break;
        }
        if (Text[i] == '\t') {
            Line.push_back(Text.substr(FieldStart, i - FieldStart));
            FieldStart = i + 1;
        } else if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') {
            Line.push_back(Text.substr(FieldStart, i - FieldStart));
            EndLine();
            FieldStart = i + 2;
            // Together with the loop's own step, this passes both CR and LF. A lone CR stays
            // inside the field.
            ++i;
        }
    }
    return Result;
}

}  // namespace carrelon
