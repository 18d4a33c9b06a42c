// Plain text in and out of the grid: TAB-separated lines saved and loaded, tab-delimited and
// CSV files loaded, the frame around every load (lock, spreadsheet mode, recalculation), and
// input the grid cannot take (missing or oversized files, counts beyond the budget, handlers
// that throw or shrink the grid) leaving the grid as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/Carrelon.h"
#include "grid/editing/CarrelonInplaceEditor.h"
#include "grid/editing/EditorState.h"
#include "grid/exchange/ExchangeState.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Locale.h"
#include "tests/support/CarrelonTestAccess.h"
#include "tests/support/ControlsTestSupport.h"
#include "tests/support/FileFailureScopes.h"
#include "tests/support/GridFixture.h"
#include "tests/support/OfficeTestSupport.h"
#include "tests/support/Readers.h"
#include "tests/support/TempFolder.h"

namespace carrelon::test {
namespace {

using Access = TCarrelonTestAccess;

// Adds the lines in order, one entry each, and hands the list over in a unique_ptr.
std::unique_ptr<TStringList> ListOf(const std::vector<std::string>& Lines) {
    auto L = std::make_unique<TStringList>();
    for (const std::string& S : Lines)
        L->Add(S);
    return L;
}

// Copies the entries into a vector, so a whole list can be compared in one expectation.
std::vector<std::string> Items(const TStrings& L) {
    std::vector<std::string> Out;
    for (int i = 0; i < L.GetCount(); ++i)
        Out.push_back(L.Get(i));
    return Out;
}

class TextFormats : public GridFixture {
protected:
    // Every case below expects this 3-column, 4-row shape unless it resizes the grid first.
    void SetUp() override {
        GridFixture::SetUp();
        Grid->SetColCount(3);
        Grid->SetRowCount(4);
    }
    TCarrelonCell* C(int Col, int Row) const { return Grid->GetCells(Col, Row); }
    // Every row's cell texts joined by "|".
    std::vector<std::string> Shown() const {
        std::vector<std::string> Out;
        for (int r = 0; r < Grid->GetRowCount(); ++r) {
            std::string Row;
            for (int k = 0; k < Grid->GetColCount(); ++k) {
                if (k > 0) Row += '|';
                Row += C(k, r)->GetText();
            }
            Out.push_back(Row);
        }
        return Out;
    }
    // A row shorter than the grid, or an empty one, leaves the rest of its cells as they were.
    // Indices must lie inside the grid.
    void Fill(const std::vector<std::vector<std::string>>& Rows) {
        for (std::size_t r = 0; r < Rows.size(); ++r)
            for (std::size_t k = 0; k < Rows[r].size(); ++k)
                C(static_cast<int>(k), static_cast<int>(r))->SetText(Rows[r][k]);
    }
    // Every call with the default name overwrites the same file, so each case loads only its own
    // bytes.
    std::string FileWith(std::string_view Bytes, const char* Name = "in.txt") {
        const std::string F = Folder.File(Name);
        WriteBytes(F, Bytes);
        return F;
    }
    // Gives the tests the update count and the exchange state, which the public interface does not
    // show.
    TCarrelonPrivate& P() const { return Access::Internals(Grid); }

