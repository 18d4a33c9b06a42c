// The in-place editor on a shown form, driven by real key events: opening and its refusals,
// closing with the application's say, the commit into cells and formulas, the keys it hands
// back to the grid, row growth, the scroll bar, the menu and the editor properties.
#include <QAbstractScrollArea>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <string>
#include <vector>

#include "grid/editing/CarrelonInplaceEditor.h"
#include "grid/editing/EditControlState.h"
#include "grid/editing/EditorState.h"
#include "grid/input/InputState.h"
#include "platform/controls/Menus.h"
#include "platform/controls/WinUser.h"
#include "platform/devices/Clipboard.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"
#include "tests/support/CarrelonTestAccess.h"
#include "tests/support/ControlsTestSupport.h"
#include "tests/support/GridFixture.h"
#include "tests/support/ShownGridFixture.h"

namespace carrelon::test {
namespace {

using Access = TCarrelonTestAccess;

// Fixture for every test: a fresh form holding one 380 by 280 grid that has the focus. The helpers
// reach the editor through the test access internals, so the tests can check it directly, not only
// through the grid's events.
class EditorTest : public ::testing::Test {
public:
    // Focus is given before anything else because an unfocused grid refuses to open the editor, as
    // the "not active" case of RefusedOpeningsFireNothing shows. Pending events are processed so
    // the focus change has settled before a test starts.
    void SetUp() override {
        Grid = Form.Add<TTestGrid>(0, 0, 380, 280);
        Grid->SetFocus();
        ProcessPendingEvents();
    }

    // Reads the pointer from the editor state on each call, so it returns whatever editor the grid
    // holds at that moment. MenuItemsAndPasteFollowingAllowPaste and
    // OfferedControlsThatCannotEditUseTheBuiltInEditor call it before any opening, so the editor
    // object exists while closed.
    TCarrelonInplaceEditor* Editor() const {
        return Access::Internals(Grid).EditorState().FInplaceEditor;
    }
    TCarrelonCell* Cell(int C, int R) const { return Grid->GetCells(C, R); }
    // Opens the editor on (C, R) with F2.
    void EditAt(int C, int R) {
        // FocusCell can return false when the cell is already current, so the assertion also
        // accepts that case. This matters for (1,1), which is current right after SetUp.
        ASSERT_TRUE(Grid->FocusCell(C, R) || (Grid->GetCol() == C && Grid->GetRow() == R));
        // F2 opens the editor. Pending events are processed before editor mode is checked, so the
        // opening has fully taken place.
        PressKey(Grid, VK_F2);
        ProcessPendingEvents();
        ASSERT_TRUE(Grid->GetEditorMode());
    }
    // Pending events are processed after typing so that any row growth or scroll caused by the
    // text is finished before the caller checks it.
    void Type(const AnsiString& Text) {
        TypeText(Editor(), Text);
        ProcessPendingEvents();
    }
    // Rebuilds the grid's option set through With, with O switched on or off.
    void SetOption(TCarrelonOption O, bool On) {
        Grid->SetOptions(With(Grid->GetOptions(), O, On));
    }
    // Same as SetOption, but for the editor option set.
    void SetEditorOption(TCarrelonEditorOption O, bool On) {
        Grid->SetEditorOptions(With(Grid->GetEditorOptions(), O, On));
    }

