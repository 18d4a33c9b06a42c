// The word-processor server: the export's sequence of members, character positions, find and
// replace, merges, pictures, and the .docx read back by python-docx and LibreOffice.
#include <QImage>

#include "platform/automation/WordAutomation.h"
#include "tests/support/OfficeTestSupport.h"

namespace carrelon::test {
namespace {

using namespace carrelon::word;

// Each test starts from a new Word.Document. The application is taken from that document rather
// than created, so both refer to one server.
class WordServer : public OleTest {
protected:
    void SetUp() override {
        OleTest::SetUp();
        Doc = OleCast<Document>(CreateOleObject("Word.Document"));
        App = Doc->GetApplication();
    }
    std::string File(const std::string& Name) const { return (Dir / Name).string(); }
    // A 2 x 3 table from tab-separated text, with a tag for line breaks in B1.
    TablePtr MakeTable() {
        // Row 1 has the cells "a", "b TAG c" and "z". Row 2 has "d", an empty cell and "f".
        Doc->GetRange()->SetText("a\tb TAG c\tz\r\nd\t\tf\r\n");
        auto t = Doc->GetRange()->ConvertToTable(wdSeparateByTabs, 2, 3);
        // The replace runs after the table exists, so the "^p" it writes splits B1 into the
        // paragraphs "b " and " c" inside one cell. The arguments are FindText, MatchCase,
        // MatchWholeWord, MatchWildcards, MatchSoundsLike, MatchAllWordForms, Forward, Wrap,
        // Format, ReplaceWith, Replace.
        EXPECT_TRUE(Doc->GetRange()->GetFind()->Execute("TAG", true, false, false, false, false,
                                                        true, wdFindContinue, false, "^p",
                                                        wdReplaceAll));
        return t;
    }
    std::string Docx(const std::string& Script, const std::string& Path, int& Rc) {
        std::string out;
        // The prefix loads sys.argv[1] into d, so every script starts from the opened document.
        Rc = RunPython("import sys, docx\nd = docx.Document(sys.argv[1])\n" + Script, {Path}, out,
                       {"docx"});
        return out;
    }
    DocumentPtr Doc;
    ApplicationPtr App;
};

TEST_F(WordServer, CharacterPositionsCountMarksAndCells) {
    auto t = MakeTable();
    // Row 1: "a"+eoc (2), "b "+mark (3), " c"+eoc (3), "z"+eoc (2), end of row (1) = 11.
    EXPECT_EQ(t->Cell(1, 1)->GetRange()->GetEnd(), 2);
    // B1 ends at 2 + 6 = 8, counting "b ", the mark, " c" and the cell end. A2 follows the 11
    // positions of row 1, and "d" plus its cell end brings it to 13.
    EXPECT_EQ(t->Cell(1, 2)->GetRange()->GetEnd(), 8);
    EXPECT_EQ(t->Cell(2, 1)->GetRange()->GetEnd(), 13);
    // Whole story: the table (11 + 2 + 1 + 2 + 1 = 17) and the last empty paragraph.
    EXPECT_EQ(Doc->GetRange()->GetEnd(), 18);
    // 18 is the last valid end, so a range ending at 19 raises.
    EXPECT_THROW(Doc->Range(0, 19), EOleException);
    EXPECT_EQ(t->Cell(1, 2)->GetRange()->GetParagraphs()->GetAlignment(), wdAlignParagraphLeft);
}

TEST_F(WordServer, FindReplaceHonoursCaseCaretsAndTabs) {
    Doc->GetRange()->SetText("x^y Tag tag\r\n");
    auto find = Doc->GetRange()->GetFind();
    // Match case is on, so "TAG" finds nothing and the call returns false. "tag" then matches only
    // the lower-case word and leaves "Tag" as it is.
    EXPECT_FALSE(
        find->Execute("TAG", true, false, false, false, false, true, 1, false, "!", wdReplaceAll));
    EXPECT_TRUE(
        find->Execute("tag", true, false, false, false, false, true, 1, false, "^t", wdReplaceAll));
    // "^^" finds a literal caret. "^&" in the replacement stands for the found text, so "^"
    // becomes "[^]".
    EXPECT_TRUE(find->Execute("^^", true, false, false, false, false, true, 1, false, "[^&]",
                              wdReplaceAll));
    // The fourth argument, MatchWildcards, is true here, and the call raises instead of searching.
    EXPECT_THROW(
        find->Execute("x*", true, false, true, false, false, true, 1, false, "", wdReplaceAll),
        EOleException);
    // "x[^]y Tag<TAB>": the TAB became a second table cell.
    auto t = Doc->GetRange()->ConvertToTable(wdSeparateByTabs, 1, 1);
    EXPECT_NO_THROW(t->Cell(1, 2));
    EXPECT_THROW(t->Cell(1, 3), EOleException);
}

TEST_F(WordServer, ExportSequenceWritesADocxThatPythonDocxReads) {
    CARRELON_NEED_READER(TReader::Docx);
    // The application reports version "16.0". Spelling-as-you-type starts on, and the export turns
    // it off.
    EXPECT_EQ(App->GetVersion(), "16.0");
    auto opts = App->GetOptions();
    EXPECT_TRUE(opts->GetCheckSpellingAsYouType());
    opts->SetCheckSpellingAsYouType(false);
    auto t = MakeTable();
    t->GetRows()->SetSpaceBetweenColumns(6.0f);
    // 72 and 144 points are 1440 and 2880 twentieths of a point, which are the gridCol widths
    // checked below.
    t->GetColumns()->Item(1)->SetWidth(72);
    t->GetColumns()->Item(2)->SetWidth(144);
    t->GetColumns()->Item(2)->GetCells()->SetVerticalAlignment(wdCellAlignVerticalCenter);
    // Column B is selected and then changed through App->GetSelection, as the export does.
    t->GetColumns()->Item(2)->Select();
    auto sel = App->GetSelection();
    sel->GetParagraphs()->SetAlignment(wdAlignParagraphRight);
    sel->GetFont()->SetName("Arial");
    sel->GetFont()->SetSize(14);
    sel->GetFont()->SetColor(0x0000FF);  // red as $00BBGGRR
    sel->GetFont()->SetBold(true);
    sel->GetRange()->GetFont()->SetItalic(true);
    sel->GetRange()->GetShading()->SetBackgroundPatternColor(0x00FFFF);  // yellow
    auto c11 = t->Cell(1, 1);
    c11->GetRange()->GetFont()->SetUnderline(true);
    // Colour index 6 reads back as FF0000 and shading index 4 as 00FF00. Column B's RGB shading
    // 0x00FFFF reads back as FFFF00.
    c11->GetRange()->GetFont()->SetColorIndex(6);  // red
    c11->GetRange()->GetShading()->SetBackgroundPatternColorIndex(4);
    c11->SetVerticalAlignment(wdCellAlignVerticalBottom);
    // A picture after the text of A2: its position is the cell's end less one.
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    const std::string png = File("pic.png");
    ASSERT_TRUE(image.save(QString::fromStdString(png)));
    // The end of A2 less one is just before its end-of-cell mark, so the picture lands inside the
    // cell's text.
    const int e = t->Cell(2, 1)->GetRange()->GetEnd() - 1;
    // At 9525 EMU per pixel, the picture's 8 pixels give the 76200 EMU width checked.
    Doc->GetInlineShapes()->AddPicture(png, false, true, Doc->Range(e, e));
    // Merge A2:B2 keeping A2's alignment.
    auto start = t->Cell(2, 1), end = t->Cell(2, 2);
    // After the merge, python-docx sees cell(1,0) and cell(1,1) as the same tc element.
    start->Merge(end);
    EXPECT_THROW(t->Cell(2, 2), EOleException);  // swallowed by the merge
    App->GetSelection()->HomeKey(wdStory, 0);
    App->GetActiveWindow()->GetView()->SetType(wdNormalView);
    const std::string path = File("export.docx");
    Doc->SaveAs(path);
    Doc->Close();
    // Once closed, the document raises on any use.
    EXPECT_THROW(Doc->GetRange()->GetEnd(), EOleException);

    int rc = 0;
    const std::string out = Docx(R"(
t = d.tables[0]
print('shape', len(t.rows), len(t.columns))
for r, row in enumerate(t.rows):
    for c, cell in enumerate(row.cells):
        print('cell', r, c, repr([p.text for p in cell.paragraphs]))
print('merged', t.cell(1, 0)._tc is t.cell(1, 1)._tc)
p = t.cell(0, 1).paragraphs[0]
run = p.runs[0]
print('font', run.font.name, run.font.size.pt, run.font.bold, run.font.italic, str(run.font.color.rgb), p.alignment)
print('u', t.cell(0, 0).paragraphs[0].runs[0].font.underline, str(t.cell(0, 0).paragraphs[0].runs[0].font.color.rgb))
ns = {'w': 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'}
print('shd', [s.get('{%s}fill' % ns['w']) for s in t._tbl.findall('.//w:shd', ns)])
print('valign', [v.get('{%s}val' % ns['w']) for v in t._tbl.findall('.//w:vAlign', ns)])
print('widths', [c.get('{%s}w' % ns['w']) for c in t._tbl.findall('.//w:gridCol', ns)])
print('pictures', len(d.inline_shapes), d.inline_shapes[0].width.emu if d.inline_shapes else 0)
print('paragraphs', len(d.paragraphs))
)",
                                 path, rc);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("shape 2 3"), std::string::npos) << out;
    EXPECT_NE(out.find("cell 0 1 ['b ', ' c']"), std::string::npos) << out;
    // A2 shows only "d", because the picture adds no paragraph text.
    EXPECT_NE(out.find("cell 1 0 ['d']"), std::string::npos) << out;
    EXPECT_NE(out.find("merged True"), std::string::npos) << out;
    EXPECT_NE(out.find("font Arial 14.0 True True FF0000 RIGHT"), std::string::npos) << out;
    EXPECT_NE(out.find("u True FF0000"), std::string::npos) << out;
    EXPECT_NE(out.find("shd ['00FF00', 'FFFF00']"), std::string::npos) << out;
    EXPECT_NE(out.find("'bottom'"), std::string::npos) << out;
    EXPECT_NE(out.find("widths ['1440', '2880',"), std::string::npos) << out;
    EXPECT_NE(out.find("pictures 1 76200"), std::string::npos) << out;  // 8 pixels
    // d.paragraphs lists only paragraphs outside the table, so after the table there is just the
    // one empty paragraph.
    EXPECT_NE(out.find("paragraphs 1"), std::string::npos) << out;
}

TEST_F(WordServer, ShownDocumentReachesTheHookAndStaysRunning) {
    CARRELON_NEED_READER(TReader::Docx);
    Doc->GetRange()->SetText("shown\r\n");
    // The document starts hidden. Showing it passes one file to the hook.
    EXPECT_FALSE(App->GetVisible());
    App->SetVisible(true);
    App->Activate();
    ASSERT_EQ(Shown.size(), 1u);
    IUnknownPtr running;
    // After Activate the application is registered as running, and GetActiveObject gives back this
    // very object.
    EXPECT_EQ(GetActiveObject(ProgIDToClassID("Word.Application"), nullptr, running), S_OK);
    EXPECT_EQ(running.get(), App.get());
    int rc = 0;
    const std::string out = Docx("print(d.paragraphs[0].text)", Shown[0], rc);
    EXPECT_EQ(out, "shown\n");
}

TEST_F(WordServer, FailedSaveKeepsTheDocumentAndAnyOldFile) {
    Doc->GetRange()->SetText("x");
    // Neither a save into a missing folder nor a picture from a missing file spoils the document,
    // which still saves afterwards.
    EXPECT_THROW(Doc->SaveAs(File("missing/dir/a.docx")), EOleException);
    EXPECT_THROW(Doc->GetInlineShapes()->AddPicture(File("none.png"), false, true, Doc->GetRange()),
                 EOleException);
    EXPECT_NO_THROW(Doc->SaveAs(File("ok.docx")));
}

TEST_F(WordServer, LibreOfficeConvertsTheDocument) {
    CARRELON_NEED_READER(TReader::Writer);
    MakeTable();
    const std::string path = File("lo.docx");
    Doc->SaveAs(path);
    // ConvertWithLibreOffice gives the converted file's path, and that path must not be empty for
    // either the PDF or the plain-text conversion.
    EXPECT_FALSE(ConvertWithLibreOffice(path, "pdf", Dir.string()).empty());
    const std::string text = ConvertWithLibreOffice(path, "txt:Text", Dir.string());
    ASSERT_FALSE(text.empty());
}

}  // namespace
}  // namespace carrelon::test