    TTempFolder Folder;
};

// ---- SaveToStrings --------------------------------------------------------------------------

TEST_F(TextFormats, SaveWritesTheDataAreaAsTabSeparatedLines) {
    // The empty third row still saves as two TABs: each line carries one field for every column.
    Fill({{"a", "b", "c"}, {"1", "", "x\r\ny"}, {}, {"", "", "z\tw"}});
    auto L = ListOf({"old line"});
    ASSERT_TRUE(Grid->SaveToStrings(L.get()));
    // Nothing is quoted: line breaks and TABs go out as they are.
    EXPECT_EQ(Items(*L), (std::vector<std::string>{"a\tb\tc", "1\t\tx\r\ny", "\t\t", "\t\tz\tw"}));
    // A null list is refused with false.
    EXPECT_FALSE(Grid->SaveToStrings(nullptr));
}

// With spreadsheet headings, row 0 and column 0 are headings, so 3 columns by 3 rows save as two
// lines of two fields: "p" at (1,1), "q" at (2,2).
TEST_F(TextFormats, SaveLeavesHeadingsOutAndRepeatsMergedText) {
    Grid->SetSpreadsheetHeaders(true);
    Grid->SetRowCount(3);
    C(1, 1)->SetText("p");
    C(2, 2)->SetText("q");
    auto L = std::make_unique<TStringList>();
    ASSERT_TRUE(Grid->SaveToStrings(L.get()));
    EXPECT_EQ(Items(*L), (std::vector<std::string>{"p\t", "\tq"}));

    Grid->SetSpreadsheetHeaders(false);
    // With the headings off the grid is 3 by 3 of data. The merged cell covers (0,0) to (1,1), and
    // its text goes out in all four positions.
    MakeMergedCell(Grid, 0, 0, 1, 1)->SetText("m");
    ASSERT_TRUE(Grid->SaveToStrings(L.get()));
    EXPECT_EQ(Items(*L), (std::vector<std::string>{"m\tm\t", "m\tm\t", "\t\tq"}));
}

// ---- LoadFromStrings ------------------------------------------------------------------------

TEST_F(TextFormats, LoadFromStringsFollowsTheLineAndFieldRules) {
    // In Shown, "." marks a cell the load did not touch. An empty text is a cell the load set
    // empty or one that growing the grid created. For example, five fields widen the grid to 5
    // columns, and the new cells in the other rows are empty. A trailing TAB before an empty last
    // field adds nothing: "b\t\t" sets "b" and an empty column 1 and leaves column 2 alone.
    struct Case {
        const char* Name;
        std::vector<std::string> Lines;
        std::vector<std::string> Shown;
    } Cases[] = {
        {"rows only grow", {"a\tb", "d"}, {"a|b|.", "d|.|.", ".|.|.", ".|.|."}},
        {"columns grow per field",
         {"1\t2\t3\t4\t5"},
         {"1|2|3|4|5", ".|.|.||", ".|.|.||", ".|.|.||"}},
        {"trailing TAB adds no field", {"a\t", "b\t\t"}, {"a|.|.", "b||.", ".|.|.", ".|.|."}},
        {"empty line sets no cell", {"a", "", "c"}, {"a|.|.", ".|.|.", "c|.|.", ".|.|."}},
        {"adjacent TABs set an empty text", {"\t\tz"}, {"||z", ".|.|.", ".|.|.", ".|.|."}},
        {"more lines add rows",
         {"1", "2", "3", "4", "5", "6"},
         {"1|.|.", "2|.|.", "3|.|.", "4|.|.", "5||", "6||"}},
        {"quotes are text", {"\"a\tb\""}, {"\"a|b\"|.", ".|.|.", ".|.|.", ".|.|."}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // The previous case may have grown the grid, so each case restores 3 by 4 and marks every
        // cell.
        Grid->SetColCount(3);
        Grid->SetRowCount(4);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k)
                C(k, r)->SetText(".");
        auto L = ListOf(c.Lines);
        ASSERT_TRUE(Grid->LoadFromStrings(L.get()));
        EXPECT_EQ(Shown(), c.Shown);
        ExpectModelSound();
    }
    EXPECT_FALSE(Grid->LoadFromStrings(nullptr));
}

// The heading column takes one count, so three fields give 4 columns. The data starts at (1,1) and
// the heading row is left empty.
TEST_F(TextFormats, LoadsFillTheDataAreaBelowSpreadsheetHeadings) {
    Grid->SetSpreadsheetHeaders(true);
    auto L = ListOf({"a\tb\tc"});
    ASSERT_TRUE(Grid->LoadFromStrings(L.get()));
    EXPECT_EQ(Grid->GetColCount(), 4);
    EXPECT_EQ(C(1, 1)->GetText(), "a");
    EXPECT_EQ(C(3, 1)->GetText(), "c");
    EXPECT_EQ(C(1, 0)->GetText(), "");
    // A CSV load sets the row count to its line count plus the heading row: one line gives 2 rows,
    // and "y" lands in the second data column.
    ASSERT_TRUE(Grid->LoadFromCSV(FileWith("x,y\r\n")));
    EXPECT_EQ(Grid->GetRowCount(), 2);  // the heading row and one line
    EXPECT_EQ(C(2, 1)->GetText(), "y");
}

TEST_F(TextFormats, SavedLinesLoadBackIntoTheSameCells) {
    Fill({{"a", "b", "c"}, {"1", "", "2.5"}, {"", "x", ""}, {"d", "e", "f"}});
    C(1, 1)->SetText("empty\r\n\r\nline");
    const auto Before = Shown();
    // Each round trip gives the same cells, line breaks included.
    for (int round = 0; round < 3; ++round) {
        // List entries, not the line breaks inside them, delimit rows, so the CR LF pairs inside a
        // field stay in their cell.
        auto L = std::make_unique<TStringList>();
        ASSERT_TRUE(Grid->SaveToStrings(L.get()));
        // Clearing every cell makes sure the comparison sees what the load wrote back.
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k)
                C(k, r)->SetText("");
        ASSERT_TRUE(Grid->LoadFromStrings(L.get()));
        EXPECT_EQ(Shown(), Before) << "round " << round;
    }
}

// The load adds rows 1 and 2 as ordinary rows. The empty first line leaves fixed row 0 alone, the
// second line fills row 1 and widens the grid to 4 columns, and the fixed count stays 1.
TEST_F(TextFormats, LoadGrowingAGridWhoseRowsAreAllFixedKeepsTheFixedPartSound) {
    Grid->SetRowCount(1);  // the one row is the fixed row
    ASSERT_EQ(Grid->GetFixedRows(), 1);
    auto L = ListOf({"", "a\tb\tc\td", ""});
    ASSERT_TRUE(Grid->LoadFromStrings(L.get()));
    EXPECT_EQ(Grid->GetRowCount(), 3);
    EXPECT_EQ(Grid->GetColCount(), 4);
    EXPECT_EQ(Grid->GetFixedRows(), 1);
    EXPECT_EQ(C(3, 1)->GetText(), "d");
    std::string Why;
    EXPECT_TRUE(Access::CheckModelInvariants(Grid, &Why)) << Why;
}

// ---- tab-delimited files --------------------------------------------------------------------

TEST_F(TextFormats, TabDelimitedFilesKeepQuotedFieldsAndFollowTheLineEndMode) {
    // Quotes group TABs and line breaks into one field, and a break inside a field is stored as CR
    // LF. When the file has CR LF endings, a lone LF stays inside its field. A file with only LF
    // splits at LF. Unlike CSV, text after a closing quote is dropped, and an unmatched quote
    // takes everything up to the end of the file.
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<std::string> Shown;
    } Cases[] = {
        {"quoted TAB and break",
         "\"a\tb\nc\"\tsecond\n",
         {"a\tb\r\nc|second|.", ".|.|.", ".|.|.", ".|.|."}},
        {"CR LF mode keeps a lone LF",
         "a\nb\tc\r\nd\r\n",
         {"a\r\nb|c|.", "d|.|.", ".|.|.", ".|.|."}},
        {"LF mode", "a\tb\nc\n", {"a|b|.", "c|.|.", ".|.|.", ".|.|."}},
        {"empty line leaves its row", "a\n\nc", {"a|.|.", ".|.|.", "c|.|.", ".|.|."}},
        {"unmatched quote takes the rest",
         "x\t\"y\tz\nw\n",
         {"x|y\tz\r\nw|.", ".|.|.", ".|.|.", ".|.|."}},
        {"doubled quotes",
         "\"say \"\"hi\"\"\"\tq\n",
         {"say \"hi\"|q|.", ".|.|.", ".|.|.", ".|.|."}},
        {"text after the closing quote is dropped",
         "\"ab\"cd\te\n",
         {"ab|e|.", ".|.|.", ".|.|.", ".|.|."}},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k)
                C(k, r)->SetText(".");
        ASSERT_TRUE(Grid->LoadFromTabDelimited(FileWith(c.Text)));
        // A tab-delimited load never shrinks the grid: the row count stays 4 however few lines the
        // file has.
        EXPECT_EQ(Grid->GetRowCount(), 4);
        EXPECT_EQ(Shown(), c.Shown);
    }
}

