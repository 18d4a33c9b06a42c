// Export to the word processor: the text and its placeholders, the table read back from the
// .docx, progress and Stop, both colour roads, failures, the document left open for the user,
// and pictures.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <fstream>

#include "platform/automation/WordAutomation.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"
#include "tests/support/OfficeGridFixture.h"
#include "tests/support/TempFolder.h"

namespace carrelon::test {
namespace {

// The mark that BuildExportText puts in place of a tab inside a cell's text, so that the tab
// cannot be read as a cell separator. For example, "p\tq" comes out as "p", this mark, then "q".
const AnsiString TabMark = "\xEE\x80\x80";

class WordExport : public OfficeGridFixture {
protected:
    // Takes the column count first and the row count second, while GetCells takes (column, row).
    // Shape(2, 3) therefore gives two columns and three rows.
    void Shape(int Cols, int Rows) {
        Grid->SetColCount(Cols);
        Grid->SetRowCount(Rows);
    }
    // A grid with headings, column and cell formats, a merge and a picture.
    void TableWithFormats() {
        // Headings, one fixed row and one fixed column are all on. The exported table is therefore
        // the 3x3 data area: grid cell (1,1) becomes table cell (0,0), and grid column 1 becomes
        // table column 0.
        Shape(4, 4);
        Grid->SetSpreadsheetHeaders(true);
        Grid->SetFixedRows(1);
        Grid->SetFixedCols(1);
        TCarrelonCol* c1 = Grid->GetCols(1);
        c1->SetWidth(96);
        c1->SetTextAlignment(taRightJustify);
        TFont* colFont = c1->GetFont();
        colFont->SetName("Liberation Serif");
        colFont->SetSize(12);
        colFont->SetColor(clRed);
        colFont->SetStyle({fsBold});
        c1->SetColor(clYellow);
        // The line break here must come back as two paragraphs in one table cell.
        Grid->GetCells(1, 1)->SetText("two\r\nlines");
        Grid->GetCells(2, 1)->SetText("tag CarrelonTag inside");
        Grid->GetCells(3, 1)->SetText("tab\there");
        TCarrelonCell* own = Grid->GetCells(2, 2);
        own->SetText("own");
        own->SetTextAlignment(taCenter);
        own->SetColor(clAqua);
        std::shared_ptr<TFont> f = own->GetFont();
        f->SetName("Liberation Mono");
        f->SetStyle({fsItalic, fsUnderline});
        MakeMergedCell(Grid, 1, 3, 2, 3)->SetText("merged");
        Grid->GetCells(1, 3)->SetTextAlignment(taCenter);
        TBitmap pic;
        pic.SetSize(12, 6);
        Grid->GetCells(3, 3)->SetText("pic");
        // The one picture in this grid; the document must then hold exactly one inline shape.
        Grid->GetCells(3, 3)->SetGraphic(&pic);
    }
    // Runs Script over the document at Path with python-docx ("d" is the document, "t" its
    // first table); the script's output.
    std::string Docx(const std::string& Script, const std::string& Path) {
        std::string out;
        const int rc = RunPython(
            "import sys, docx\nfrom docx.oxml.ns import qn\nd = docx.Document(sys.argv[1])\n"
            "t = d.tables[0] if d.tables else None\n" +
                Script,
            {Path}, out, {"docx"});
        EXPECT_EQ(rc, 0) << out;
        return out;
    }
    std::vector<int> Positions;
};

// Surrounding spaces and control characters are stripped, and a tag left empty falls back to "Br".
// An inner space, as in "a b", is kept.
TEST_F(WordExport, ExportTagIsTrimmedAndNeverBlank) {
    struct Case {
        const char* Set;
        const char* Expected;
    } cases[] = {
        {"  Br  ", "Br"},         {"", "Br"},     {"   ", "Br"}, {"\t\r\n", "Br"},
        {"\x01Mark\x02", "Mark"}, {"a b", "a b"},
    };
    for (const Case& c : cases) {
        Grid->SetExportTag(c.Set);
        EXPECT_EQ(Grid->GetExportTag(), c.Expected) << "set \"" << c.Set << "\"";
    }
}

TEST_F(WordExport, TextHoldsEachCellOnceWithBreaksAndTabsReplaced) {
    Shape(3, 3);
    Grid->GetCells(0, 0)->SetText("a\r\nb");
    Grid->GetCells(1, 0)->SetText("x\ny\rz");
    Grid->GetCells(2, 0)->SetText("p\tq");
    MakeMergedCell(Grid, 1, 1, 2, 2)->SetText("m");
    Grid->GetCells(0, 2)->SetText("last");
    // Cells are joined by tabs and each row ends with "\r\n". A lone "\n" or "\r" also becomes the
    // tag. The merged 2x2 block is written once, at its top-left slot (1,1); its other three slots
    // stay empty. That gives "\tm\t" for row 1 and "last\t\t" for row 2.
    EXPECT_EQ(Grid->BuildExportText(), "aCarrelonTagb\txCarrelonTagyCarrelonTagz\tp" + TabMark +
                                           "q\r\n" + "\tm\t\r\n" + "last\t\t\r\n");

    // With the headings on, their row and column are left out; a cell text holding the mark
    // itself makes the export choose another.
    Grid->SetSpreadsheetHeaders(true);
    // The headings drop row 0 and column 0, leaving a 2x2 area, so two line ends are expected. The
    // cell's text holds the default mark, so the tab must be written with a different mark.
    Grid->GetCells(1, 1)->SetText("t\tu" + TabMark);
    const AnsiString text = Grid->BuildExportText();
    EXPECT_EQ(text.find("t" + TabMark), AnsiString::npos) << text;
    // The substitute mark is only pinned down this far: it follows "t" directly and starts with
    // the same first byte as the default mark.
    EXPECT_EQ(text.substr(0, 2), "t\xEE");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

// A caret in the export tag is a caret to the document's Find, not the start of a special
// character: every line break still becomes a paragraph of its cell.
TEST_F(WordExport, CaretsInTheExportTagAreFoundAsThemselves) {
    CARRELON_NEED_READER(TReader::Docx);
    Shape(2, 2);
    Grid->GetCells(0, 0)->SetText("one\r\ntwo");
    Grid->GetCells(1, 1)->SetText("a\r\nb\r\nc");
    struct Case {
        const char* Tag;
        const char* Found;
    } cases[] = {{"a^b", "a^^b"}, {"x^px", "x^^px"}, {"^", "^^"}, {"^t^^", "^^t^^^^"}};
    int n = 0;
    for (const Case& c : cases) {
        Grid->SetExportTag(c.Tag);
        const std::string path = File("caret" + std::to_string(n++) + ".docx");
        Log.clear();
        SetOleCallLog(&Log);
        const bool ok = Grid->ExportToWordFile(path);
        SetOleCallLog(nullptr);
        ASSERT_TRUE(ok) << c.Tag;
        EXPECT_EQ(Calls(std::string("Word.Find.Execute(\"") + c.Found + "\", ").size(), 1u)
            << c.Tag;
        const std::string out = Docx(R"(
for r in range(2):
    for c in range(2):
        print('cell', r, c, '|'.join(p.text for p in t.cell(r, c).paragraphs))
)",
                                     path);
        // The cell's line breaks come back as separate paragraphs whatever the tag holds, which
        // shows the tag was found and replaced exactly.
        EXPECT_NE(out.find("cell 0 0 one|two\n"), std::string::npos) << c.Tag << "\n" << out;
        EXPECT_NE(out.find("cell 1 1 a|b|c\n"), std::string::npos) << c.Tag << "\n" << out;
    }
}

TEST_F(WordExport, DocumentHoldsTheTableWithFormatsThatPythonDocxReads) {
    CARRELON_NEED_READER(TReader::Docx);
    TableWithFormats();
    const std::string path = File("grid.docx");
    ASSERT_TRUE(Grid->ExportToWordFile(path));
    EXPECT_TRUE(Messages.empty());
    const std::string out = Docx(R"(
print('shape', len(t.rows), len(t.columns))
for r, row in enumerate(t.rows):
    for c in range(len(t.columns)):
        print('cell', r, c, '|'.join(p.text for p in t.cell(r, c).paragraphs))
print('merged', t.cell(2, 0)._tc is t.cell(2, 1)._tc)
print('mergedalign', t.cell(2, 0).paragraphs[0].alignment)
print('width', t.columns[0].width.pt if t.columns[0].width else None)
r = t.cell(0, 0).paragraphs[0].runs[0]
print('colfont', r.font.name, r.font.size.pt, r.font.bold, str(r.font.color.rgb))
print('colalign', t.cell(0, 0).paragraphs[0].alignment)
shd = t.cell(0, 0)._tc.tcPr.find(qn('w:shd'))
print('colshade', shd.get(qn('w:fill')))
r = t.cell(1, 1).paragraphs[0].runs[0]
print('ownfont', r.font.name, r.font.italic, r.font.underline)
print('ownalign', t.cell(1, 1).paragraphs[0].alignment)
print('ownshade', t.cell(1, 1)._tc.tcPr.find(qn('w:shd')).get(qn('w:fill')))
print('pictures', len(d.inline_shapes))
)",
                                 path);
    // Of the 4x4 grid, the table holds only the 3x3 area without headings.
    EXPECT_NE(out.find("shape 3 3"), std::string::npos) << out;
    EXPECT_NE(out.find("cell 0 0 two|lines\n"), std::string::npos) << out;
    EXPECT_NE(out.find("cell 0 1 tag | inside\n"), std::string::npos) << out;
    // A tab inside a cell comes back as a real tab, not as the substitute mark.
    EXPECT_NE(out.find("cell 0 2 tab\there\n"), std::string::npos) << out;
    EXPECT_NE(out.find("cell 1 1 own\n"), std::string::npos) << out;
    EXPECT_NE(out.find("cell 2 0 merged\n"), std::string::npos) << out;
    EXPECT_NE(out.find("merged True"), std::string::npos) << out;
    EXPECT_NE(out.find("mergedalign CENTER"), std::string::npos) << out;
    // The 96 set on the grid column reads back as 72.0 points: 96 × 3/4.
    EXPECT_NE(out.find("width 72.0"), std::string::npos) << out;
    // The grid's clRed comes back as RGB FF0000, clYellow as FFFF00 and clAqua as 00FFFF.
    EXPECT_NE(out.find("colfont Liberation Serif 12.0 True FF0000"), std::string::npos) << out;
    EXPECT_NE(out.find("colalign RIGHT"), std::string::npos) << out;
    EXPECT_NE(out.find("colshade FFFF00"), std::string::npos) << out;
    // The cell's own font, alignment and shading win over the column's.
    EXPECT_NE(out.find("ownfont Liberation Mono True True"), std::string::npos) << out;
    EXPECT_NE(out.find("ownalign CENTER"), std::string::npos) << out;
    EXPECT_NE(out.find("ownshade 00FFFF"), std::string::npos) << out;
    EXPECT_NE(out.find("pictures 1"), std::string::npos) << out;
}

TEST_F(WordExport, DocumentWithTheTableAndFormatsOpensInLibreOffice) {
    CARRELON_NEED_READER(TReader::Writer);
    TableWithFormats();
    const std::string path = File("grid.docx");
    ASSERT_TRUE(Grid->ExportToWordFile(path));
    EXPECT_NE(ConvertWithLibreOffice(path, "pdf", Dir.string()), "");
}

// Step is Rows/8 rounded half to even: 12 rows give 1.5, which rounds to 2; 20 rows give 2.5,
// which also rounds to 2; 4 rows give 0.5, which rounds to 0.
TEST_F(WordExport, ProgressStepsEightTimesPerColumnThenOncePerCell) {
    struct Case {
        int Rows, Cols;
        int Step;  // Round(Rows / 8), halves to even
    } cases[] = {{4, 2, 0}, {12, 2, 2}, {20, 1, 2}, {9, 3, 1}};
    for (const Case& c : cases) {
        Shape(c.Cols, c.Rows);
        std::vector<int> positions;
        int end = -1;
        // Each column first fires eight events, Step apart, and then each cell fires one. For 12x2
        // that is 16 + 24 = 40 events, ending at 2·8·2 + 24 = 56.
        Grid->OnExportProgress = [&](TCarrelon*, int Position, int EndPosition, bool&) {
            positions.push_back(Position);
            end = EndPosition;
        };
        ASSERT_TRUE(Grid->ExportToWordFile(File("p.docx")));
        const int cells = c.Rows * c.Cols;
        EXPECT_EQ(end, c.Step * 8 * c.Cols + cells) << c.Rows << "x" << c.Cols;
        ASSERT_EQ(positions.size(), static_cast<size_t>(8 * c.Cols + cells));
        // After the first column's eight events the position has reached 8·Step.
        EXPECT_EQ(positions[7], c.Step * 8);
        EXPECT_EQ(positions[8 * c.Cols - 1], c.Step * 8 * c.Cols);
        EXPECT_EQ(positions.back(), end);
    }

    // Merged slots fire nothing: the last event of a grid ending in a merge is below the end.
    Shape(2, 2);
    // The whole 2x2 grid is one merge. Rows/8 rounds to a Step of 0, so the 16 column events all
    // report 0. Only the merge's top-left slot fires a cell event, at 1, while the end is 4: 17
    // events in all.
    MakeMergedCell(Grid, 0, 0, 1, 1);
    std::vector<int> positions;
    Grid->OnExportProgress = [&](TCarrelon*, int Position, int, bool&) {
        positions.push_back(Position);
    };
    ASSERT_TRUE(Grid->ExportToWordFile(File("m.docx")));
    EXPECT_EQ(positions.size(), 17u);
    EXPECT_EQ(positions.back(), 1);
}

TEST_F(WordExport, StopDiscardsTheDocumentAndFiresNothingMore) {
    Shape(3, 3);
    const std::string path = File("stopped.docx");
    // A 3x3 grid fires 24 column events and then 9 cell events. Stopping at event 1 and at event
    // 20 lands in the column phase; stopping at event 27 lands in the cell phase.
    for (int stopAt : {1, 20, 27}) {
        int events = 0;
        Grid->OnExportProgress = [&](TCarrelon*, int, int, bool& Stop) {
            if (++events == stopAt) Stop = true;
        };
        Log.clear();
        SetOleCallLog(&Log);
        EXPECT_FALSE(Grid->ExportToWordFile(path)) << stopAt;
        SetOleCallLog(nullptr);
        // The count must equal stopAt exactly: once Stop is set, no further event fires.
        EXPECT_EQ(events, stopAt);
        EXPECT_FALSE(std::filesystem::exists(path));
        // The document is marked as saved before it is closed, and Pagination is set back to True,
        // even though the export was cancelled.
        EXPECT_TRUE(Logged("Word.Document.Saved := True"));
        EXPECT_TRUE(Logged("Word.Document.Close"));
        EXPECT_TRUE(Logged("Word.Options.Pagination := True"));
        EXPECT_TRUE(Calls("Word.Document.SaveAs").empty());
        EXPECT_TRUE(Calls("Word.Cell.Merge").empty());
    }
    // Every OLE initialisation made by the three stopped exports has been undone.
    EXPECT_EQ(OleInitializeDepth(), 0);
}

TEST_F(WordExport, VersionEightTakesColourIndexesAndLaterVersionsRgb) {
    Shape(2, 2);
    Grid->GetCols(0)->GetFont()->SetColor(clRed);
    Grid->GetCols(0)->SetColor(clNavy);
    // 0x123456 is not one of the colours in the index table below, so version 8.0 writes index 0
    // for it.
    Grid->GetCells(1, 1)->SetColor(0x123456);  // no index: 0
    Grid->GetCells(1, 1)->GetFont()->SetColor(clLime);
    // A server reporting 8.0 receives colour indexes, and later versions receive RGB values. Red
    // goes as 255 because the red byte is the low byte of the colour, and 0x123456 goes as
    // 1193046.
    for (const char* version : {"8.0", "9.0", "16.0"}) {
        SetWordServerVersion(version);
        Log.clear();
        SetOleCallLog(&Log);
        ASSERT_TRUE(Grid->ExportToWordFile(File("v.docx"))) << version;
        SetOleCallLog(nullptr);
        const bool old = AnsiString(version) == "8.0";
        EXPECT_EQ(Logged("Word.Font.ColorIndex := 6"), old) << version;
        EXPECT_EQ(Logged("Word.Shading.BackgroundPatternColorIndex := 9"), old) << version;
        EXPECT_EQ(Logged("Word.Shading.BackgroundPatternColorIndex := 0"), old) << version;
        EXPECT_EQ(Logged("Word.Font.ColorIndex := 4"), old) << version;
        EXPECT_EQ(Logged("Word.Font.Color := 255"), !old) << version;
        EXPECT_EQ(Logged("Word.Shading.BackgroundPatternColor := 1193046"), !old) << version;
    }
    struct Case {
        TColor Color;
        int Index;
    } cases[] = {{clBlack, 1}, {clMaroon, 13}, {clRed, 6},    {clGreen, 11},  {clOlive, 14},
                 {clLime, 4},  {clYellow, 7},  {clNavy, 9},   {clPurple, 12}, {clTeal, 10},
                 {clGray, 15}, {clSilver, 16}, {clBlue, 2},   {clFuchsia, 5}, {clAqua, 3},
                 {clWhite, 8}, {0x010101, 0},  {clWindow, 8}, {clBtnFace, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(TCarrelon::ColorToWordColorIndex(c.Color), c.Index) << std::hex << c.Color;
}

TEST_F(WordExport, FailureKeepsTheFileAndPutsTheOptionsBack) {
    Shape(2, 2);
    Grid->GetCells(1, 1)->SetColor(clRed);
    const std::string path = File("kept.docx");
    { std::ofstream(path) << "old"; }
    for (const char* member :
         {"Word.Table.Cell", "Word.Column.Select", "Word.Document.SaveAs", "Word.Find.Execute"}) {
        InjectOleMemberFailure(member, "broken");
        Log.clear();
        SetOleCallLog(&Log);
        EXPECT_FALSE(Grid->ExportToWordFile(path)) << member;
        SetOleCallLog(nullptr);
        ClearOleInjections();
        EXPECT_EQ(ReadBytes(path), "old") << member;
        EXPECT_TRUE(Logged("Word.Options.CheckSpellingAsYouType := True")) << member;
        EXPECT_TRUE(Logged("Word.Options.Pagination := True")) << member;
        EXPECT_TRUE(Logged("Word.Document.Close")) << member;
    }
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(OleInitializeDepth(), 0);
    // A complete export replaces the file.
    EXPECT_TRUE(Grid->ExportToWordFile(path));
    EXPECT_NE(ReadBytes(path), "old");
}

TEST_F(WordExport, WordThatCannotStartShowsWhy) {
    // The start failure produces exactly one message: the fixed heading, a blank line, then the
    // server's own error text.
    InjectOleStartFailure("Word.Document", "Server execution failed");
    EXPECT_FALSE(Grid->ExportToWord());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "Could not start Microsoft Word\r\n\r\nServer execution failed");
    EXPECT_EQ(OleInitializeDepth(), 0);
    ClearOleInjections();
    // With the server unregistered rather than failing, only the message heading is fixed; the
    // rest is not checked.
    UnregisterOleServer("Word.Document");
    EXPECT_FALSE(Grid->ExportToWordFile(File("none.docx")));
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[1].rfind("Could not start Microsoft Word\r\n\r\n", 0), 0u);
}

TEST_F(WordExport, DocumentLeftOpenReachesTheUserAsAFileThatOpens) {
    CARRELON_NEED_READER(TReader::Docx);
    Shape(2, 3);
    Grid->GetCells(1, 2)->SetText("shown");
    // ExportToWord leaves the document with the user. Shown receives one path, and the file at
    // that path must hold the table: three rows, with "shown" in row 2, column 1.
    ASSERT_TRUE(Grid->ExportToWord());
    ASSERT_EQ(Shown.size(), 1u);
    const std::string out = Docx("print(len(t.rows), t.cell(2, 1).text)", Shown[0]);
    EXPECT_EQ(out, "3 shown\n");
}

// A 16x16 blue image encoded as ICO by Qt, used to give the grid an icon graphic.
std::vector<Byte> IconBytes() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "ICO").write(image);
    return std::vector<Byte>(bytes.begin(), bytes.end());
}