    TTestForm Form;
    TTestGrid* Grid = nullptr;
};

// ---- opening ------------------------------------------------------------------------------

TEST_F(EditorTest, RefusedOpeningsFireNothing) {
    // Each case has a name for the trace and a lambda that arranges one condition under which
    // opening must be refused.
    struct Case {
        const char* Name;
        std::function<void(EditorTest&)> Arrange;
    } Cases[] = {
        {"editing off", [](EditorTest& T) { T.SetOption(cloEditing, false); }},
        {"row select", [](EditorTest& T) { T.SetOption(cloRowSelect, true); }},
        {"read-only", [](EditorTest& T) { T.Cell(1, 1)->SetReadOnly(true); }},
        {"check box", [](EditorTest& T) { T.Cell(1, 1)->SetCheckBox(true); }},
        {"button", [](EditorTest& T) { T.Cell(1, 1)->SetButton(true); }},
        {"selecting", [](EditorTest& T) { T.Grid->FGridState = gsSelecting; }},
        {"not active", [](EditorTest& T) { T.Form.Add<TRichEdit>(0, 285, 100, 10)->SetFocus(); }},
        {"design time", [](EditorTest& T) { T.Grid->SetDesigning(true); }},
        {"no current cell",
         [](EditorTest& T) {
             // When the fixed rows take every row, no cell can be current. The assertion checks
             // that the row really is -1 before opening is tried.
             T.Grid->SetFixedRows(T.Grid->GetRowCount());
             ASSERT_EQ(T.Grid->GetRow(), -1);
         }},
    };
    // Every case starts from a new grid, so one case's arrangement (read-only cell, designing,
    // fixed rows) cannot leak into the next. The old grid is deleted before the new one is added.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        delete Grid;
        Grid = Form.Add<TTestGrid>(0, 0, 380, 280);
        Grid->SetFocus();
        // Counts both OnGetEditText and OnSetEditText calls: a refused opening must neither ask
        // for the text nor store any.
        int Events = 0;
        Grid->OnGetEditText = [&](TObject*, int, int, AnsiString&) { ++Events; };
        Grid->OnSetEditText = [&](TObject*, int, int, const AnsiString&) { ++Events; };
        C.Arrange(*this);
        // The mode setter is called directly instead of pressing F2, so the refusal is checked in
        // the setter itself.
        Grid->SetEditorMode(true);
        EXPECT_FALSE(Grid->GetEditorMode());
        EXPECT_EQ(Events, 0);
        // The "selecting" case writes the grid state directly. Resetting it keeps the last grid,
        // which the fixture keeps, from being left mid-selection.
        Grid->FGridState = gsNormal;
    }
}

// The opening text depends on the kind of cell. A formula cell opens as "=" plus its formula in
// upper case, so "b3*2" opens as "=B3*2". A text cell opens with its text. Escape closes each one
// without a commit, so the cells stay as arranged for the next column.
TEST_F(EditorTest, OpeningTextOfFormulaErrorAndTextCells) {
    Grid->SetSpreadsheetEnabled(true);
    Cell(1, 2)->SetText("5");
    Cell(1, 1)->SetFormula("b3*2");
    // An error flag without a formula (as a load can leave it) opens empty.
    Cell(2, 1)->SetText("#VALUE!");
    Access::WriteFError(Cell(2, 1), true);
    Cell(3, 1)->SetText("plain");
    // Each pair gives a column in row 1 and the text the editor must hold when it opens there.
    const std::pair<int, const char*> Cases[] = {{1, "=B3*2"}, {2, ""}, {3, "plain"}};
    for (auto [Col, Expected] : Cases) {
        EditAt(Col, 1);
        EXPECT_EQ(Editor()->GetText(), Expected) << "column " << Col;
        PressKey(Editor(), VK_ESCAPE);
    }
}

// The text given by OnGetEditText ("given") differs from the cell's "old". So a close with nothing
// typed still counts as one change, and the given text is stored in the cell.
TEST_F(EditorTest, GetEditTextHandlerTextCountsAsAChange) {
    Cell(1, 1)->SetText("old");
    Grid->OnGetEditText = [](TObject*, int, int, AnsiString& Value) { Value = "given"; };
    int Changed = 0;
    Grid->OnCellChanged = [&](TCarrelon*, int, int, const AnsiString&, AnsiString&, bool&) {
        ++Changed;
    };
    EditAt(1, 1);
    EXPECT_EQ(Editor()->GetText(), "given");
    Grid->SetEditorMode(false);
    EXPECT_EQ(Changed, 1);
    EXPECT_EQ(Cell(1, 1)->GetText(), "given");
}

// With eoShowOnChar, typing on the grid opens the editor, and the second option decides where the
// typed "x" lands in "abc". Show on char alone inserts it before the text, giving "xabc". Clear on
// char replaces the text. Cursor at end appends it, giving "abcx". Select all overwrites the
// selected text.
TEST_F(EditorTest, TypedCharacterUnderEachCaretOption) {
    struct Case {
        TCarrelonEditorOption Option;
        const char* Expected;
    } Cases[] = {
        {eoShowOnChar, "xabc"}, {eoClearOnChar, "x"}, {eoCursorAtEnd, "abcx"}, {eoSelectAll, "x"}};
    for (const Case& C : Cases) {
        // The set is replaced on each pass instead of added to, so exactly one caret option is
        // active next to eoShowOnChar.
        Grid->SetEditorOptions(TCarrelonEditorOptions{eoShowOnChar, C.Option});
        Cell(1, 1)->SetText("abc");
        TypeText(Grid, "x");
        ProcessPendingEvents();
        ASSERT_TRUE(Grid->GetEditorMode());
        EXPECT_EQ(Editor()->GetText(), C.Expected) << "option " << C.Option;
        PressKey(Editor(), VK_ESCAPE);
        // Escape must leave the cell unchanged whichever option put the character in.
        EXPECT_EQ(Cell(1, 1)->GetText(), "abc");
    }
}

// A read-only cell refuses the opening that the typed character asks for. The later F2 opening
// must show "keep", which shows that the refused clear-on-char is not kept pending and applied at
// the next opening.
TEST_F(EditorTest, RefusedClearingOpeningLeavesNothingPending) {
    SetEditorOption(eoClearOnChar, true);
    Cell(1, 1)->SetText("keep");
    Cell(1, 1)->SetReadOnly(true);
    TypeText(Grid, "x");
    ProcessPendingEvents();
    EXPECT_FALSE(Grid->GetEditorMode());
    Cell(1, 1)->SetReadOnly(false);
    EditAt(1, 1);
    EXPECT_EQ(Editor()->GetText(), "keep");
}

// Rows 150 to 170 are merged and made current. The view is then put back at row 1, so the cell
// lies far below it when the editor opens.
TEST_F(EditorTest, TallMergedCellBelowTheViewScrollsOnce) {
    Grid->SetRowCount(200);
    MakeMergedCell(Grid, 1, 150, 1, 170);
    ASSERT_TRUE(Grid->FocusCell(1, 150));
    Grid->SetTopRow(1);
    int TopLeftChanges = 0;
    // Counts scrolls: opening must move the view exactly once, not row by row.
    Grid->OnTopLeftChanged = [&](TObject*) { ++TopLeftChanges; };
    Grid->SetEditorMode(true);
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(TopLeftChanges, 1);
    // Twenty-one rows of 18 pixels do not fit: the cell's top row reaches the top, and the
    // editor is cut at the client's bottom.
    EXPECT_EQ(Grid->GetTopRow(), 150);
    // The editor's bottom edge is clipped to the grid's client height.
    EXPECT_EQ(Editor()->GetTop() + Editor()->GetHeight(), Grid->GetClientHeight());
}

// Row 60 lies below the view. After opening, the editor's bottom must fit in the client area, but
// one more row of that height must not fit. In other words, the view scrolled only as far as
// needed.
TEST_F(EditorTest, CellBelowTheViewComesUpJustEnough) {
    Grid->SetRowCount(100);
    ASSERT_TRUE(Grid->FocusCell(1, 60));
    Grid->SetTopRow(1);
    Grid->SetEditorMode(true);
    const int Bottom = Editor()->GetTop() + Editor()->GetHeight();
    EXPECT_LE(Bottom, Grid->GetClientHeight());
    EXPECT_GT(Bottom + Grid->GetRowHeights(60), Grid->GetClientHeight())
        << "scrolled one row too far";
}

// Column 10 lies right of the client area when the editor opens. The editor gets the cell's x but
// no width. The first typed character scrolls the column into view, and the editor then takes the
// cell's full rectangle.
TEST_F(EditorTest, CellRightOfTheViewOpensWithNoWidthAndComesIntoViewOnTyping) {
    Grid->SetColCount(20);
    ASSERT_TRUE(Grid->FocusCell(10, 1));
    Grid->SetLeftCol(1);
    ASSERT_GT(Access::Internals(Grid).GetX(10), Grid->GetClientWidth());
    Grid->SetEditorMode(true);
    ASSERT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Access::Internals(Grid).EditorRect().Width(), 0)
        << "a cell past the client's right edge leaves no room";
    EXPECT_EQ(Editor()->GetWidth(), 0);
    EXPECT_EQ(Editor()->GetLeft(), Access::Internals(Grid).GetX(10));
    Type("z");
    // For example, if six columns are visible, the left column becomes 4.
    EXPECT_EQ(Grid->GetLeftCol(), 10 - Grid->GetVisibleColCount())
        << "the typed character brings the column into view";
    const TRect R = Grid->CellRect(10, 1);
    EXPECT_EQ(Editor()->GetLeft(), R.Left);
    EXPECT_EQ(Editor()->GetWidth(), R.Width());
    EXPECT_EQ(Editor()->GetText(), "z");
}

// Types a line and then Lines more lines (Enter, a character) into the open editor.
void TypeLines(EditorTest& T, int Lines) {
    T.Type("a");
    for (int i = 0; i < Lines; ++i) {
        PressKey(T.Editor(), VK_RETURN);
        T.Type("b");
    }
}

// Edits the last fully visible row, so every added line pushes the row's bottom past the client
// area.
TEST_F(EditorTest, RowGrowingPastTheClientsBottomLiftsTheViewJustEnough) {
    Grid->SetRowCount(40);
    const int Last = Grid->GetTopRow() + Grid->GetVisibleRowCount() - 1;
    EditAt(1, Last);
    std::vector<int> EditorTops;
    // Records the editor's top at each scroll. Only the number of entries is checked: at most one
    // scroll for each of the three line breaks.
    Grid->OnTopLeftChanged = [&](TObject*) { EditorTops.push_back(Editor()->GetTop()); };
    TypeLines(*this, 3);
    const int Height = Grid->GetRowHeights(Last);
    ASSERT_GT(Height, 3 * 13) << "four lines grew the row";
    EXPECT_GT(Grid->GetTopRow(), 1);
    EXPECT_LE(static_cast<int>(EditorTops.size()), 3) << "at most one scroll per growth";
    const int Y = Access::Internals(Grid).GetY(Last);
    EXPECT_EQ(Editor()->GetTop(), Y) << "the editor stays on its cell";
    // The editor is one pixel shorter than its row, as it is in RowGrowsAndShrinksWhileTyping.
    EXPECT_EQ(Editor()->GetHeight(), Height - 1);
    const int Bottom = Y + Height - 1;
    EXPECT_LE(Bottom, Grid->GetClientHeight());
    // Adding the height of the row just above the new top must overflow the client area. That
    // shows the view was lifted no further than needed.
    EXPECT_GT(Bottom + Grid->GetRowHeights(Grid->GetTopRow() - 1), Grid->GetClientHeight())
        << "scrolled one row too far";
}