// ---- CSV files ------------------------------------------------------------------------------

TEST_F(TextFormats, CSVFilesSplitFieldsAndLinesAndSetTheRowCount) {
    // The row count becomes the number of lines: an empty file still gives one row, and a final CR
    // LF adds none. A lone CR, a lone LF or CR LF each ends a line outside quotes. Inside quotes
    // each is stored as CR LF. Unlike the tab-delimited load, text after a closing quote becomes
    // the next field.
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<std::string> Shown;
    } Cases[] = {
        {"quoted separator", "x,\"a,b\",y\r\n", {"x|a,b|y"}},
        {"doubled quotes", "\"a \"\"q\"\" b\",c\n", {"a \"q\" b|c|."}},
        {"text after the closing quote", "\"ab\"cd,e", {"ab|cd|e"}},
        {"empty and trailing fields", ",,z,\r\nq", {"||z", "q|.|."}},
        {"lone CR and LF end lines", "a\rb\nc\r\nd", {"a|.|.", "b|.|.", "c|.|.", "d|.|."}},
        {"breaks inside quotes stay",
         "\"1\r2\",\"3\n4\",\"5\r\n6\"\r\nz",
         {"1\r\n2|3\r\n4|5\r\n6", "z|.|."}},
        {"an empty line inside quotes stays one", "\"a\r\n\r\nb\",c", {"a\r\n\r\nb|c|."}},
        {"empty line gives an empty row", "a\r\n\r\nb\r\n", {"a|.|.", ".|.|.", "b|.|."}},
        {"blank texts and stray quotes are kept", "a\"b, c", {"a\"b| c|."}},
        {"trailing blanks go, inside quotes too", "a  ,\"b\r\n \",.", {"a|b|."}},
        {"empty file", "", {".|.|."}},
    };
    // Fields are stored as setting the text stores them, whether a handler watches or not.
    for (const bool Watched : {false, true}) {
        // The handler stays set for the whole second pass, so every case runs once unwatched and
        // once watched, with the same expectations.
        if (Watched)
            Grid->OnCellTextChanged = [](TCarrelon*, int, int, const AnsiString&,
                                         const AnsiString&) {};
        for (const Case& c : Cases) {
            SCOPED_TRACE(c.Name);
            // Starting from 10 rows shows the CSV load cutting the count down to its lines.
            Grid->SetRowCount(10);
            for (int r = 0; r < 10; ++r)
                for (int k = 0; k < 3; ++k)
                    C(k, r)->SetText(".");
            ASSERT_TRUE(Grid->LoadFromCSV(FileWith(c.Text)));
            EXPECT_EQ(Shown(), c.Shown);
            ExpectModelSound();
        }
    }
}