TEST_F(WordExport, PicturesArePlacedByLayoutAndTheirFilesRemoved) {
    Shape(5, 1);
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    struct Case {
        TAlignment TextAlign, GraphicAlign;
        TTextLayout TextLayout, GraphicLayout;
        const char* Text;
        // Picture placement follows the text and graphic layouts. A picture set beside the text
        // goes to Range.End. A picture above the text needs a paragraph inserted before the text,
        // and one below needs a paragraph inserted after. With no text, no extra step is needed.
        const char* Steps;  // the extra members the placement calls
    } cases[] = {
        {taLeftJustify, taRightJustify, tlTop, tlTop, "after", "Word.Range.End"},
        {taLeftJustify, taCenter, tlBottom, tlTop, "below", "Word.Range.InsertParagraphBefore"},
        {taLeftJustify, taCenter, tlTop, tlBottom, "above", "Word.Range.InsertParagraphAfter"},
        {taLeftJustify, taRightJustify, tlTop, tlTop, "", ""},
    };
    for (int i = 0; i < 4; ++i) {
        TCarrelonCell* cell = Grid->GetCells(i, 0);
        cell->SetText(cases[i].Text);
        cell->SetTextAlignment(cases[i].TextAlign);
        cell->SetGraphicAlignment(cases[i].GraphicAlign);
        cell->SetTextLayout(cases[i].TextLayout);
        cell->SetGraphicLayout(cases[i].GraphicLayout);
        cell->SetGraphic(&bitmap);
    }
    TIcon icon;
    icon.LoadFromData(IconBytes());
    // Only four pictures are expected to be added: the icon is skipped.
    Grid->GetCells(4, 0)->SetGraphic(&icon);

    SetOleCallLog(&Log);
    ASSERT_TRUE(Grid->ExportToWordFile(File("pictures.docx")));
    SetOleCallLog(nullptr);
    const auto adds = Calls("Word.InlineShapes.AddPicture");
    EXPECT_EQ(adds.size(), 4u);  // the icon is not exported
    for (const char* step : {"Word.Range.InsertParagraphBefore", "Word.Range.InsertParagraphAfter",
                             "Word.Paragraph.Alignment := 1"})
        EXPECT_TRUE(Logged(step)) << step;
    for (const auto& add : adds) {
        // The first quoted argument of each AddPicture call is the path of the file the picture
        // was written to. That file must be gone once the export has finished.
        const auto open = add.find('"'), close = add.find('"', open + 1);
        ASSERT_NE(close, AnsiString::npos) << add;
        EXPECT_FALSE(std::filesystem::exists(add.substr(open + 1, close - open - 1))) << add;
    }
    if (ReaderForPart(TReader::Docx)) {
        EXPECT_EQ(Docx("print(len(d.inline_shapes))", File("pictures.docx")), "4\n");
    }

    // A picture the document refuses fails the export, and its file still goes.
    InjectOleMemberFailure("Word.InlineShapes.AddPicture", "bad picture");
    Log.clear();
    SetOleCallLog(&Log);
    EXPECT_FALSE(Grid->ExportToWordFile(File("refused.docx")));
    SetOleCallLog(nullptr);
    const auto refused = Calls("Word.InlineShapes.AddPicture");
    ASSERT_EQ(refused.size(), 1u);
    const auto open = refused[0].find('"'), close = refused[0].find('"', open + 1);
    EXPECT_FALSE(std::filesystem::exists(refused[0].substr(open + 1, close - open - 1)));
}

TEST_F(WordExport, EmptyAreaGivesAnEmptyDocument) {
    Shape(2, 1);
    Grid->SetSpreadsheetHeaders(true);
    Grid->SetFixedRows(1);
    // One row with one fixed row and the headings on leaves no data rows. The export still
    // succeeds, but no table is created.
    ASSERT_EQ(Grid->GetRowCount() - 1, 0);
    SetOleCallLog(&Log);
    EXPECT_TRUE(Grid->ExportToWordFile(File("empty.docx")));
    SetOleCallLog(nullptr);
    EXPECT_TRUE(Calls("Word.Range.ConvertToTable").empty());
}

}  // namespace
}  // namespace carrelon::test