TEST_F(EditorTest, RowGrowingPastTheBottomWithItsTopAboveTheViewIsCutThere) {
    // A merged cell whose first row has scrolled above the view: the top row is past the
    // cell's own, so no scroll can lift it; the editor is cut at the client's bottom.
    Grid->SetRowCount(40);
    // The grid is made shorter so that ten lines outgrow the client area.
    Grid->SetHeight(120);
    ProcessPendingEvents();
    MakeMergedCell(Grid, 1, 3, 1, 5);
    EditAt(1, 3);
    // The top row is set only after opening, so the merged cell's first row (3) is above the view
    // while the editor stays shown.
    Grid->SetTopRow(4);
    ASSERT_TRUE(IsWindowVisible(Editor()->GetHandle()));
    int TopLeftChanges = 0;
    Grid->OnTopLeftChanged = [&](TObject*) { ++TopLeftChanges; };
    TypeLines(*this, 9);
    EXPECT_EQ(Grid->GetTopRow(), 4);
    EXPECT_EQ(TopLeftChanges, 0);
    EXPECT_EQ(Editor()->GetTop() + Editor()->GetHeight(), Grid->GetClientHeight());
    EXPECT_TRUE(Grid->GetEditorMode());
}

// Edits a row three past the last visible one. The view is then set to start at the last visible
// row, and the three rows in between are given no height, so the cell is drawn at the top while
// the top row still points above it.
TEST_F(EditorTest, RowGrowingTallerThanTheViewStopsWithTheCellAtTheTop) {
    Grid->SetRowCount(40);
    Grid->SetHeight(120);
    ProcessPendingEvents();
    // Rows of no height between the view's top and the cell lift nothing.
    const int Last = Grid->GetTopRow() + Grid->GetVisibleRowCount() - 1;
    EditAt(1, Last + 3);
    Grid->SetTopRow(Last);
    for (int r = Last; r < Last + 3; ++r)
        Grid->SetRowHeights(r, 0);
    ASSERT_TRUE(IsWindowVisible(Editor()->GetHandle()));
    // The growth moves the top row onto the cell's own row and stops there. The editor starts at
    // the cell's y and is cut at the client's bottom.
    TypeLines(*this, 9);
    EXPECT_EQ(Grid->GetTopRow(), Last + 3);
    EXPECT_EQ(Editor()->GetTop(), Access::Internals(Grid).GetY(Last + 3));
    EXPECT_EQ(Editor()->GetTop() + Editor()->GetHeight(), Grid->GetClientHeight());
}

// Scrolling is done with WM_VSCROLL messages, so the grid's own scroll handling runs instead of
// the top-row setter. Two lines down put row 1 at 3, and the editor follows its cell at (2,5).
TEST_F(EditorTest, EditorFollowsItsCellAsTheGridScrollsAndHidesWhileItIsOut) {
    Grid->SetRowCount(40);
    Grid->SetColCount(20);
    EditAt(2, 5);
    Type("k");
    std::vector<int> TopsSeen;
    Grid->OnTopLeftChanged = [&](TObject*) { TopsSeen.push_back(Editor()->GetTop()); };
    const HWND Handle = Grid->GetHandle();
    SendMessageA(Handle, WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessageA(Handle, WM_VSCROLL, SB_LINEDOWN, 0);
    ASSERT_EQ(Grid->GetTopRow(), 3);
    TRect R = Grid->CellRect(2, 5);
    EXPECT_EQ(Editor()->GetTop(), R.Top);
    EXPECT_EQ(Editor()->GetLeft(), R.Left);
    ASSERT_FALSE(TopsSeen.empty());
    // The last top recorded by the handler already equals the cell's new top, so the event fires
    // after the editor has moved.
    EXPECT_EQ(TopsSeen.back(), R.Top) << "OnTopLeftChanged fires once the editor has moved";
    // Three more lines down make row 6 the top, which leaves row 5 above the view. The editor is
    // hidden, yet editor mode stays on.
    for (int i = 0; i < 3; ++i)
        SendMessageA(Handle, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_FALSE(IsWindowVisible(Editor()->GetHandle())) << "its row is above the view";
    EXPECT_TRUE(Grid->GetEditorMode());
    // Two lines up make row 4 the top. The cell comes back, and the editor is shown again at its
    // new place with the focus still in it.
    SendMessageA(Handle, WM_VSCROLL, SB_LINEUP, 0);
    SendMessageA(Handle, WM_VSCROLL, SB_LINEUP, 0);
    ProcessPendingEvents();
    R = Grid->CellRect(2, 5);
    EXPECT_TRUE(IsWindowVisible(Editor()->GetHandle()));
    EXPECT_EQ(Editor()->GetTop(), R.Top);
    EXPECT_EQ(GetFocus(), Editor()->GetHandle()) << "typing goes on in the editor";
    Grid->SetLeftCol(3);
    EXPECT_FALSE(IsWindowVisible(Editor()->GetHandle())) << "its column is left of the view";
    Grid->SetLeftCol(1);
    EXPECT_TRUE(IsWindowVisible(Editor()->GetHandle()));
    EXPECT_EQ(Editor()->GetLeft(), Grid->CellRect(2, 5).Left);
    Type("m");
    Grid->SetEditorMode(false);
    // Both typed parts, one before the scrolling and one after, reach the cell in a single commit.
    EXPECT_EQ(Cell(2, 5)->GetText(), "km");
}

// ---- closing ------------------------------------------------------------------------------

TEST_F(EditorTest, UnchangedCloseAndEscapeCommitNothingButExitTheCell) {
    // First the editor is closed with nothing typed. Then text is typed and Escape pressed.
    // Neither close fires OnCellChanged, and both fire OnCellExit once for (1,1).
    Cell(1, 1)->SetText("same");
    std::vector<std::string> Events;
    Grid->OnCellChanged = [&](TCarrelon*, int, int, const AnsiString&, AnsiString&, bool&) {
        Events.push_back("changed");
    };
    Grid->OnCellExit = [&](TCarrelon*, int C, int R) {
        Events.push_back("exit " + std::to_string(C) + "," + std::to_string(R));
    };
    EditAt(1, 1);
    Grid->SetEditorMode(false);
    EditAt(1, 1);
    Type("more");
    PressKey(Editor(), VK_ESCAPE);
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Cell(1, 1)->GetText(), "same");
    EXPECT_EQ(Events, (std::vector<std::string>{"exit 1,1", "exit 1,1"}));
}

// The handler replaces the new text and decides whether the editor may close. The first close is
// refused: the editor stays open holding the replacement, and moving to another cell is refused as
// well.
TEST_F(EditorTest, CellChangedHandlerChangesOrRefuses) {
    bool Allow = false;
    AnsiString Replacement = "replaced";
    std::vector<std::string> Events;
    Grid->OnCellChanged = [&](TCarrelon*, int, int, const AnsiString& Old, AnsiString& New,
                              bool& AllowExit) {
        Events.push_back("changed " + Old + ">" + New);
        New = Replacement;
        AllowExit = Allow;
    };
    Grid->OnSetEditText = [&](TObject*, int, int, const AnsiString& V) {
        Events.push_back("set " + V);
    };
    Grid->OnCellExit = [&](TCarrelon*, int, int) { Events.push_back("exit"); };
    EditAt(1, 1);
    // Drops whatever the opening reported, so that only the events of the close are kept.
    Events.clear();
    Type("t");
    Grid->SetEditorMode(false);
    EXPECT_TRUE(Grid->GetEditorMode()) << "a refused close keeps the editor open";
    EXPECT_EQ(Editor()->GetText(), "replaced");
    EXPECT_FALSE(Grid->FocusCell(2, 2)) << "gated operations are refused";
    EXPECT_EQ(Grid->GetCol(), 1);
    Allow = true;
    Replacement = "final";
    // The second close starts from the editor holding "replaced". The handler therefore sees an
    // old text of "" and a new text of "replaced", and stores "final". No OnSetEditText entry
    // follows.
    Events.clear();
    Grid->SetEditorMode(false);
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Cell(1, 1)->GetText(), "final");
    EXPECT_EQ(Events, (std::vector<std::string>{"changed >replaced", "exit"}))
        << "the replacement is not reported as an edit";
}