// TLocaleScope restores the separator afterwards. With ';' set, both ';' and ',' split fields:
// "1,5" gives two cells, while the quoted "x;y" stays whole.
TEST_F(TextFormats, CSVAlsoSplitsAtTheLocaleListSeparator) {
    TLocaleScope Locale;
    ListSeparator = ';';
    ASSERT_TRUE(Grid->LoadFromCSV(FileWith("a;b,d\r\n\"x;y\";1,5\r\n")));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a|b|d", "x;y|1|5"}));
}

// ---- the frame around a load ----------------------------------------------------------------

TEST_F(TextFormats, FormulasAreRecalculatedAfterALoadAndTheModeComesBack) {
    Grid->SetSpreadsheetEnabled(true);
    // This cell sits in row 3, outside the loaded lines. Its formula adds the two fields of the
    // first line, 2 and 5, to give the expected "7".
    C(2, 3)->SetFormula("A1+B1");
    int Recalculated = 0;
    Grid->OnRecalculated = [&](TObject*) { ++Recalculated; };
    bool ModeDuringLoad = true;
    // The handler runs for each cell the load sets, and each call overwrites the flag. The check
    // therefore sees the mode at the last cell written.
    Grid->OnCellTextChanged = [&](TCarrelon*, int, int, const AnsiString&, const AnsiString&) {
        ModeDuringLoad = Grid->GetSpreadsheetEnabled();
    };
    auto L = ListOf({"2\t5", "=A1"});
    ASSERT_TRUE(Grid->LoadFromStrings(L.get()));
    EXPECT_FALSE(ModeDuringLoad);
    EXPECT_TRUE(Grid->GetSpreadsheetEnabled());
    EXPECT_EQ(C(2, 3)->GetText(), "7");
    // One recalculation for the whole load, not one per cell.
    EXPECT_EQ(Recalculated, 1);
    // Loaded text is text: a field starting with "=" is no formula.
    EXPECT_EQ(C(0, 1)->GetFormula(), "");
    EXPECT_EQ(C(0, 1)->GetText(), "=A1");
    EXPECT_EQ(P().FUpdateCount, 0);
}

