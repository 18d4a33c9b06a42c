// The clipboard's text with another program: tab-separated text that LibreOffice writes from a
// small workbook pastes as the same block, and text the grid copies reads back in LibreOffice as
// the same cells. Needs LibreOffice Calc.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "grid/Carrelon.h"
#include "platform/devices/Clipboard.h"
#include "tests/support/GridFixture.h"
#include "tests/support/OfficeTestSupport.h"

namespace carrelon::test {
namespace {

class ClipboardInteropTest : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        // Skips the test unless Calc is available. The random suffix gives each run its own
        // folder. Six columns and rows leave room for the pasted 3-by-3 block at (2,2), which
        // covers columns and rows 2 to 4.
        CARRELON_NEED_READER(TReader::Calc);
        std::random_device rd;
        Dir = std::filesystem::temp_directory_path() / ("carrelon-clip-" + std::to_string(rd()));
        std::filesystem::create_directories(Dir);
        Grid->SetColCount(6);
        Grid->SetRowCount(6);
    }
    void TearDown() override {
        // Dir stays empty when SetUp skips before creating it, so the check avoids removing a
        // default path. The error_code form keeps a failed removal from throwing during teardown.
        std::error_code ec;
        if (!Dir.empty()) std::filesystem::remove_all(Dir, ec);
        GridFixture::TearDown();
    }
    static std::string ReadFile(const std::string& Path) {
        // Binary mode keeps the line ends exactly as LibreOffice wrote them, which the expected
        // strings depend on.
        std::ifstream F(Path, std::ios::binary);
        std::ostringstream S;
        S << F.rdbuf();
        return S.str();
    }
    std::string Write(const char* Name, const std::string& Content) {
        const std::string Path = (Dir / Name).string();
        std::ofstream(Path, std::ios::binary) << Content;
        return Path;
    }
    std::string Sub(const char* Name) { return (Dir / Name).string(); }

    std::filesystem::path Dir;
};

const char* const kTabText = "Text - txt - csv (StarCalc):9,34,76";

TEST_F(ClipboardInteropTest, TabTextFromAWorkbookPastesAsTheSameBlock) {
    // The source holds a field with a line break inside quotes, one with doubled quotes and an
    // empty last field, so the paste must undo each kind of quoting.
    const std::string Csv = Write("book.csv",
                                  "name,qty,note\n"
                                  "apple,3,\"two\nlines\"\n"
                                  "\"say \"\"hi\"\"\",4.5,\n");
    // Going through a workbook first means the tab text comes from a spreadsheet's own export, not
    // from the CSV above.
    const std::string Book = ConvertWithLibreOffice(Csv, "xlsx", Sub("book"));
    ASSERT_FALSE(Book.empty());
    // kTabText is the export filter string for the tab-separated form; each conversion writes into
    // its own subfolder of Dir.
    const std::string Tabs =
        ConvertWithLibreOffice(Book, std::string("csv:") + kTabText, Sub("tabs"));
    ASSERT_FALSE(Tabs.empty());
    QGuiApplication::clipboard()->setText(QString::fromStdString(ReadFile(Tabs)));

    // The paste is placed at the focused cell. GetCells takes the column first, so Expected[r][k]
    // is checked at column 2+k, row 2+r.
    ASSERT_TRUE(Grid->FocusCell(2, 2));
    EXPECT_TRUE(Grid->PasteFromClipboard());
    const char* Expected[3][3] = {
        {"name", "qty", "note"}, {"apple", "3", "two\nlines"}, {"say \"hi\"", "4.5", ""}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Grid->GetCells(2 + k, 2 + r)->GetText(), Expected[r][k]) << k << "," << r;
    EXPECT_TRUE(Grid->GetCells(2, 5)->IsEmpty());  // the last line's break adds no row
}

TEST_F(ClipboardInteropTest, CopiedTextReadsBackInLibreOfficeAsTheSameCells) {
    Grid->GetCells(1, 1)->SetText("a");
    // The cell's break is \r\n, yet the expected CSV below shows a bare \n inside the quotes.
    Grid->GetCells(2, 1)->SetText("two\r\nlines");
    Grid->GetCells(1, 2)->SetText("say \"hi\"");
    Grid->GetCells(2, 2)->SetValue(Variant(4.5));
    // A 2-by-2 selection with text in three cells and a number in the fourth.
    ASSERT_TRUE(Grid->SetSelection(1, 1, 2, 2));
    ASSERT_TRUE(Grid->GetSelectedCells()->CopyToClipboard());
    const std::string Text = QGuiApplication::clipboard()->text().toStdString();
    const std::string Source = Write("copied.txt", Text);
    // The output filter differs from kTabText only in its first field, giving comma-separated
    // text. kTabText, as the extra argument, is how the copied file is read.
    const std::string Csv = ConvertWithLibreOffice(
        Source, "csv:Text - txt - csv (StarCalc):44,34,76", Sub("csv"), kTabText);
    ASSERT_FALSE(Csv.empty());
    // The comma-separated form quotes what needs it: the same four cells.
    EXPECT_EQ(ReadFile(Csv), "a,\"two\nlines\"\n\"say \"\"hi\"\"\",4.5\n");
}

}  // namespace
}  // namespace carrelon::test