// Inside OnCellChanged, both adding a row and closing the editor are gated operations. The test
// expects the count still at 5 after one more row was asked for, so the change was refused. The
// nested close must not call the handler again.
TEST_F(EditorTest, GatedOperationFromTheHandlerIsRefusedNotReentered) {
    int Calls = 0;
    bool Refused = false;
    Grid->OnCellChanged = [&](TCarrelon* G, int, int, const AnsiString&, AnsiString&, bool&) {
        ++Calls;
        G->SetRowCount(G->GetRowCount() + 1);
        Refused = G->GetRowCount() == 5;
        G->SetEditorMode(false);
    };
    EditAt(1, 1);
    Type("a");
    Grid->SetEditorMode(false);
    EXPECT_EQ(Calls, 1);
    EXPECT_TRUE(Refused);
    EXPECT_FALSE(Grid->GetEditorMode());
    // The commit itself still goes through once the handler returns.
    EXPECT_EQ(Cell(1, 1)->GetText(), "a");
}

// A refusing handler is set and a change is pending. In that state DisableControls returns 0 and
// the update count stays 0, so the matching EnableControls has nothing to undo. Clearing the
// handler then lets the close go through.
TEST_F(EditorTest, RefusedCloseRefusesTheLockWithoutUnbalancingIt) {
    Grid->OnCellChanged = [](TCarrelon*, int, int, const AnsiString&, AnsiString&,
                             bool& AllowExit) { AllowExit = false; };
    EditAt(1, 1);
    Type("x");
    EXPECT_EQ(Grid->DisableControls(), 0);
    EXPECT_EQ(Grid->EnableControls(), 0);
    EXPECT_EQ(Access::Internals(Grid).FUpdateCount, 0);
    Grid->OnCellChanged = nullptr;
    Grid->SetEditorMode(false);
    EXPECT_FALSE(Grid->GetEditorMode());
}

// The grid, the built-in editor and the form are each offered as the edit control. None of them
// can edit a cell, so no custom control is kept and the focus goes to the built-in editor. The
// vector is built before any opening, which works because the editor object already exists.
TEST_F(EditorTest, OfferedControlsThatCannotEditUseTheBuiltInEditor) {
    for (TWinControl* Offered : std::vector<TWinControl*>{Grid, Editor(), Form.Get()}) {
        Grid->OnGetEditControl = [&](TCarrelon*, int, int, TWinControl*& C) { C = Offered; };
        EditAt(1, 1);
        EXPECT_EQ(Access::Internals(Grid).EditControlState().FEditControl, nullptr);
        EXPECT_EQ(GetFocus(), Editor()->GetHandle());
        PressKey(Editor(), VK_ESCAPE);
    }
}

// Four line breaks make the merge's end row, row 2, taller than 18. Escape must bring both merged
// rows back to 18.
TEST_F(EditorTest, CancelRestoresEveryRowOfAMergedCell) {
    MakeMergedCell(Grid, 1, 1, 1, 2);
    EditAt(1, 1);
    Type("a");
    for (int i = 0; i < 4; ++i) {
        PressKey(Editor(), VK_RETURN);
        Type("b");
    }
    EXPECT_GT(Grid->GetRowHeights(2), 18) << "growth lands on the merge's end row";
    PressKey(Editor(), VK_ESCAPE);
    EXPECT_EQ(Grid->GetRowHeights(1), 18);
    EXPECT_EQ(Grid->GetRowHeights(2), 18);
}

// Shrinking the grid to three rows frees cell (1,4). The pending-resize pointer that named it must
// be cleared. The test only compares the pointer and never dereferences it.
TEST_F(EditorTest, FreedPendingResizeCellIsForgotten) {
    Access::Internals(Grid).InputState().FPendingResizeCell = Cell(1, 4);
    Grid->SetRowCount(3);
    EXPECT_EQ(Access::Internals(Grid).InputState().FPendingResizeCell, nullptr);
}

// ---- the commit ---------------------------------------------------------------------------

TEST_F(EditorTest, SpreadsheetCommitStoresTrimmedUpperCaseFormula) {
    // In this grid, "C3" names Cell(2,2) and "B3" names Cell(1,2), as the values show. Committing
    // "  =c3*2  " trims the spaces, drops the "=", upper-cases the formula and works it out: 4 * 2
    // = 8. The dependent B3+1 then gives 9.
    Grid->SetSpreadsheetEnabled(true);
    Cell(2, 2)->SetText("4");
    Cell(3, 2)->SetFormula("B3+1");
    EditAt(1, 2);
    Type("  =c3*2  ");
    Grid->SetEditorMode(false);
    EXPECT_EQ(Cell(1, 2)->GetFormula(), "C3*2");
    EXPECT_EQ(Cell(1, 2)->GetText(), "8");
    EXPECT_EQ(Cell(3, 2)->GetText(), "9") << "the dependent formula follows";
    EditAt(2, 2);
    // The text is set directly instead of typed. Committing 41 into C3 gives 82, and 82 + 1 = 83
    // in the dependent cell.
    Editor()->SetText("41");
    Grid->SetEditorMode(false);
    EXPECT_EQ(Cell(1, 2)->GetText(), "82");
    EXPECT_EQ(Cell(3, 2)->GetText(), "83");
}

// Without spreadsheet mode only the trailing spaces go. The leading spaces and the lower-case
// "=a1" are stored as text, and no formula is set.
TEST_F(EditorTest, WithoutSpreadsheetModeTheTextIsKept) {
    EditAt(1, 1);
    Type("  =a1  ");
    Grid->SetEditorMode(false);
    EXPECT_EQ(Cell(1, 1)->GetFormula(), "");
    EXPECT_EQ(Cell(1, 1)->GetText(), "  =a1");
}

// ---- keys ---------------------------------------------------------------------------------