TEST_F(TextFormats, LockAndModeAreRestoredOnEveryPath) {
    Grid->SetSpreadsheetEnabled(true);
    // The update count starts at 1, so each load must bring it back to 1, not 0. The closing
    // EnableControls then returns 0.
    Grid->DisableControls();  // an outer lock of the application's stays held
    struct Case {
        const char* Name;
        std::function<bool()> Load;
    } Cases[] = {
        {"strings",
         [&] {
             auto L = ListOf({"a"});
             return Grid->LoadFromStrings(L.get());
         }},
        {"tab-delimited", [&] { return Grid->LoadFromTabDelimited(FileWith("a")); }},
        {"CSV", [&] { return Grid->LoadFromCSV(FileWith("a")); }},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(c.Load());
        EXPECT_EQ(P().FUpdateCount, 1);
        EXPECT_TRUE(Grid->GetSpreadsheetEnabled());
        // A handler that throws: the exception reaches the caller after the clean-up.
        C(0, 0)->SetText("");
        Grid->OnCellTextChanged = [](TCarrelon*, int, int, const AnsiString&, const AnsiString&) {
            throw std::runtime_error("handler");
        };
        EXPECT_THROW(c.Load(), std::runtime_error);
        // The handler is removed before the next case, whose first load must succeed.
        Grid->OnCellTextChanged = nullptr;
        EXPECT_EQ(P().FUpdateCount, 1);
        EXPECT_TRUE(Grid->GetSpreadsheetEnabled());
    }
    EXPECT_EQ(Grid->EnableControls(), 0);
}

TEST_F(TextFormats, AHandlerShrinkingTheGridEndsTheLoadWithFalse) {
    // At the first cell change the handler cuts the grid to 1 by 1, so the load cannot write the
    // rest. It returns false, and the first cell keeps its text.
    Grid->OnCellTextChanged = [&](TCarrelon*, int, int, const AnsiString&, const AnsiString&) {
        if (Grid->GetColCount() > 1) Grid->SetColCount(1);
        if (Grid->GetRowCount() > 1) Grid->SetRowCount(1);
    };
    auto L = ListOf({"a\tb\tc", "d\te"});
    EXPECT_FALSE(Grid->LoadFromStrings(L.get()));
    EXPECT_EQ(C(0, 0)->GetText(), "a");
    EXPECT_FALSE(Grid->LoadFromCSV(FileWith("p,q\r\nr,s\r\n")));
    EXPECT_EQ(C(0, 0)->GetText(), "p");
    ExpectModelSound();
    EXPECT_EQ(P().FUpdateCount, 0);
}

TEST_F(TextFormats, FilesThatCannotBeReadWholeLeaveTheGridAsItWas) {
    Fill({{"a", "b", "c"}, {"d"}});
    const auto Before = Shown();
    // mkfifo needs a POSIX system; mode 0600 lets the owner read and write the pipe.
    const std::string Fifo = Folder.File("pipe");
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    // Big holds 10 bytes, two over the 8-byte limit set here.
    P().ExchangeState().FTextFileLimit = 8;
    const std::string Big = FileWith("0123456789", "big.csv");
    const std::string Locked = FileWith("x,y", "locked.csv");
    ::chmod(Locked.c_str(), 0);
    // Without read permission, which binds the superuser too while this lives.
    TPermissionsBind Binding;
    ASSERT_TRUE(Binding.Active());
    for (const std::string& Name :
         {Folder.File("missing.csv"), Folder.Path, Fifo, Big, std::string(), Locked}) {
        SCOPED_TRACE(Name);
        EXPECT_FALSE(Grid->LoadFromCSV(Name));
        EXPECT_FALSE(Grid->LoadFromTabDelimited(Name));
        EXPECT_EQ(Shown(), Before);
        EXPECT_EQ(P().FUpdateCount, 0);
    }
    EXPECT_TRUE(Messages.empty());
}

TEST_F(TextFormats, CountsBeyondTheCellBudgetAreRefusedBeforeTheGridChanges) {
    Fill({{"a", "b", "c"}});
    const auto Before = Shown();
    // 16 cells: 4 columns by the 4 rows fit, 5 by 4 is 20 and is refused.
    Grid->SetCellBudget(16);
    auto Wide = ListOf({"1\t2\t3\t4"});  // 4 columns x 4 rows fit, 5 x 4 do not
    EXPECT_TRUE(Grid->LoadFromStrings(Wide.get()));
    Wide = ListOf({"1\t2\t3\t4\t5"});
    EXPECT_FALSE(Grid->LoadFromStrings(Wide.get()));
    // A CSV load sets the rows to its 13 lines, and 13 rows of the current 4 columns is 52 cells,
    // over the budget of 16.
    EXPECT_FALSE(Grid->LoadFromCSV(FileWith("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n")));
    EXPECT_EQ(Grid->GetColCount(), 4);
    EXPECT_EQ(Grid->GetRowCount(), 4);
    // The refused loads left the grid as the first load made it.
    EXPECT_EQ(C(3, 0)->GetText(), "4");
    EXPECT_TRUE(Messages.empty());
    // Rows a CSV drops make room for its columns: 6 columns of 2 rows fit the budget.
    EXPECT_TRUE(Grid->LoadFromCSV(FileWith("1,2,3,4,5,6\r\n7")));
    EXPECT_EQ(Grid->GetColCount(), 6);
    EXPECT_EQ(Grid->GetRowCount(), 2);
    ExpectModelSound();
}

