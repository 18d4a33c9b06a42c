// Handlers that raise or change the grid in the middle of an operation: the faults once found
// (each with its own case), then one harness over every public operation and every event it
// fires. The harness first runs each operation with a recording handler on every event, then
// once for each event it heard and each hostile behaviour (raise, shrink the grid, run the
// operation again, free the cell the event names), on a fresh grid each time, and checks that
// the update lock, redraw, the editor's and the mouse's state and the model come out sound.
#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "grid/clipboard/ClipboardState.h"
#include "grid/editing/CarrelonInplaceEditor.h"
#include "grid/editing/EditControlState.h"
#include "grid/editing/EditorState.h"
#include "grid/exchange/ExchangeState.h"
#include "grid/input/InputState.h"
#include "grid/painting/PaintState.h"
#include "grid/structure/StructureState.h"
#include "platform/controls/Messages.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinUser.h"
#include "platform/devices/Clipboard.h"
#include "platform/devices/Printer.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/rtl/Lists.h"
#include "tests/support/HostileHandlers.h"
#include "tests/support/OfficeTestSupport.h"
#include "tests/support/PrintTestSupport.h"
#include "tests/support/ShownGridFixture.h"
#include "tests/support/TempFolder.h"

namespace carrelon::test {
namespace {

using Access = TCarrelonTestAccess;

// ---- the faults once found ----------------------------------------------------------------

class HostileHandlerFaults : public ShownGridTest {
public:
    // Depth of the grid's update lock; it reads 0 once every lock taken during an operation has
    // been released.
    int Lock() const { return Internals().FUpdateCount; }
    // Redraw is read from the window's visibility, so a window left invisible counts as redraw
    // left off.
    bool RedrawOn() const { return IsWindowVisible(Grid->GetHandle()); }
};

TEST_F(HostileHandlerFaults, SortWhoseScrollRaisesEndsWithRedrawOnAndItsEvent) {
    // Row 1 gets "999", row 2 "998", and so on downwards, so the values fall as the rows go down.
    for (int r = 1; r < Grid->GetRowCount(); ++r)
        Cell(1, r)->SetText(std::to_string(1000 - r));
    Grid->SetFixedRows(1);
    Grid->SetSortColumn(1);
    Place(1, 1);  // its text sorts last: the view follows it down
    int Ended = 0;
    Grid->OnEndSort = [&](TObject*) { ++Ended; };
    // The raise leaves Sort midway, at the scroll that follows the current cell. OnEndSort must
    // still fire once, redraw must be back on and FSorting must be cleared.
    Grid->OnTopLeftChanged = [](TObject*) { throw EHostileHandler(); };
    EXPECT_THROW(Grid->Sort(), EHostileHandler);
    EXPECT_EQ(Ended, 1);
    EXPECT_TRUE(RedrawOn());
    EXPECT_FALSE(Internals().StructureState().FSorting);
}

TEST_F(HostileHandlerFaults, StructuralEditsWhoseRecalculationRaisesLeaveNoLock) {
    const std::vector<std::pair<const char*, std::function<bool()>>> Edits = {
        {"InsertRow", [&] { return Grid->InsertRow(3); }},
        {"DeleteRow", [&] { return Grid->DeleteRow(3); }},
        {"InsertRowEx", [&] { return Grid->InsertRowEx(2, 3, true); }},
        {"InsertColumn", [&] { return Grid->InsertColumn(3); }},
        {"DeleteColumn", [&] { return Grid->DeleteColumn(3); }},
        {"MoveRow", [&] { return Grid->MoveRow(3, 5); }},
        {"MoveColumn", [&] { return Grid->MoveColumn(3, 5); }},
        {"HideColumn", [&] { return Grid->HideColumn(4); }},
        {"ShowHiddenColumn", [&] { return Grid->ShowHiddenColumn(0) >= 0; }},
    };
    // A formula in spreadsheet mode gives structural edits a recalculation to run, so
    // OnRecalculateCell fires during them.
    Grid->SetSpreadsheetEnabled(true);
    Cell(1, 1)->SetFormula("2+3");
    // The always-shown editor is closed around each edit and must be open again afterwards, even
    // when the recalculation raises.
    SetOption(cloAlwaysShowEditor, true);
    Place(2, 2);
    Grid->OnRecalculateCell = [](TCarrelon*, int, int, bool&, Variant&) {
        throw EHostileHandler();
    };
    // All edits run on the same grid, one after another, and the lock, the editor and the model
    // are checked after each one.
    for (const auto& [Name, Edit] : Edits) {
        SCOPED_TRACE(Name);
        // An edit that triggers no recalculation returns normally; the checks below run either
        // way.
        try {
            Edit();
        } catch (const EHostileHandler&) {
        }
        EXPECT_EQ(Lock(), 0);
        EXPECT_TRUE(Grid->GetEditorMode()) << "the always-shown editor is back";
        std::string Why;
        EXPECT_TRUE(Access::CheckModelInvariants(Grid, &Why)) << Why;
    }
}

TEST_F(HostileHandlerFaults, CancelOnHidingWhoseExitRaisesLeavesNoCancel) {
    auto* Edit = Form.Add<TEdit>(0, 0, 100, 18);
    Edit->SetVisible(false);
    // Every cell hands out the hidden TEdit, so the editor here is an application control rather
    // than the in-place editor.
    Grid->OnGetEditControl = [Edit](TCarrelon*, int, int, TWinControl*& C) { C = Edit; };
    // Refusing the exit keeps the editor open, so hiding the grid has to cancel the edit rather
    // than commit it.
    Grid->OnCellChanged = [](TCarrelon*, int, int, const AnsiString&, AnsiString&,
                             bool& AllowExit) { AllowExit = false; };
    Place(2, 2);
    Grid->SetEditorMode(true);
    ASSERT_TRUE(Grid->GetEditorMode());
    Edit->SetText("typed");
    Grid->OnCellExit = [](TCarrelon*, int, int) { throw EHostileHandler(); };
    // OnCellExit raises while the hide cancels the edit. FCancelEdit must still come back cleared.
    EXPECT_THROW(Grid->SetVisible(false), EHostileHandler);
    EXPECT_FALSE(Internals().EditorState().FCancelEdit);
    // A later edit is committed again.
    Grid->OnCellChanged = nullptr;
    Grid->OnCellExit = nullptr;
    Grid->SetVisible(true);
    Grid->SetFocus();
    Place(3, 3);
    Grid->SetEditorMode(true);
    ASSERT_TRUE(Grid->GetEditorMode());
    Edit->SetText("kept");
    Grid->SetEditorMode(false);
    EXPECT_EQ(Cell(3, 3)->GetText(), "kept");
}

TEST_F(HostileHandlerFaults, OpeningsWhoseScrollDeletesTheCurrentRowOpenNothingStale) {
    auto* Edit = Form.Add<TEdit>(0, 0, 100, 18);
    Edit->SetVisible(false);
    // The same scenario runs with the in-place editor and with the application edit control.
    for (const bool Control : {false, true}) {
        SCOPED_TRACE(Control ? "edit control" : "in-place editor");
        Grid->OnGetEditControl = [&](TCarrelon*, int, int, TWinControl*& C) {
            if (Control) C = Edit;
        };
        Place(2, 5);
        // With the current row 5 above top row 10, opening the editor scrolls. That scroll fires
        // OnTopLeftChanged, whose handler deletes the very row being opened.
        Grid->SetTopRow(10);  // the current row lies above the view
        Grid->OnTopLeftChanged = [this](TObject*) { Grid->DeleteRow(Grid->GetRow()); };
        Grid->SetEditorMode(true);
        Grid->OnTopLeftChanged = nullptr;
        // This fails only in the edit-control pass, when the grid reports an open editor while
        // holding no edit control.
        EXPECT_FALSE(Grid->GetEditorMode() &&
                     Internals().EditControlState().FEditControl == nullptr && Control);
        Grid->SetEditorMode(false);
        // After closing, no edit control may remain attached, whichever path the opening took.
        EXPECT_EQ(Internals().EditControlState().FEditControl, nullptr);
        std::string Why;
        EXPECT_TRUE(Access::CheckModelInvariants(Grid, &Why)) << Why;
    }
}

TEST_F(HostileHandlerFaults, ShiftTabFromTheFixedCornerWithoutTabStopsStays) {
    // Fixed row 0 and fixed column 0 make (0,0) the fixed corner. Clearing every column's tab stop
    // leaves nowhere for Tab to go.
    Grid->SetFixedCols(1);
    Grid->SetFixedRows(1);
    SetOption(cloTabThrough, true);
    for (int c = 0; c < Grid->GetColCount(); ++c)
        Grid->SetTabStops(c, false);
    Place(0, 0);
    // Both Shift+Tab and Tab must leave the current cell at (0,0).
    Press(VK_TAB, TShiftState{ssShift});
    EXPECT_EQ(Current(), (TGridCoord{0, 0}));
    Press(VK_TAB);
    EXPECT_EQ(Current(), (TGridCoord{0, 0}));
}

TEST_F(HostileHandlerFaults, AGridOnAPanelWithoutAFormTakesMousePresses) {
    auto Panel = std::make_unique<TPanel>(nullptr);
    Panel->SetBounds(30, 30, 300, 200);
    // The grid sits on a panel with no form above it. HandleNeeded creates the window, since no
    // shown form would do that.
    auto* G = new TCarrelon(Panel.get());
    G->SetParent(Panel.get());
    G->SetBounds(0, 0, 300, 200);
    Panel->SetVisible(true);
    Panel->HandleNeeded();
    ProcessPendingEvents();
    const TRect R = G->CellRect(2, 2);
    // Clicks the centre pixel of cell (2,2). The press must move the current cell there and focus
    // the grid.
    Click(G, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    ProcessPendingEvents();
    EXPECT_EQ(G->GetCol(), 2);
    EXPECT_EQ(G->GetRow(), 2);
    EXPECT_TRUE(G->Focused());
}

// ---- the harness ---------------------------------------------------------------------------

// A fresh grid on a shown form for one run, with content every operation finds something in:
// spreadsheet mode with a formula, texts that sort differently, a merged cell, a check box, a
// button, a hint, an application edit control handed out for column 4, a hidden column.
struct TScene {
    // Builds the scene on a form, fills it and focuses cell (1,2). cloAlwaysShowEditor is switched
    // on last, after focus and the current cell are set, and pending events are then run.
    explicit TScene(bool AlwaysShowEditor = false) {
        Grid = Form.Add<TTestGrid>(0, 0, 380, 280);
        Edit = Form.Add<TEdit>(0, 0, 80, 18);
        Edit->SetVisible(false);
        Mask = Form.Add<TMaskEdit>(0, 0, 80, 18);
        Mask->SetVisible(false);
        Mask->SetEditMask("00/00/0000;1;_");
        Other = Form.Add<TEdit>(0, 290, 80, 18);
        Preview = Form.Add<TImage>(0, 0, 10, 10);
        Preview->SetVisible(false);
        // 7 columns and 30 rows, with column 0 and row 0 fixed.
        Grid->SetColCount(7);
        Grid->SetRowCount(30);
        Grid->SetFixedCols(1);
        Grid->SetFixedRows(1);
        Grid->SetSpreadsheetEnabled(true);
        // Each cell gets (37·r + 11·c) mod 23, a value from 0 to 22. For example, (1,1) gives 48
        // mod 23 = 2 and (1,2) gives 85 mod 23 = 16, so neighbouring rows differ and a sort
        // reorders them.
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            for (int c = 1; c < Grid->GetColCount(); ++c)
                Grid->GetCells(c, r)->SetText(std::to_string((37 * r + 11 * c) % 23));
        Grid->GetCells(1, 1)->SetText("alpha beta");
        // These formulas reference other cells, so recalculation has dependencies to follow.
        Grid->GetCells(2, 1)->SetFormula("B2+C3");
        Grid->GetCells(3, 1)->SetFormula("C2*2");
        Grid->GetCells(5, 2)->SetCheckBox(true);
        Grid->GetCells(5, 3)->SetButton(true);
        Grid->GetCells(2, 3)->SetHint("a hint");
        Grid->MergeHoriz(2, 3, 5, ",");
        // Leaves a hidden column so that the ShowHiddenColumn operation has one to restore.
        Grid->HideColumn(6);
        Grid->SetSortColumn(1);
        Grid->SetSortOnClick(true);
        // Column and row moving are allowed so that the header drags in DragColumn and DragRow
        // move rather than only select.
        Grid->SetOptions(With(With(Grid->GetOptions(), cloColMoving, true), cloRowMoving, true));
        // Column 4 gets the plain TEdit, column 3 the mask edit, and every other column the
        // in-place editor.
        Grid->OnGetEditControl = [this](TCarrelon*, int ACol, int, TWinControl*& C) {
            if (ACol == 4) C = Edit;
            if (ACol == 3) C = Mask;
        };
        Grid->SetFocus();
        Grid->FocusCell(1, 2);
        if (AlwaysShowEditor) Grid->SetOptions(With(Grid->GetOptions(), cloAlwaysShowEditor, true));
        ProcessPendingEvents();
    }
    TCarrelonPrivate& Internals() const { return Access::Internals(Grid); }
    // Centre pixel of a cell, using integer halves. For example, Left 64 and Right 129 give X 96.
    TPoint Middle(int C, int R) const {
        const TRect Rc = Grid->CellRect(C, R);
        return {(Rc.Left + Rc.Right) / 2, (Rc.Top + Rc.Bottom) / 2};
    }
    // Serialises the whole grid through SaveToIniStrings, so two states can be compared as plain
    // text.
    std::string IniText() {
        TStringList L;
        Grid->SaveToIniStrings(&L);
        return L.GetText();
    }
    // Focuses the cell, opens the editor and types into whichever editor opened: the handed-out
    // control if there is one, otherwise the in-place editor.
    void OpenEditorWith(int C, int R, const AnsiString& Text) {
        Grid->FocusCell(C, R);
        Grid->SetEditorMode(true);
        // If the editor refused to open, nothing is typed and Prepare leaves the scene with no
        // editor open.
        if (!Grid->GetEditorMode()) return;
        if (TWinControl* C = Internals().EditControlState().FEditControl)
            TypeText(C, Text);
        else
            TypeText(Internals().EditorState().FInplaceEditor, Text);
        // Runs pending events so the typed text has arrived before the operation starts.
        ProcessPendingEvents();
    }

    TTestForm Form;
    TTestGrid* Grid = nullptr;
    TEdit* Edit = nullptr;
    TMaskEdit* Mask = nullptr;  // handed out for column 3: a date that must be whole
    TEdit* Other = nullptr;     // a control the focus can come from
    TImage* Preview = nullptr;
};

// One public operation: what it needs first, then the call; Run answers whether the operation
// reported success. Atomic ones leave the grid as it was when they report failure. Run sends
// input but leaves what it posts to the run (a handler may run the operation again).
struct TOperation {
    // Shown in traces and in failure messages.
    const char* Name;
    // Optional. It runs on the fresh scene before the depth and INI snapshots, so what it changes
    // counts as the starting state.
    std::function<void(TScene&)> Prepare;
    std::function<bool(TScene&)> Run;
    // Only the four loading operations set this. Their failure reports are checked for leaving the
    // grid unchanged.
    bool Atomic = false;
};

// Files the operations read and write, made once.
struct TFiles {
    // Declared first because members initialise in declaration order, and the file paths below are
    // built from this folder.
    TTempFolder Folder;
    std::string Csv = Folder.File("cells.csv");
    std::string Tab = Folder.File("cells.txt");
    std::string Workbook = Folder.File("in.xlsx");
    std::string Out = Folder.File("out");
    TFiles() {
        // The CSV includes a quoted field; the tab file is two rows of two cells.
        WriteBytes(Csv, "1,2,3\r\n4,\"five\",6\r\n");
        WriteBytes(Tab, "a\tb\r\nc\td\r\n");
    }
};
// A function-local static, made on first use and kept for the process, so every scene reads the
// same files. The test writes the workbook into it before any import runs.
TFiles& Files() {
    static TFiles F;
    return F;
}

// Key input has no success report, so this answers true. Whether the grid came out sound is judged
// afterwards by CheckSound.
bool Key(TScene& S, Word K, TShiftState Shift = {}) {
    PressKey(S.Grid, K, Shift);
    return true;
}

bool ClickAt(TScene& S, TPoint P, bool Double = false) {
    if (Double)
        DoubleClick(S.Grid, P.X, P.Y);
    else
        Click(S.Grid, P.X, P.Y);
    return true;
}

// Presses at From, moves to To in steps and releases there.
bool DragFromTo(TScene& S, TPoint From, TPoint To) {
    // Moves in three even steps with the left button flagged as held. For example, From.X 10 and
    // To.X 40 move through 20, 30 and 40.
    MouseDown(S.Grid, mbLeft, From.X, From.Y);
    for (int i = 1; i <= 3; ++i)
        MouseMove(S.Grid, From.X + (To.X - From.X) * i / 3, From.Y + (To.Y - From.Y) * i / 3,
                  TShiftState{ssLeft});
    MouseUp(S.Grid, mbLeft, To.X, To.Y);
    return true;
}

// Built once. No lambda captures anything; each one works only on the scene it is handed, so every
// run starts from a fresh grid.
const std::vector<TOperation>& Operations() {
    static const std::vector<TOperation> Ops = {
        // -- edits of cells and structure
        {"SetText", nullptr,
         [](TScene& S) {
             S.Grid->GetCells(1, 4)->SetText("=B2*2");
             return true;
         }},
        {"InsertRow", nullptr, [](TScene& S) { return S.Grid->InsertRow(2); }},
        {"InsertRowEx", nullptr, [](TScene& S) { return S.Grid->InsertRowEx(2, 2, true); }},
        {"DeleteRow", nullptr, [](TScene& S) { return S.Grid->DeleteRow(2); }},
        {"InsertColumn", nullptr, [](TScene& S) { return S.Grid->InsertColumn(1); }},
        {"DeleteColumn", nullptr, [](TScene& S) { return S.Grid->DeleteColumn(1); }},
        {"MoveRow", nullptr, [](TScene& S) { return S.Grid->MoveRow(2, 6); }},
        {"MoveColumn", nullptr, [](TScene& S) { return S.Grid->MoveColumn(1, 3); }},
        {"HideColumn", nullptr, [](TScene& S) { return S.Grid->HideColumn(1); }},
        {"ShowHiddenColumn", nullptr, [](TScene& S) { return S.Grid->ShowHiddenColumn(0) >= 0; }},
        {"SetRowCount", nullptr,
         [](TScene& S) {
             // Shrinks 30 rows to 3; current row 2 still fits.
             S.Grid->SetRowCount(3);
             return true;
         }},
        {"SetColCount", nullptr,
         [](TScene& S) {
             // Shrinks 7 columns to 2, which removes the hidden column and every handed-out editor
             // column.
             S.Grid->SetColCount(2);
             return true;
         }},
        {"SetFixedRows", nullptr,
         [](TScene& S) {
             S.Grid->SetFixedRows(3);
             return true;
         }},
        {"SetSpreadsheetHeaders", nullptr,
         [](TScene& S) {
             S.Grid->SetSpreadsheetHeaders(true);
             return true;
         }},
        {"Recalculate", nullptr, [](TScene& S) { return S.Grid->Recalculate(nullptr); }},
        // -- merges and sort
        {"MergeHoriz", nullptr, [](TScene& S) { return S.Grid->MergeHoriz(1, 3, 2, ","); }},
        {"MergeVert", nullptr, [](TScene& S) { return S.Grid->MergeVert(1, 2, 4, ","); }},
        {"MergeRect", nullptr,
         [](TScene& S) {
             return S.Grid->MergeRect(TRect{1, 2, 3, 5}, true, ",", ";");
         }},
        {"Split", nullptr, [](TScene& S) { return S.Grid->GetCells(2, 5)->Split(); }},
        {"Sort", nullptr, [](TScene& S) { return S.Grid->Sort(); }},
        // -- clipboard
        {"CopyToClipboard", nullptr, [](TScene& S) { return S.Grid->CopyToClipboard(); }},
        {"CutSelection", [](TScene& S) { S.Grid->SetSelection(1, 2, 3, 5); },
         [](TScene& S) { return S.Grid->GetSelectedCells()->CutToClipboard(); }},
        {"PasteCells",
         [](TScene& S) {
             S.Grid->SetSelection(1, 1, 3, 5);
             S.Grid->GetSelectedCells()->CopyToClipboard();
             S.Grid->FocusCell(2, 6);
         },
         [](TScene& S) { return S.Grid->PasteFromClipboard(); }},
        {"PasteText",
         [](TScene& S) {
             // Two rows of two tab-separated cells.
             Clipboard()->SetAsText("p\tq\r\nr\ts\r\n");
             S.Grid->FocusCell(1, 3);
         },
         [](TScene& S) { return S.Grid->PasteFromClipboard(); }},
        {"ClearSelection", [](TScene& S) { S.Grid->SetSelection(1, 2, 5, 5); },
         [](TScene& S) {
             S.Grid->ClearSelection();
             return true;
         }},
        // -- find and replace
        {"Find", nullptr, [](TScene& S) { return S.Grid->Find("1", TFindOptions{frDown}); }},
        {"FindAndReplaceAll", nullptr,
         [](TScene& S) {
             return S.Grid->FindAndReplace("1", "=B2", TFindOptions{frDown, frReplaceAll});
         }},
        // -- sizes
        {"AutoSizeColumns", nullptr, [](TScene& S) { return S.Grid->AutoSizeColumns(); }},
        {"AutoSizeRows", [](TScene& S) { S.Grid->GetCells(1, 2)->SetText("a\r\nb\r\nc"); },
         [](TScene& S) { return S.Grid->AutoSizeRows(); }},
        // -- printing
        {"Print", nullptr, [](TScene& S) { return S.Grid->Print() >= 0; }},
        {"PrintPreview", nullptr,
         [](TScene& S) { return S.Grid->PrintPreview(S.Preview, 1) >= 0; }},
        {"BeginContinueEndPrint", nullptr,
         [](TScene& S) {
             // A negative Top means the print job did not start, so there is nothing to end. A job
             // left open after the run is reported by RunOnce.
             const int Top = S.Grid->BeginPrint();
             if (Top < 0) return false;
             return S.Grid->EndPrint(Top, 0) >= 0;
         }},
        // -- INI, text, office, bitmap
        {"SaveToIniStrings", nullptr,
         [](TScene& S) {
             TStringList L;
             return S.Grid->SaveToIniStrings(&L);
         }},
        {"LoadFromIniStrings", nullptr,
         [](TScene& S) {
             // Saves and then loads the same text, so a successful load should leave the INI text
             // as it was.
             TStringList L;
             S.Grid->SaveToIniStrings(&L);
             return S.Grid->LoadFromIniStrings(&L);
         },
         true},
        {"SaveToStrings", nullptr,
         [](TScene& S) {
             TStringList L;
             return S.Grid->SaveToStrings(&L);
         }},
        {"LoadFromStrings", nullptr,
         [](TScene& S) {
             TStringList L;
             // The second row starts with a formula-like text, so loading can trigger
             // recalculation.
             L.SetText("x\ty\r\n=A1\tz\r\n");
             return S.Grid->LoadFromStrings(&L);
         },
         true},
        {"LoadFromCSV", nullptr, [](TScene& S) { return S.Grid->LoadFromCSV(Files().Csv); }, true},
        {"LoadFromTabDelimited", nullptr,
         [](TScene& S) { return S.Grid->LoadFromTabDelimited(Files().Tab); }, true},
        {"ExportToExcelFile", nullptr,
         [](TScene& S) { return S.Grid->ExportToExcelFile(Files().Out + ".xlsx"); }},
        {"ExportToWordFile", nullptr,
         [](TScene& S) { return S.Grid->ExportToWordFile(Files().Out + ".docx"); }},
        {"ImportFromExcelFile", nullptr,
         [](TScene& S) { return S.Grid->ImportFromExcelFile(Files().Workbook, Null); }},
        {"SaveToBitmap", nullptr,
         [](TScene& S) {
             TBitmap B;
             return S.Grid->SaveToBitmap(&B);
         }},
        {"CondenseColumnAttributes", nullptr,
         [](TScene& S) {
             S.Grid->CondenseColumnAttributes();
             return true;
         }},
        // -- the editor and an application edit control
        {"OpenEditor", nullptr,
         [](TScene& S) {
             S.Grid->SetEditorMode(true);
             // SetEditorMode reports nothing, so success is read back from GetEditorMode.
             return S.Grid->GetEditorMode();
         }},
        {"OpenEditorScrolled",
         [](TScene& S) {
             // The current row 2 lies above top row 12, so opening the editor has to scroll back
             // to it.
             S.Grid->FocusCell(1, 2);
             S.Grid->SetTopRow(12);
         },
         [](TScene& S) {
             S.Grid->SetEditorMode(true);
             return S.Grid->GetEditorMode();
         }},
        {"CommitEditor", [](TScene& S) { S.OpenEditorWith(1, 3, "=A1+7"); },
         [](TScene& S) {
             S.Grid->SetEditorMode(false);
             return !S.Grid->GetEditorMode();
         }},
        {"OpenEditControl", [](TScene& S) { S.Grid->FocusCell(4, 3); },
         [](TScene& S) {
             S.Grid->SetEditorMode(true);
             return S.Grid->GetEditorMode();
         }},
        {"CommitEditControl", [](TScene& S) { S.OpenEditorWith(4, 3, "control"); },
         [](TScene& S) {
             S.Grid->SetEditorMode(false);
             return !S.Grid->GetEditorMode();
         }},
        {"EscapeInEditor", [](TScene& S) { S.OpenEditorWith(1, 3, "typed"); },
         [](TScene& S) {
             // Escape goes straight to the in-place editor, as a user's key would.
             PressKey(S.Internals().EditorState().FInplaceEditor, VK_ESCAPE);
             return true;
         }},
        {"EnterInEditControl", [](TScene& S) { S.OpenEditorWith(4, 3, "typed"); },
         [](TScene& S) {
             PressKey(S.Edit, VK_RETURN);
             return true;
         }},
        {"HideGridWithEditControl", [](TScene& S) { S.OpenEditorWith(4, 3, "typed"); },
         [](TScene& S) {
             // Hides the grid while the application control holds typed text.
             S.Grid->SetVisible(false);
             return true;
         }},
        // -- keys
        {"KeyDown", nullptr, [](TScene& S) { return Key(S, VK_DOWN); }},
        {"KeyPageDown", nullptr, [](TScene& S) { return Key(S, VK_NEXT); }},
        {"KeyTab", nullptr, [](TScene& S) { return Key(S, VK_TAB); }},
        {"KeyShiftTab", nullptr, [](TScene& S) { return Key(S, VK_TAB, TShiftState{ssShift}); }},
        {"KeyShiftDown", nullptr, [](TScene& S) { return Key(S, VK_DOWN, TShiftState{ssShift}); }},
        {"KeyTypeChar", nullptr, [](TScene& S) { return Key(S, 'Q'); }},
        {"KeyDelete", [](TScene& S) { S.Grid->SetSelection(1, 2, 3, 4); },
         [](TScene& S) { return Key(S, VK_DELETE); }},
        {"KeyCtrlX", [](TScene& S) { S.Grid->SetSelection(1, 2, 3, 4); },
         [](TScene& S) { return Key(S, 'X', TShiftState{ssCtrl}); }},
        {"KeyCtrlV",
         [](TScene& S) {
             Clipboard()->SetAsText("v\tw");
             S.Grid->FocusCell(1, 2);
         },
         [](TScene& S) { return Key(S, 'V', TShiftState{ssCtrl}); }},
        {"KeySpaceOnButton", [](TScene& S) { S.Grid->FocusCell(5, 3); },
         [](TScene& S) { return Key(S, VK_SPACE); }},
        {"KeyF2", nullptr, [](TScene& S) { return Key(S, VK_F2); }},
        // -- the mouse
        {"ClickCell", nullptr, [](TScene& S) { return ClickAt(S, S.Middle(3, 3)); }},
        {"DoubleClickCell", nullptr, [](TScene& S) { return ClickAt(S, S.Middle(1, 3), true); }},
        {"ClickCheckBox", nullptr, [](TScene& S) { return ClickAt(S, S.Middle(5, 2)); }},
        {"ClickButton", nullptr, [](TScene& S) { return ClickAt(S, S.Middle(5, 3)); }},
        {"ClickSortHeader", nullptr, [](TScene& S) { return ClickAt(S, S.Middle(1, 0)); }},
        {"DragSelect", nullptr,
         [](TScene& S) { return DragFromTo(S, S.Middle(1, 2), S.Middle(3, 6)); }},
        {"DragColumn", [](TScene& S) { S.Grid->SetSortOnClick(false); },
         [](TScene& S) { return DragFromTo(S, S.Middle(1, 0), S.Middle(3, 0)); }},
        {"DragRow", nullptr,
         [](TScene& S) { return DragFromTo(S, S.Middle(0, 2), S.Middle(0, 5)); }},
        {"SizeColumn", nullptr,
         [](TScene& S) {
             // Grabs the right border of header cell (1,0), 4 pixels below its top, and drags it
             // 30 pixels to the right.
             const TRect R = S.Grid->CellRect(1, 0);
             return DragFromTo(S, {R.Right, R.Top + 4}, {R.Right + 30, R.Top + 4});
         }},
        {"SizeRowByDoubleClick", [](TScene& S) { S.Grid->GetCells(1, 2)->SetText("a\r\nb\r\nc"); },
         [](TScene& S) {
             // Double-clicks the bottom border of row 2's fixed cell, whose row Prepare gave three
             // lines of text.
             const TRect R = S.Grid->CellRect(0, 2);
             return ClickAt(S, {R.Left + 4, R.Bottom}, true);
         }},
        {"Wheel", nullptr,
         [](TScene& S) {
             const TPoint P = S.Middle(2, 2);
             Wheel(S.Grid, P.X, P.Y, -WHEEL_DELTA);
             return true;
         }},
        {"WheelOverEditControl", [](TScene& S) { S.OpenEditorWith(4, 3, "typed"); },
         [](TScene& S) {
             // The coordinates (4,4) are in the edit control's own client area, not the grid's.
             Wheel(S.Edit, 4, 4, -WHEEL_DELTA);
             return true;
         }},
        {"ClickElsewhereWithEditor", [](TScene& S) { S.OpenEditorWith(1, 3, "typed"); },
         [](TScene& S) { return ClickAt(S, S.Middle(2, 6)); }},
        {"CtrlClickSelected", [](TScene& S) { S.Grid->SetSelection(1, 2, 3, 4); },
         [](TScene& S) {
             const TPoint P = S.Middle(2, 3);
             Click(S.Grid, P.X, P.Y, TShiftState{ssCtrl});
             return true;
         }},
        // On the last row and column: a handler that shrinks the grid takes the target away.
        {"ShiftClickCorner", [](TScene& S) { S.Grid->SetRowCount(8); },
         [](TScene& S) {
             // Cell (5,7) is the last column before the hidden one, on the last of the 8 rows.
             const TPoint P = S.Middle(5, 7);
             Click(S.Grid, P.X, P.Y, TShiftState{ssShift});
             return true;
         }},
        {"RightClick", nullptr,
         [](TScene& S) {
             const TPoint P = S.Middle(2, 3);
             MouseDown(S.Grid, mbRight, P.X, P.Y);
             MouseUp(S.Grid, mbRight, P.X, P.Y);
             return true;
         }},
        {"WheelUp", [](TScene& S) { S.Grid->SetTopRow(8); },
         [](TScene& S) {
             // Top row 8 keeps row 9 in view; the wheel then scrolls upwards.
             const TPoint P = S.Middle(2, 9);
             Wheel(S.Grid, P.X, P.Y, WHEEL_DELTA);
             return true;
         }},
        {"SizeRow", nullptr,
         [](TScene& S) {
             const TRect R = S.Grid->CellRect(0, 2);
             return DragFromTo(S, {R.Left + 4, R.Bottom}, {R.Left + 4, R.Bottom + 25});
         }},
        {"FocusFromAnotherControl", [](TScene& S) { S.Other->SetFocus(); },
         [](TScene& S) {
             S.Grid->SetFocus();
             return true;
         }},
        {"SelectInEditor", [](TScene& S) { S.OpenEditorWith(1, 3, "some text"); },
         [](TScene& S) { return S.Grid->SetEditorSelection(0, 4); }},
        {"CommitInvalidMask", [](TScene& S) { S.OpenEditorWith(3, 3, "12"); },
         [](TScene& S) {
             S.Grid->SetEditorMode(false);
             return !S.Grid->GetEditorMode();
         }},
        {"ShowHint", nullptr,
         [](TScene& S) {
             // Points the input state at the hinted cell directly instead of moving the mouse,
             // then sends CM_HINTSHOW. A zero result counts as success.
             S.Internals().InputState().FHintCell = S.Grid->GetCells(2, 3);
             THintInfo Info;
             Info.HintStr = S.Grid->GetHint();
             return S.Grid->Perform(CM_HINTSHOW, 0, reinterpret_cast<std::intptr_t>(&Info)) == 0;
         }},
        {"PastePicture",
         [](TScene& S) {
             // Puts a 5×4 bitmap on the clipboard, so the paste meets a picture instead of text.
             TBitmap B;
             B.SetSize(5, 4);
             Clipboard()->Assign(&B);
             S.Grid->FocusCell(1, 2);
         },
         [](TScene& S) { return S.Grid->PasteFromClipboard(); }},
        {"SetTallText", nullptr,
         [](TScene& S) {
             S.Grid->GetCells(1, 3)->SetText("a\r\nb\r\nc\r\nd");
             return true;
         }},
    };
    return Ops;
}

// What one run saw and what went wrong.
struct TRunResult {
    // Filled only by the recording run; it decides which events get hostile runs.
    std::set<std::string> Heard;  // events fired (the recording run)
    std::vector<std::string> Faults;
    // True when an EHostileHandler reached the test or the application's exception handler counted
    // one.
    bool Raised = false;
};

// Every state the grid raises around a handler call must be back where it was.
void CheckSound(TScene& S, int Depth, std::vector<std::string>& Faults) {
    // Each Expect records a message instead of failing at once, so one run reports every broken
    // state together.
    TCarrelonPrivate& P = S.Internals();
    auto Expect = [&](bool Ok, const std::string& What) {
        if (!Ok) Faults.push_back(What);
    };
    // Depth is the lock count measured before the run, so a lock held by the scene itself is not
    // counted as left over.
    Expect(P.FUpdateCount == Depth, "update lock at " + std::to_string(P.FUpdateCount));
    Expect(!P.PaintState().FRedrawOff, "the lock's redraw switch left off");
    // A hidden grid passes; a visible grid must have a visible window.
    Expect(!S.Grid->GetVisible() || IsWindowVisible(S.Grid->GetHandle()), "redraw left off");
    Expect(!P.EditorState().FCancelEdit, "FCancelEdit set");
    Expect(!P.EditorState().FClosingEditor, "FClosingEditor set");
    Expect(!P.EditControlState().FClosingEditControl, "FClosingEditControl set");
    Expect(!P.EditorState().FHidingEditor, "FHidingEditor set");
    Expect(!P.EditorState().FPlacingEditor, "FPlacingEditor set");
    Expect(!P.EditorState().FEditorResizingRow, "FEditorResizingRow set");
    Expect(!P.FMuteRowHeightsChanged, "row-height notifications left muted");
    Expect(!P.InputState().FMouseButtonDown, "FMouseButtonDown set");
    Expect(!P.StructureState().FSorting, "FSorting set");
    Expect(!P.ClipboardState().FPasting, "FPasting set");
    Expect(!P.ExchangeState().FIniLoading, "FIniLoading set");
    Expect(!P.ExchangeState().FRenderingBitmap, "FRenderingBitmap set");
    Expect(!P.EditorState().FRefocusing, "FRefocusing set");
    Expect(P.EditorState().FCommitCell == nullptr, "FCommitCell left");
    Expect(P.FWatchedCells.empty(), "watched cells left");
    Expect(S.Grid->FGridState == gsNormal, "the grid's mouse state left");
    // An edit control may be held only while an editor is showing.
    Expect(P.EditControlState().FEditControl == nullptr || P.EditorState().FEditorShowing,
           "an edit control kept while closed");
    Expect(P.EditorState().FEditorShowing || !S.Edit->GetVisible(), "the edit control left shown");
    const int Col = S.Grid->GetCol(), Row = S.Grid->GetRow();
    // A row of -1 means there is no current cell. Otherwise both indices must lie inside the
    // counts: after SetColCount(2), Col must be 0 or 1.
    Expect(Row == -1 ||
               (Col >= 0 && Col < S.Grid->GetColCount() && Row >= 0 && Row < S.Grid->GetRowCount()),
           "current cell outside the grid");
    std::string Why;
    Expect(Access::CheckModelInvariants(S.Grid, &Why), "model unsound: " + Why);
}

// One run of Op: with a recording handler on every event (Event nil), or with a hostile one on
// Event.
TRunResult RunOnce(const TOperation& Op, const THostileEvent* Event, THostility H,
                   bool AlwaysShowEditor) {
    // HOSTILE_VERBOSE names each run before it starts, for a run the sanitizer stops.
    if (std::getenv("HOSTILE_VERBOSE") != nullptr)
        std::cerr << "[ hostile  ] " << Op.Name << (AlwaysShowEditor ? " (editor shown)" : "")
                  << " / " << (Event ? Event->Name : "recording") << " / " << HostilityName(H)
                  << std::endl;
    TRunResult Result;
    // A fresh scene each run, so no earlier handler's damage carries over.
    TScene S(AlwaysShowEditor);
    if (Op.Prepare) Op.Prepare(S);
    ProcessPendingEvents();
    // Taken after Prepare and its pending events, so only the operation itself is measured.
    const int Depth = S.Internals().FUpdateCount;
    std::string IniBefore;
    if (Op.Atomic) {
        // The snapshot for the atomicity check. Pending events run again so nothing the snapshot
        // queued falls into the run.
        IniBefore = S.IniText();
        ProcessPendingEvents();
    }
    int Reported = 0;
    // Exceptions raised inside posted messages end up at the application handler rather than the
    // try below. They are counted here and folded into Raised later.
    Application()->OnException = [&](TObject*, const std::exception&) { ++Reported; };
    auto Counter = std::make_shared<THostileCounter>();
    if (Event == nullptr) {
        for (const THostileEvent& E : HostileEvents())
            E.Install(S.Grid, [&Result, Name = std::string(E.Name)](
                                  TCarrelon*, const THostileGiven&) { Result.Heard.insert(Name); });
    } else {
        // The hook gets the behaviour, a counter shared with it, and a callback that runs the
        // operation again on the same scene, for the behaviour that re-enters.
        Event->Install(S.Grid, HostileHook(H, 1, Counter, [&S, &Op] { Op.Run(S); }));
    }
    bool Ok = false;
    try {
        Ok = Op.Run(S);
        ProcessPendingEvents();
    } catch (const EHostileHandler&) {
        Result.Raised = true;
    } catch (const std::exception& E) {
        Result.Faults.push_back(std::string("raised ") + E.what());
    }
    // Removes every handler before the checks, so the editor close at the end fires nothing
    // hostile.
    ClearAllEvents(S.Grid);
    // Aborting the open job frees the shared printer for the next run.
    if (Printer()->GetPrinting()) {
        Result.Faults.push_back("a print job left open");
        Printer()->Abort();
    }
    ProcessPendingEvents();
    Application()->OnException = nullptr;
    Result.Raised = Result.Raised || Reported > 0;
    CheckSound(S, Depth, Result.Faults);
    // Atomicity is judged only for a failure report without a raise, and only for the recording
    // run or a raising handler. The shrinking, re-running and freeing handlers change the grid
    // themselves.
    if (Op.Atomic && !Ok && !Result.Raised && (Event == nullptr || H == THostility::Raise) &&
        S.IniText() != IniBefore)
        Result.Faults.push_back("reported failure but changed the grid");
    // The editor closes cleanly afterwards, and the grid goes with nothing left over.
    S.Grid->SetEditorMode(false);
    ProcessPendingEvents();
    CheckSound(S, Depth, Result.Faults);
    return Result;
}

TEST(HostileHandlers, NoHandlerLeavesTheGridLockedOrUnsound) {
    TStandInPrinterScope StandIn(StandInPage(96, 800, 1000));
    TOleTestState Ole;
    // OLE is set up around the whole test for the office export and import operations.
    Ole.Begin();
    {
        // The workbook the import reads.
        TScene S;
        // Writes the workbook that ImportFromExcelFile reads. If the export fails, the whole test
        // stops here.
        ASSERT_TRUE(S.Grid->ExportToExcelFile(Files().Workbook));
    }
    int Pairs = 0, Runs = 0;
    std::map<std::string, int> EventsHeard;
    // Every operation on the plain grid with every behaviour, and once more with an editor
    // that always shows (closed before and opened after most operations, with its own events)
    // with the two behaviours that most often meet a restore: raising and shrinking.
    for (const bool Shown : {false, true}) {
        for (const TOperation& Op : Operations()) {
            const std::string Name = std::string(Op.Name) + (Shown ? " (editor shown)" : "");
            SCOPED_TRACE(Name);
            // The recording run. The behaviour only names the run in the verbose log, because the
            // atomicity check's condition already holds when there is no event.
            const TRunResult Probe = RunOnce(Op, nullptr, THostility::Raise, Shown);
            for (const std::string& F : Probe.Faults)
                ADD_FAILURE() << Name << " without hostile handlers: " << F;
            for (const THostileEvent& E : HostileEvents()) {
                // Only events the operation fired in the recording run are tried.
                if (Probe.Heard.count(E.Name) == 0) continue;
                ++Pairs;
                ++EventsHeard[E.Name];
                // Each heard event runs once per behaviour. For example, an operation that heard 3
                // events adds 3 pairs, and on the shown pass only 3 × 2 runs.
                for (THostility H : AllHostilities) {
                    if (Shown && H != THostility::Raise && H != THostility::Shrink) continue;
                    ++Runs;
                    const TRunResult R = RunOnce(Op, &E, H, Shown);
                    for (const std::string& F : R.Faults)
                        ADD_FAILURE() << Name << " with an " << E.Name << " handler that "
                                      << HostilityName(H) << ": " << F;
                }
            }
        }
    }
    Ole.End();
    // Reports the coverage: operations, events heard, pairs and runs. It then names each event
    // that no operation fired.
    std::cout << "[ hostile  ] " << Operations().size() << " operations (twice), "
              << EventsHeard.size() << " of " << HostileEvents().size() << " events, " << Pairs
              << " operation x event pairs, " << Runs << " runs\n";
    for (const THostileEvent& E : HostileEvents())
        if (EventsHeard.count(E.Name) == 0)
            std::cout << "[ hostile  ] not fired: " << E.Name << "\n";
    ::testing::Test::RecordProperty("OperationEventPairs", Pairs);
    ::testing::Test::RecordProperty("Runs", Runs);
}

}  // namespace
}  // namespace carrelon::test