TEST_F(EditorTest, KeysGoToTheGridAtTheEdgesOfTheText) {
    // ToGrid means the editor's own OnKeyDown never ran. Left and Right pass to the grid at the
    // matching end of the text or when everything is selected. Up passes on the first line and
    // Down on the last, where an empty text counts as one line and a trailing line break adds a
    // line. Tab and the page keys always pass. Shift, Alt or a Ctrl edge key keep the key in the
    // editor.
    struct Case {
        const char* Text;
        int SelStart, SelLength;
        Word Key;
        TShiftState Shift;
        bool ToGrid;
    } Cases[] = {
        {"abc", 0, 0, VK_LEFT, {}, true},       {"abc", 0, 3, VK_LEFT, {}, true},
        {"abc", 0, 1, VK_LEFT, {}, false},      {"abc", 1, 0, VK_LEFT, {}, false},
        {"abc", 3, 0, VK_RIGHT, {}, true},      {"abc", 0, 3, VK_RIGHT, {}, true},
        {"abc", 1, 0, VK_RIGHT, {}, false},     {"abc", 3, 0, VK_RIGHT, {ssShift}, false},
        {"a\r\nb", 1, 0, VK_UP, {}, true},      {"a\r\nb", 3, 0, VK_UP, {}, false},
        {"a\r\nb", 0, 0, VK_DOWN, {}, false},   {"a\r\nbc", 3, 0, VK_DOWN, {}, true},
        {"a\r\n", 0, 0, VK_DOWN, {}, false},    {"", 0, 0, VK_DOWN, {}, true},
        {"x", 0, 0, VK_DOWN, {}, true},         {"abc", 1, 0, VK_TAB, {}, true},
        {"abc", 1, 0, VK_PRIOR, {}, true},      {"abc", 1, 0, VK_NEXT, {}, true},
        {"abc", 1, 0, VK_TAB, {ssAlt}, false},  {"abc", 0, 0, VK_HOME, {ssCtrl}, false},
        {"abc", 3, 0, VK_END, {ssCtrl}, false},
    };
    for (const Case& C : Cases) {
        EditAt(1, 1);
        Editor()->SetText(C.Text);
        Editor()->SetSelStart(C.SelStart);
        Editor()->SetSelLength(C.SelLength);
        bool InEditor = false;
        Editor()->OnKeyDown = [&](TObject*, Word&, TShiftState) { InEditor = true; };
        int GridSaw = 0;
        Grid->OnKeyDown = [&](TObject*, Word& K, TShiftState) { GridSaw += K == C.Key; };
        PressKey(Editor(), C.Key, C.Shift);
        // Gives the key, the text and the selection in the failure message, so the failing row of
        // the table can be found.
        EXPECT_EQ(!InEditor, C.ToGrid)
            << "key " << C.Key << " in '" << C.Text << "' at " << C.SelStart << "+" << C.SelLength;
        // Whichever way the key went, the grid's OnKeyDown must see it exactly once.
        EXPECT_EQ(GridSaw, 1) << "the grid hears of every key once, key " << C.Key;
        Editor()->OnKeyDown = nullptr;
        Grid->OnKeyDown = nullptr;
        // Closes the editor so the next row of the table starts from a fresh opening.
        Grid->SetEditorMode(false);
    }
}

// The column is narrowed to 60 and word wrap is on, so the text wraps without any line break. Auto
// row height is off so the row keeps its height. Down on the first display line and Up on the last
// one must stay in the editor.
TEST_F(EditorTest, WrappedLinesCountForUpAndDown) {
    Grid->SetColWidths(1, 60);
    Cell(1, 1)->SetWordWrap(true);
    SetEditorOption(eoAutoIncreaseRowHeight, false);
    EditAt(1, 1);
    Editor()->SetText("aaaa bbbb cccc dddd");
    ASSERT_GT(Editor()->GetLineCount(), 1);
    Editor()->SetSelStart(1);
    bool InEditor = false;
    Editor()->OnKeyDown = [&](TObject*, Word&, TShiftState) { InEditor = true; };
    PressKey(Editor(), VK_DOWN);
    EXPECT_TRUE(InEditor) << "Down on the first display line of a wrapped text";
    Editor()->SetSelStart(Editor()->GetTextLength() - 1);
    InEditor = false;
    PressKey(Editor(), VK_UP);
    EXPECT_TRUE(InEditor);
}

// With an always-shown editor, Ctrl+Home and Ctrl+End first move the caret inside the editor. Only
// once the caret is already at that edge does the key go to the grid. The grid then commits, moves
// to the first or last cell and reopens the editor there.
TEST_F(EditorTest, ControlHomeAndEndGoToTheGridOnlyWithAnAlwaysShownEditor) {
    SetOption(cloAlwaysShowEditor, true);
    ASSERT_TRUE(Grid->FocusCell(3, 3));
    ProcessPendingEvents();
    ASSERT_TRUE(Grid->GetEditorMode());
    Editor()->SetText("a\r\nbc");
    Editor()->SetSelStart(3);
    PressKey(Editor(), VK_HOME, {ssCtrl});
    EXPECT_EQ(Editor()->GetSelStart(), 0) << "from the second line the editor moves its caret";
    EXPECT_EQ(Grid->GetCol(), 3);
    PressKey(Editor(), VK_HOME, {ssCtrl});
    EXPECT_EQ(Grid->GetCol(), 1);
    EXPECT_EQ(Grid->GetRow(), 1);
    EXPECT_EQ(Cell(3, 3)->GetText(), "a\r\nbc") << "the edit was committed on the way";
    ASSERT_TRUE(Grid->GetEditorMode()) << "and the editor opened again on the new cell";

    Editor()->SetText("xyz");
    Editor()->SetSelStart(1);
    PressKey(Editor(), VK_END, {ssCtrl});
    EXPECT_EQ(Editor()->GetSelStart(), 3) << "the editor moves its caret first";
    EXPECT_EQ(Grid->GetRow(), 1);
    PressKey(Editor(), VK_END, {ssCtrl});
    EXPECT_EQ(Grid->GetCol(), Grid->GetColCount() - 1);
    EXPECT_EQ(Grid->GetRow(), Grid->GetRowCount() - 1);
    EXPECT_EQ(Cell(1, 1)->GetText(), "xyz");
    EXPECT_TRUE(Grid->GetEditorMode());
    // Ctrl with Shift is no Ctrl alone: the key stays in the editor.
    Editor()->SetText("q");
    Editor()->SetSelStart(1);
    // With Shift added, the key stays in the editor, so the grid's position stays where Ctrl+End
    // left it.
    PressKey(Editor(), VK_END, {ssCtrl, ssShift});
    EXPECT_EQ(Grid->GetRow(), Grid->GetRowCount() - 1);
    EXPECT_EQ(Grid->GetCol(), Grid->GetColCount() - 1);
    EXPECT_TRUE(Grid->GetEditorMode());
}

// The caret is put in the middle of the text, so paging does not depend on the edge rule. Page
// Down commits and moves the current row from 1 to V, one screen down. Page Up from V returns to
// row 1.
TEST_F(EditorTest, PageKeysInTheEditorCommitAndPageTheGrid) {
    Grid->SetRowCount(40);
    const int V = Grid->GetVisibleRowCount();
    ASSERT_GE(V, 3);
    EditAt(1, 1);
    Type("paged");
    Editor()->SetSelStart(2);
    PressKey(Editor(), VK_NEXT);
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Cell(1, 1)->GetText(), "paged");
    EXPECT_EQ(Grid->GetRow(), V);
    EditAt(1, V);
    Type("back");
    PressKey(Editor(), VK_PRIOR);
    EXPECT_EQ(Cell(1, V)->GetText(), "back");
    EXPECT_EQ(Grid->GetRow(), 1);
}

// Alt+Tab must type no tab, move no cell and leave the focus in the editor.
TEST_F(EditorTest, AltTabStaysInTheEditorAndTypesNothing) {
    Cell(2, 2)->SetText("tab");
    EditAt(2, 2);
    PressKey(Editor(), VK_TAB, {ssAlt});
    ProcessPendingEvents();
    EXPECT_TRUE(Grid->GetEditorMode());
    EXPECT_EQ(Editor()->GetText(), "tab");
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(GetFocus(), Editor()->GetHandle());
}