TEST_F(TextFormats, CountsBeyondTheLargestCountAreRefusedBeforeTheGridChanges) {
    Fill({{"a", "b", "c"}, {"d"}});
    const auto Before = Shown();
    // A budget that would take the cells, so only the largest count stands in the way.
    Grid->SetCellBudget(std::numeric_limits<long long>::max());
    // One line of one field more than the largest column count.
    const std::size_t Fields = static_cast<std::size_t>(TCarrelon::MaxCount) + 1;
    // MaxCount TABs followed by "x" make MaxCount + 1 fields. The last field is not empty, because
    // a trailing TAB before an empty field adds none.
    std::string Line(Fields - 1, '\t');
    Line += 'x';
    auto L = ListOf({Line});
    EXPECT_FALSE(Grid->LoadFromStrings(L.get()));
    L.reset();
    EXPECT_FALSE(Grid->LoadFromTabDelimited(FileWith(Line, "wide.txt")));
    // The same fields, separated by commas for the CSV load.
    std::replace(Line.begin(), Line.end(), '\t', ',');
    EXPECT_FALSE(Grid->LoadFromCSV(FileWith(Line, "wide.csv")));
    EXPECT_EQ(Grid->GetColCount(), 3);
    EXPECT_EQ(Grid->GetRowCount(), 4);
    EXPECT_EQ(Shown(), Before);
    // Below the headings one field fewer passes the count as well.
    Grid->SetSpreadsheetHeaders(true);
    const auto BeforeHeadings = Shown();
    // Dropping "x" and turning the last comma into "x" leaves MaxCount fields. With the heading
    // column that is again one more than MaxCount.
    Line.pop_back();
    Line.back() = 'x';
    EXPECT_FALSE(Grid->LoadFromCSV(FileWith(Line, "wide.csv")));
    EXPECT_EQ(Grid->GetColCount(), 3);
    EXPECT_EQ(Shown(), BeforeHeadings);
    EXPECT_EQ(P().FUpdateCount, 0);
    EXPECT_TRUE(Messages.empty());
    ExpectModelSound();
}

TEST_F(TextFormats, InvalidUtf8IsKeptAsItIs) {
    // The CSV load keeps the bytes unchanged in two rows. Autosizing must measure them without
    // changing them, and the save writes them back byte for byte, with an empty third field.
    const std::string Bytes = "\xff\xfe\xc3(\xe2\x82,ok\r\n\"\x80\xbf\"";
    ASSERT_TRUE(Grid->LoadFromCSV(FileWith(Bytes)));
    EXPECT_EQ(C(0, 0)->GetText(), "\xff\xfe\xc3(\xe2\x82");
    EXPECT_EQ(C(0, 1)->GetText(), "\x80\xbf");
    Grid->AutoSizeColumns();
    Grid->AutoSizeRows();
    auto L = std::make_unique<TStringList>();
    ASSERT_TRUE(Grid->SaveToStrings(L.get()));
    EXPECT_EQ(L->Get(0), "\xff\xfe\xc3(\xe2\x82\tok\t");
}