TEST_F(EditorTest, EnterAndShiftEnterMoveUnderSpreadsheetNavigation) {
    // Multi-line cells are on, so without Excel-style navigation Enter would break the line
    // instead of moving.
    ASSERT_TRUE(Grid->GetOptions().Contains(cloMultiLineCells));
    Grid->SetSpreadsheetOptions(With(Grid->GetSpreadsheetOptions(), soExcelStyleNavigation, true));
    EditAt(2, 2);
    Type("down");
    PressKey(Editor(), VK_RETURN);
    ProcessPendingEvents();
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Cell(2, 2)->GetText(), "down") << "no line break went in";
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Grid->GetRow(), 3);
    EditAt(2, 3);
    Type("up");
    // Shift+Enter commits and moves up one row, leaving a single selected cell.
    PressKey(Editor(), VK_RETURN, {ssShift});
    ProcessPendingEvents();
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(Cell(2, 3)->GetText(), "up");
    EXPECT_EQ(Grid->GetRow(), 2);
    EXPECT_EQ(Grid->GetSelectedCells()->GetCount(), 1) << "Shift+Enter extends no range";
    // Alt+Enter still breaks the line.
    EditAt(2, 2);
    // The editor reopens on "down". The caret goes to the end so the Alt+Enter line break is
    // appended there.
    Editor()->SetSelStart(Editor()->GetTextLength());
    PressKey(Editor(), VK_RETURN, {ssAlt});
    ProcessPendingEvents();
    EXPECT_EQ(Editor()->GetText(), "down\r\n");
    PressKey(Editor(), VK_ESCAPE);
}

// Posting WM_CHAR 13 with no key-down tests only the character filter. A line break is inserted
// only with multi-line cells and neither Excel navigation nor Enter-through. In every other case
// the character is dropped and the editor stays open.
TEST_F(EditorTest, CarriageReturnCharacterBreaksTheLineOnlyWhenEnterStaysInTheCell) {
    struct Case {
        const char* Name;
        bool Excel, Through, MultiLine;
        const char* Text;
    } Cases[] = {
        {"multi-line cells", false, false, true, "a\r\n"},
        {"spreadsheet navigation", true, false, true, "a"},
        {"enter through", false, true, true, "a"},
        {"single-line cells", false, false, false, "a"},
    };
    for (const Case& C : Cases) {
        Grid->SetSpreadsheetOptions(
            With(Grid->GetSpreadsheetOptions(), soExcelStyleNavigation, C.Excel));
        SetOption(cloEnterThrough, C.Through);
        SetOption(cloMultiLineCells, C.MultiLine);
        EditAt(1, 1);
        Editor()->SetText("a");
        Editor()->SetSelStart(1);
        // The character alone, without its key: what the character filter lets through.
        PostMessageA(Editor()->GetHandle(), WM_CHAR, 13, 0);
        ProcessPendingEvents();
        EXPECT_TRUE(Grid->GetEditorMode()) << C.Name;
        EXPECT_EQ(Editor()->GetText(), C.Text) << C.Name;
        PressKey(Editor(), VK_ESCAPE);
    }
}

// With multi-line cells, Enter and Alt+Enter both break the line. With single-line cells both are
// ignored, so "b" follows directly. With Enter-through, Enter commits "a" and moves on to column
// 2.
TEST_F(EditorTest, EnterAndAltEnterUnderTheOptions) {
    struct Case {
        bool MultiLine, EnterThrough;
        Word Key;
        TShiftState Shift;
        const char* Text;
        bool Open;
    } Cases[] = {
        {true, false, VK_RETURN, {}, "a\r\nb", true},
        {false, false, VK_RETURN, {}, "ab", true},
        {true, true, VK_RETURN, {}, "a", false},
        {true, false, VK_RETURN, {ssAlt}, "a\r\nb", true},
        {false, false, VK_RETURN, {ssAlt}, "ab", true},
    };
    for (const Case& C : Cases) {
        SetOption(cloMultiLineCells, C.MultiLine);
        SetOption(cloEnterThrough, C.EnterThrough);
        // Empties the cell so that each case opens on an empty text.
        Cell(1, 1)->SetText("");
        EditAt(1, 1);
        Type("a");
        PressKey(Editor(), C.Key, C.Shift);
        ProcessPendingEvents();
        // "b" is typed only while the editor is open, so in the closed case the cell keeps just
        // "a".
        if (Grid->GetEditorMode()) Type("b");
        EXPECT_EQ(Grid->GetEditorMode(), C.Open)
            << C.MultiLine << C.EnterThrough << C.Shift.ToInt();
        if (Grid->GetEditorMode()) {
            EXPECT_EQ(Editor()->GetText(), C.Text) << C.MultiLine << C.Shift.ToInt();
            PressKey(Editor(), VK_ESCAPE);
        } else {
            EXPECT_EQ(Cell(1, 1)->GetText(), C.Text);
            EXPECT_EQ(Grid->GetCol(), 2) << "Enter went on like Tab";
            // Goes back to (1,1) after Enter-through moved away, so the next case edits the same
            // cell.
            Grid->FocusCell(1, 1);
        }
    }
}

// MaxLength 4 limits typing and pasting but not text set by code. So "toolong" opens whole, "ab"
// plus the typed "cdef" stops at "abcd", and the pasted "123456" becomes "1234".
TEST_F(EditorTest, CharacterFilterAndMaxLength) {
    Cell(1, 1)->SetMaxLength(4);
    Cell(1, 1)->SetText("toolong");
    EditAt(1, 1);
    EXPECT_EQ(Editor()->GetText(), "toolong") << "a programmatic text is never cut";
    Editor()->SetText("ab");
    Editor()->SetSelStart(2);
    Type("cdef");
    EXPECT_EQ(Editor()->GetText(), "abcd");
    Editor()->SetText("");
    QGuiApplication::clipboard()->setText("123456");
    PressKey(Editor(), 'V', {ssCtrl});
    EXPECT_EQ(Editor()->GetText(), "1234");
    PostMessageA(Editor()->GetHandle(), WM_CHAR, 27, 0);
    ProcessPendingEvents();
    EXPECT_TRUE(Grid->GetEditorMode()) << "Escape as a character does nothing";
}

// eoAllowPaste decides whether Ctrl+V and Shift+Insert paste, and a refused paste is still heard
// once. When the grid's handler turns the key into VK_LEFT, nothing is pasted and the handler is
// expected to run twice.
TEST_F(EditorTest, PasteKeysFollowAllowPasteAndTheKeyHandler) {
    QGuiApplication::clipboard()->setText("clip");
    struct Case {
        bool Allow;
        Word Key;
        TShiftState Shift;
        Word HandlerKey;  // what the grid's OnKeyDown makes of the key (0: leaves it)
        const char* Text;
        int Heard;
    } Cases[] = {
        {true, 'V', {ssCtrl}, 0, "clip", 1},
        {false, 'V', {ssCtrl}, 0, "", 1},
        {true, VK_INSERT, {ssShift}, 0, "clip", 1},
        {true, 'V', {ssCtrl}, VK_LEFT, "", 2},
    };
    for (const Case& C : Cases) {
        SetEditorOption(eoAllowPaste, C.Allow);
        EditAt(1, 1);
        Editor()->SetText("");
        int Heard = 0;
        Grid->OnKeyDown = [&](TObject*, Word& K, TShiftState) {
            ++Heard;
            // Only the paste keys are rewritten, so later calls for other keys leave the key as it
            // is.
            if (C.HandlerKey != 0 && (K == 'V' || K == VK_INSERT)) K = C.HandlerKey;
        };
        PressKey(Editor(), C.Key, C.Shift);
        EXPECT_EQ(Editor()->GetText(), C.Text) << C.Allow << " " << C.Key;
        EXPECT_EQ(Heard, C.Heard) << C.Allow << " " << C.Key;
        Grid->OnKeyDown = nullptr;
        PressKey(Editor(), VK_ESCAPE);
    }
}

// ---- size, scroll bar, menu, selection, dialog code, drags --------------------------------

TEST_F(EditorTest, RowGrowsAndShrinksWhileTyping) {
    // On opening, one line fits and the editor is its row's height less one. A second line grows
    // the row, and the editor grows with it.
    EditAt(1, 1);
    const int Base = Grid->GetRowHeights(1);
    EXPECT_EQ(Editor()->GetHeight(), Base - 1) << "one line fits the row as it is";
    Type("a");
    PressKey(Editor(), VK_RETURN);
    Type("b");
    const int Grown = Grid->GetRowHeights(1);
    EXPECT_GT(Grown, Base);
    EXPECT_EQ(Editor()->GetHeight(), Grown - 1);
    // Two backspaces remove "b" and the line break, and the row shrinks back. Closing keeps that
    // height.
    PressKey(Editor(), VK_BACK);
    PressKey(Editor(), VK_BACK);
    ProcessPendingEvents();
    EXPECT_EQ(Grid->GetRowHeights(1), Base);
    Grid->SetEditorMode(false);
    EXPECT_EQ(Grid->GetRowHeights(1), Base);
}

// While an input method is composing, line breaks must not grow the row; it stays at 18. The flag
// is cleared at the end so it does not stay set on the editor's window.
TEST_F(EditorTest, NoGrowthWhileAnInputMethodComposes) {
    EditAt(1, 1);
    SetImeComposing(Editor()->GetHandle(), true);
    Type("a");
    PressKey(Editor(), VK_RETURN);
    Type("b");
    EXPECT_EQ(Grid->GetRowHeights(1), 18);
    SetImeComposing(Editor()->GetHandle(), false);
}

// Auto row height is off, so the row does not grow while the editor holds three lines. With the
// editor open, CalcHeight measures the editor's text; after Escape the same call measures the
// cell's one line again.
TEST_F(EditorTest, RowFittingWithTheEditorOpenMeasuresItsText) {
    Cell(1, 1)->SetText("one line");
    SetEditorOption(eoAutoIncreaseRowHeight, false);
    EditAt(1, 1);
    Editor()->SetText("a\r\nb\r\nc");
    const int Open = Access::CalcHeight(Cell(1, 1), -1);
    EXPECT_GT(Open, 18) << "three lines of the editor, not the cell's one";
    PressKey(Editor(), VK_ESCAPE);
    EXPECT_EQ(Access::CalcHeight(Cell(1, 1), -1), 18);
}