TEST(TextFormatsEditing, InvalidUtf8CountsOneCharacterPerBadByteUnderMaxLength) {
    TTestForm Form;
    auto* Grid = Form.Add<TTestGrid>(0, 0, 380, 280);
    TTempFolder Folder;
    const std::string F = Folder.File("bad.csv");
    // Two stray bytes and a lead byte before an ASCII character: four characters.
    WriteBytes(F, "a,b\r\nx,\xff\xfe\xc3(\r\n");
    ASSERT_TRUE(Grid->LoadFromCSV(F));
    TCarrelonCell* Cell = Grid->GetCells(1, 1);
    ASSERT_EQ(Cell->GetText(), "\xff\xfe\xc3(");
    Cell->SetMaxLength(6);
    Grid->SetFocus();
    ProcessPendingEvents();
    // FocusCell may return false when the cell already has focus, so the current position is
    // accepted as well.
    ASSERT_TRUE(Grid->FocusCell(1, 1) || (Grid->GetCol() == 1 && Grid->GetRow() == 1));
    PressKey(Grid, VK_F2);
    ProcessPendingEvents();
    ASSERT_TRUE(Grid->GetEditorMode());
    TCarrelonInplaceEditor* Editor = Access::Internals(Grid).EditorState().FInplaceEditor;
    // Each of the three bad bytes and the "(" count as one character.
    EXPECT_EQ(Editor->GetTextLength(), 4);
    // The caret goes to the end, after the four characters.
    Editor->SetSelStart(4);
    TypeText(Editor, "abcd");
    ProcessPendingEvents();
    // Room for two more under the limit of six.
    EXPECT_EQ(Editor->GetTextLength(), 6);
    // The last three bytes show "ab" after "(" and the bad bytes left in place.
    EXPECT_EQ(Editor->GetText().substr(Editor->GetText().size() - 3), "(ab");
    Grid->SetEditorMode(false);
}

// ---- files written by other programs --------------------------------------------------------

// Fields that writers quote, escape or leave alone, written as CSV and as tab-delimited text by
// Python's csv module and by LibreOffice (from a workbook of text cells), then loaded: every file
// gives the same fields. Line breaks are compared as LF, the writers choosing their own.
class TextWrittenElsewhere : public TextFormats {
protected:
    // Fields that need quoting, escaping or neither: separators, quotes, line breaks, leading and
    // trailing blanks, a TAB, UTF-8, a leading "=", number-like texts, and empty fields at the
    // start and end of rows.
    const std::vector<std::vector<std::string>> Rows = {
        {"plain", "with, comma", "say \"hi\""},
        {"two\nlines", "", "end"},
        {"\"quoted\"", "a\r\nb", "3.5"},
        {" lead and trail ", "tab\there",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x80\x93 \xE2\x82\xAC"},
        {"007", "1e3", "=1+1"},
        {"", "", "last only"},
        {"semi;colon", "'apostrophe", "back\\slash"},
        {"x", "", ""},
    };
    // The rows as a Python literal, in a file the scripts read.
    std::string RowsFile() {
        // Despite its name, json holds a Python literal read with ast.literal_eval. Quotes,
        // backslashes, LF, CR and TAB are escaped; all other bytes, UTF-8 included, pass as they
        // are. Trailing commas are valid in a Python list.
        std::string json = "[";
        for (const auto& row : Rows) {
            json += "[";
            for (const std::string& field : row) {
                json += '"';
                for (char c : field) {
                    if (c == '"' || c == '\\')
                        json += std::string("\\") + c;
                    else if (c == '\n')
                        json += "\\n";
                    else if (c == '\r')
                        json += "\\r";
                    else if (c == '\t')
                        json += "\\t";
                    else
                        json += c;
                }
                json += "\",";
            }
            json += "],";
        }
        return FileWith(json + "]", "rows.py");
    }
    // Erases the CR of each CR LF pair. A lone CR stays.
    static std::string Lf(std::string S) {
        for (size_t at = 0; (at = S.find("\r\n", at)) != std::string::npos;)
            S.erase(at, 1);
        return S;
    }
    // Loads File as CSV or as tab-delimited text and compares every field.
    void ExpectSameFields(const std::string& File, bool Csv) {
        SCOPED_TRACE(File);
        TLocaleScope locale;
        // The separator is fixed to ',', so "semi;colon" is not split by the CSV load, which also
        // splits at the list separator.
        ListSeparator = ',';
        // Starting from 1 by 1, the file alone decides the grid's shape.
        Grid->SetColCount(1);
        Grid->SetRowCount(1);
        ASSERT_TRUE(Csv ? Grid->LoadFromCSV(File) : Grid->LoadFromTabDelimited(File));
        // Only a CSV load sets the row count to its lines. The tab-delimited load is checked field
        // by field.
        if (Csv) {
            EXPECT_EQ(Grid->GetRowCount(), static_cast<int>(Rows.size()));
        }
        for (size_t r = 0; r < Rows.size(); ++r)
            for (size_t k = 0; k < Rows[r].size(); ++k) {
                const int col = static_cast<int>(k), row = static_cast<int>(r);
                // A cell outside the grid counts as empty, since a trailing empty field adds no
                // column.
                const std::string text = col < Grid->GetColCount() && row < Grid->GetRowCount()
                                             ? C(col, row)->GetText()
                                             : "";
                // A cell drops trailing blanks, as from every text it is given.
                std::string field = Rows[r][k];
                // Trims every trailing byte up to ' ', CR and LF included. For example, " lead and
                // trail " becomes " lead and trail".
                while (!field.empty() && static_cast<unsigned char>(field.back()) <= ' ')
                    field.pop_back();
                EXPECT_EQ(Lf(text), Lf(field)) << "row " << r << ", field " << k;
            }
    }
};

TEST_F(TextWrittenElsewhere, CSVAndTabTextWrittenByPythonLoadAsTheSameFields) {
    CARRELON_NEED_READER(TReader::Python);
    std::string out;
    // newline='' keeps the csv writer's own CR LF line ends. Both files use its default quoting,
    // one with ',' and one with TAB.
    ASSERT_EQ(RunPython(R"(
import sys, csv, ast
rows = ast.literal_eval(open(sys.argv[1], encoding='utf-8').read())
for name, delimiter in (('py.csv', ','), ('py.tab', '\t')):
    with open(sys.argv[2] + '/' + name, 'w', newline='', encoding='utf-8') as f:
        csv.writer(f, delimiter=delimiter).writerows(rows)
)",
                        {RowsFile(), Folder.Path}, out, {}),
              0)
        << out;
    ExpectSameFields(Folder.File("py.csv"), true);
    ExpectSameFields(Folder.File("py.tab"), false);
}