TEST_F(EditorTest, ScrollBarShowsOnlyWhileTheTextOverflows) {
    SetEditorOption(eoAutoIncreaseRowHeight, false);
    // Reads the WS_VSCROLL bit of the editor window's style.
    auto BarShown = [&] {
        return (GetWindowLongA(Editor()->GetHandle(), GWL_STYLE) & WS_VSCROLL) != 0;
    };
    // Auto row height is off, so two lines overflow the editor. The bar appears only when the grid
    // allows an in-place scroll bar, and it goes away once the text fits again.
    for (bool Allowed : {false, true}) {
        Grid->SetInplaceScrollBar(Allowed);
        EditAt(1, 1);
        EXPECT_FALSE(BarShown());
        Type("a");
        PressKey(Editor(), VK_RETURN);
        Type("b");
        EXPECT_EQ(BarShown(), Allowed);
        // A later frame calculation keeps it while the text still overflows.
        SetWindowPos(Editor()->GetHandle(), nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        EXPECT_EQ(BarShown(), Allowed);
        PressKey(Editor(), VK_BACK);
        PressKey(Editor(), VK_BACK);
        ProcessPendingEvents();
        EXPECT_FALSE(BarShown());
        PressKey(Editor(), VK_ESCAPE);
    }
}

TEST_F(EditorTest, MenuItemsAndPasteFollowingAllowPaste) {
    // The menu exists before any opening, so its items can be checked with the editor closed.
    TPopupMenu* Menu = Editor()->GetPopupMenu();
    ASSERT_NE(Menu, nullptr);
    std::vector<AnsiString> Captions;
    for (int i = 0; i < Menu->GetItems()->GetCount(); ++i)
        Captions.push_back(Menu->GetItems()->GetItems(i)->GetCaption());
    EXPECT_EQ(Captions, (std::vector<AnsiString>{"Undo", "-", "Cu&t", "Copy", "Paste", "Delete",
                                                 "-", "Select All"}));
    // Item 4 is Paste, 5 is Delete and 7 is Select All, in the order checked above. Paste is
    // enabled or disabled with eoAllowPaste even while the editor is closed.
    TMenuItem* Paste = Menu->GetItems()->GetItems(4);
    EXPECT_TRUE(Paste->GetEnabled());
    SetEditorOption(eoAllowPaste, false);
    EXPECT_FALSE(Paste->GetEnabled());
    EditAt(1, 1);
    Editor()->SetText("hello");
    // Select All selects the whole "hello", and Delete then removes the selection.
    Menu->GetItems()->GetItems(7)->Click();
    EXPECT_EQ(Editor()->GetSelText(), "hello");
    Menu->GetItems()->GetItems(5)->Click();
    EXPECT_EQ(Editor()->GetText(), "");
}

TEST_F(EditorTest, MenuUndoCutCopyAndPasteActOnTheEditorsText) {
    // Items is the menu's root item. Its GetItems(i) gives the entries in the caption order
    // checked in MenuItemsAndPasteFollowingAllowPaste.
    TMenuItem* Items = Editor()->GetPopupMenu()->GetItems();
    EditAt(1, 1);
    Editor()->SetText("hello");
    // Selects "ell", from start 1 with length 3. Cut leaves "ho" and puts "ell" on the clipboard,
    // and Undo brings "hello" back.
    ASSERT_TRUE(Grid->SetEditorSelection(1, 3));
    Items->GetItems(2)->Click();
    EXPECT_EQ(Editor()->GetText(), "ho");
    EXPECT_EQ(Clipboard()->GetAsText(), "ell");
    Items->GetItems(0)->Click();
    EXPECT_EQ(Editor()->GetText(), "hello") << "undo takes the cut back";
    // Copy of "he" fills the clipboard and leaves the text unchanged.
    ASSERT_TRUE(Grid->SetEditorSelection(0, 2));
    Items->GetItems(3)->Click();
    EXPECT_EQ(Clipboard()->GetAsText(), "he");
    EXPECT_EQ(Editor()->GetText(), "hello");
    // Pasted as plain text, over the selection.
    auto* Data = new QMimeData;
    Data->setText("XY");
    Data->setHtml("<b>XY</b>");
    // The clipboard takes ownership of the MIME data, so it is not deleted here. It carries both
    // HTML and plain text, and only the plain "XY" must be pasted.
    QGuiApplication::clipboard()->setMimeData(Data);
    // Start 5 with no length puts the caret at the end, so the paste appends.
    ASSERT_TRUE(Grid->SetEditorSelection(5, 0));
    Items->GetItems(4)->Click();
    EXPECT_EQ(Editor()->GetText(), "helloXY");
    Grid->SetEditorMode(false);
    EXPECT_EQ(Cell(1, 1)->GetText(), "helloXY");
}

TEST_F(EditorTest, RightClickInTheEditorShowsItsMenu) {
    EditAt(1, 1);
    MouseDown(Editor(), mbRight, 5, 5);
    MouseUp(Editor(), mbRight, 5, 5);
    ProcessPendingEvents();
    // The popup menu is closed afterwards so it does not stay open.
    EXPECT_TRUE(Editor()->GetPopupMenu()->IsShowing());
    Editor()->GetPopupMenu()->CloseMenu();
}

TEST_F(EditorTest, CaretOptionsExcludeEachOther) {
    const TCarrelonEditorOptions Both{eoCursorAtEnd, eoSelectAll};
    Grid->SetEditorOptions({});
    // From an empty set, asking for both at once keeps only the caret at the end.
    Grid->SetEditorOptions(Both);
    EXPECT_EQ(Grid->GetEditorOptions(), TCarrelonEditorOptions{eoCursorAtEnd});
    // Adding the whole selection to a set with the caret at the end keeps the selection.
    Grid->SetEditorOptions(Both);
    EXPECT_EQ(Grid->GetEditorOptions(), TCarrelonEditorOptions{eoSelectAll});
}

// OnEditorSelectionChanged reports each selected text. The expected OnSetEditText list holds the
// cell's own text once, then the text after the typing.
TEST_F(EditorTest, SelectionEventsAndEditTextEvents) {
    std::vector<AnsiString> Selections, EditTexts;
    Grid->OnEditorSelectionChanged = [&](TCarrelon*, const AnsiString& S) {
        Selections.push_back(S);
    };
    Grid->OnSetEditText = [&](TObject*, int, int, const AnsiString& V) { EditTexts.push_back(V); };
    Cell(1, 1)->SetText("word");
    EditAt(1, 1);
    Grid->SetEditorSelection(1, 2);
    int Start = 0, Length = 0;
    AnsiString Selected;
    ASSERT_TRUE(Grid->GetEditorSelection(Start, Length, Selected));
    EXPECT_EQ(Selected, "or");
    // Repeating the same selection still fires events, because setting the start first empties the
    // selection.
    Grid->SetEditorSelection(1, 2);
    // Typing "x" replaces "or", which gives "wxd" and an empty selection.
    Type("x");
    // Setting the start collapses the selection before the length widens it again.
    EXPECT_EQ(Selections, (std::vector<AnsiString>{"or", "", "or", ""}));
    EXPECT_EQ(EditTexts, (std::vector<AnsiString>{"word", "wxd"}));
    Grid->SetEditorMode(false);
    // With the editor closed, there is no selection to read.
    EXPECT_FALSE(Grid->GetEditorSelection(Start, Length, Selected));
}

// The editor asks for Tab keys only while cloTabs is on. The editor is reopened after the option
// change before its dialog code is read again.
TEST_F(EditorTest, DialogCodeAndDragMapping) {
    EditAt(2, 2);
    EXPECT_NE(Editor()->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, 0);
    SetOption(cloTabs, false);
    EditAt(2, 2);
    EXPECT_EQ(Editor()->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, 0);
    TPoint Seen{-1, -1};
    Grid->OnDragOver = [&](TObject*, TObject*, int X, int Y, TDragState, bool& Accept) {
        Seen = {X, Y};
        Accept = true;
    };
    // A drag record with its point 3,4 inside the editor is sent to the editor. The editor must
    // pass it on to the grid's OnDragOver in grid client coordinates and report the result as 1.
    TDragRec Rec;
    Rec.Source = Grid;
    Rec.Pos = Editor()->ClientToScreen({3, 4});
    EXPECT_EQ(Editor()->Perform(CM_DRAG, 0, reinterpret_cast<std::intptr_t>(&Rec)), 1);
    // Client coordinates: the editor's inner border lies between its edge and its client.
    EXPECT_EQ(Seen.X, Editor()->GetLeft() + Editor()->GetClientOrigin().X + 3);
    EXPECT_EQ(Seen.Y, Editor()->GetTop() + Editor()->GetClientOrigin().Y + 4);
}

// A real drag from a rich edit, dropped on the editor. The grid must get both the over and the
// drop events, with the source unchanged and at the editor's point converted to grid coordinates.
// Afterwards the drag must be over.
TEST_F(EditorTest, DropOnTheEditorReachesTheGridAtTheSamePoint) {
    auto* Source = Form.Add<TRichEdit>(0, 285, 100, 10);
    EditAt(2, 2);
    std::vector<std::string> Events;
    auto At = [](const char* What, int X, int Y) {
        return std::string(What) + " " + std::to_string(X) + "," + std::to_string(Y);
    };
    Grid->OnDragOver = [&](TObject*, TObject* S, int X, int Y, TDragState, bool& Accept) {
        Events.push_back(At(S == Source ? "over" : "over from elsewhere", X, Y));
        Accept = true;
    };
    Grid->OnDragDrop = [&](TObject*, TObject* S, int X, int Y) {
        Events.push_back(At(S == Source ? "drop" : "drop from elsewhere", X, Y));
    };
    MouseMove(Source, 5, 5);
    Source->BeginDrag(true);
    MouseMove(Editor(), 3, 4);
    MouseDown(Editor(), mbLeft, 3, 4);
    MouseUp(Editor(), mbLeft, 3, 4);
    ProcessPendingEvents();
    const TPoint P = Grid->ScreenToClient(Editor()->ClientToScreen({3, 4}));
    EXPECT_EQ(Events, (std::vector<std::string>{At("over", P.X, P.Y), At("drop", P.X, P.Y)}));
    EXPECT_FALSE(Source->Dragging());
}

// Colour, font colour and the scroll bar setting apply to the editor that is already open, and
// they also apply at the next opening. Closing the editor hands the focus back to the grid.
TEST_F(EditorTest, PropertiesActOnTheOpenEditor) {
    EditAt(1, 1);
    Grid->SetEditColor(clYellow);
    EXPECT_EQ(Editor()->GetColor(), clYellow);
    Grid->SetEditFontColor(clRed);
    EXPECT_EQ(Editor()->GetFont()->GetColor(), clRed);
    Grid->SetInplaceScrollBar(true);
    EXPECT_EQ(Editor()->GetScrollBars(), ssVertical);
    EXPECT_EQ(GetFocus(), Editor()->GetHandle());
    Grid->SetEditorMode(false);
    EXPECT_EQ(GetFocus(), Grid->GetHandle()) << "the focus comes back to the grid";
    Cell(1, 2)->SetText("x");
    EditAt(1, 2);
    EXPECT_EQ(Editor()->GetColor(), clYellow) << "the next opening takes the colours too";
}

// DisableControls closes the open editor, which has no pending change, and the focus goes back to
// the grid. EnableControls balances the lock afterwards.
TEST_F(EditorTest, FocusReturnsToTheGridEvenInsideALock) {
    EditAt(1, 1);
    Grid->DisableControls();
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_EQ(GetFocus(), Grid->GetHandle());
    Grid->EnableControls();
}

// With an always-shown editor, Tab commits "q", moves to column 3 and opens the editor there
// again.
TEST_F(EditorTest, AlwaysShownEditorReopensAfterAMove) {
    SetOption(cloAlwaysShowEditor, true);
    Grid->FocusCell(2, 2);
    EXPECT_TRUE(Grid->GetEditorMode());
    Type("q");
    PressKey(Editor(), VK_TAB);
    EXPECT_EQ(Cell(2, 2)->GetText(), "q");
    EXPECT_EQ(Grid->GetCol(), 3);
    EXPECT_TRUE(Grid->GetEditorMode());
}

}  // namespace
}  // namespace carrelon::test