TEST_F(TextWrittenElsewhere, CSVAndTabTextWrittenByLibreOfficeLoadAsTheSameFields) {
    CARRELON_NEED_READER(TReader::Calc);
    CARRELON_NEED_READER(TReader::Openpyxl);
    // A workbook of text cells (a leading "=" too), saved by LibreOffice as UTF-8 text.
    std::string out;
    const std::string book = Folder.File("book.xlsx");
    // data_type 's' stores each value as text, so "=1+1", "007" and "1e3" stay strings. Empty
    // fields leave their cells unset.
    ASSERT_EQ(RunPython(R"(
import sys, ast, openpyxl
rows = ast.literal_eval(open(sys.argv[1], encoding='utf-8').read())
wb = openpyxl.Workbook()
for r, row in enumerate(rows, 1):
    for k, v in enumerate(row, 1):
        if v:
            c = wb.active.cell(r, k)
            c.value = v
            c.data_type = 's'
wb.save(sys.argv[2])
)",
                        {RowsFile(), book}, out, {"openpyxl"}),
              0)
        << out;
    // The two filter strings differ only in their first option, which gives the comma file and the
    // tab file.
    const std::string csv = ConvertWithLibreOffice(
        book, "csv:Text - txt - csv (StarCalc):44,34,76,1", Folder.File("comma"));
    const std::string tab = ConvertWithLibreOffice(
        book, "csv:Text - txt - csv (StarCalc):9,34,76,1", Folder.File("tab"));
    // An empty path means the conversion produced no file.
    ASSERT_NE(csv, "");
    ASSERT_NE(tab, "");
    ExpectSameFields(csv, true);
    ExpectSameFields(tab, false);
}

// ---- the editor gate ------------------------------------------------------------------------

TEST(TextFormatsGate, AnEditorThatStaysOpenRefusesEveryOperation) {
    TTestForm Form;
    auto* Grid = Form.Add<TTestGrid>(0, 0, 380, 280);
    // While the editor stays open, all four operations return false without touching the list, the
    // cells, the row count or the update count.
    OpenEditorThatStaysOpen(Grid);
    TTempFolder Folder;
    const std::string F = Folder.File("a.csv");
    WriteBytes(F, "p,q\r\n");
    auto L = ListOf({"p\tq"});
    EXPECT_FALSE(Grid->SaveToStrings(L.get()));
    // The refused save leaves the list's one entry in place.
    EXPECT_EQ(L->GetCount(), 1);
    EXPECT_FALSE(Grid->LoadFromStrings(L.get()));
    EXPECT_FALSE(Grid->LoadFromTabDelimited(F));
    EXPECT_FALSE(Grid->LoadFromCSV(F));
    EXPECT_EQ(Grid->GetCells(0, 0)->GetText(), "");
    EXPECT_EQ(Grid->GetRowCount(), 5);
    EXPECT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Access::Internals(Grid).FUpdateCount, 0);
    Grid->OnCellChanged = nullptr;
    Grid->SetEditorMode(false);
}

}  // namespace
}  // namespace carrelon::test
