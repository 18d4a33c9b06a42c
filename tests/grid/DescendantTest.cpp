// What a descendant of the control and an application reach: the workers a descendant overrides
// run for the operations behind them, and the editor gate an application calls before its own
// work.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Lists.h"
#include "tests/support/ControlsTestSupport.h"
#include "tests/support/GridFixture.h"

namespace carrelon::test {
namespace {

// Records each worker call, then does the control's own work.
class TWorkerGrid : public TCarrelon {
public:
    using TCarrelon::TCarrelon;
    // Names of the workers reached, in call order. The loop clears it before each case, so each
    // operation's list is checked on its own.
    std::vector<std::string> Calls;

protected:
    // Each override records its name and then forwards to the base worker. Because of that
    // forwarding, the grid changes as it would without the descendant, and the final counts at the
    // end of the test depend on it.
    bool DoInsertRow(int ARow, bool CreateCells) override {
        Calls.push_back("DoInsertRow");
        return TCarrelon::DoInsertRow(ARow, CreateCells);
    }
    void DoDeleteRow(int ARow) override {
        Calls.push_back("DoDeleteRow");
        TCarrelon::DoDeleteRow(ARow);
    }
    bool DoMoveRow(int FromIndex, int ToIndex) override {
        Calls.push_back("DoMoveRow");
        return TCarrelon::DoMoveRow(FromIndex, ToIndex);
    }
    bool DoMoveColumn(int FromIndex, int ToIndex) override {
        Calls.push_back("DoMoveColumn");
        return TCarrelon::DoMoveColumn(FromIndex, ToIndex);
    }
    bool InsertColumnObject(int ACol) override {
        Calls.push_back("InsertColumnObject");
        return TCarrelon::InsertColumnObject(ACol);
    }
    int DoPrint(TCanvas* Canvas, int APage, int AMode, int ATop, int FromCol, int FromRow,
                int ToCol, int ToRow, double AFraction) override {
        Calls.push_back("DoPrint");
        return TCarrelon::DoPrint(Canvas, APage, AMode, ATop, FromCol, FromRow, ToCol, ToRow,
                                  AFraction);
    }
    bool DoSaveToIniFile(const AnsiString& FileName, TStrings* Strings) override {
        Calls.push_back("DoSaveToIniFile");
        return TCarrelon::DoSaveToIniFile(FileName, Strings);
    }
    bool DoLoadFromIniFile(const AnsiString& FileName, TStrings* Strings) override {
        Calls.push_back("DoLoadFromIniFile");
        return TCarrelon::DoLoadFromIniFile(FileName, Strings);
    }
};

// Each case passes only if its public operation reports success and reaches exactly one worker,
// exactly once: the one paired with it.
TEST(Descendant, OverriddenWorkersRunForTheirOperations) {
    TTestForm Form;
    auto* G = Form.Add<TWorkerGrid>(0, 0, 300, 200);
    G->SetColCount(4);
    G->SetRowCount(4);
    TStringList Ini;
    struct Case {
        const char* Operation;
        std::function<bool()> Run;
        const char* Worker;
    };
    // The cases run in this order on one grid, so their effects add up. Rows go 4 → 5 (InsertRow)
    // → 6 (InsertRowEx) → 5 (DeleteRow), and columns go 4 → 5 (InsertColumn). LoadFromIniStrings
    // reads back what SaveToIniStrings wrote into Ini just before it.
    const Case Cases[] = {
        {"InsertRow", [&] { return G->InsertRow(1); }, "DoInsertRow"},
        {"InsertRowEx", [&] { return G->InsertRowEx(1, 1, true); }, "DoInsertRow"},
        {"DeleteRow", [&] { return G->DeleteRow(2); }, "DoDeleteRow"},
        {"MoveRow", [&] { return G->MoveRow(1, 3); }, "DoMoveRow"},
        {"MoveColumn", [&] { return G->MoveColumn(1, 2); }, "DoMoveColumn"},
        {"InsertColumn", [&] { return G->InsertColumn(1); }, "InsertColumnObject"},
        {"PrintPreview", [&] { return G->PrintPreview(nullptr, 1) > 0; }, "DoPrint"},
        {"SaveToIniStrings", [&] { return G->SaveToIniStrings(&Ini); }, "DoSaveToIniFile"},
        {"LoadFromIniStrings", [&] { return G->LoadFromIniStrings(&Ini); }, "DoLoadFromIniFile"},
    };
    for (const Case& C : Cases) {
        G->Calls.clear();
        EXPECT_TRUE(C.Run()) << C.Operation;
        // Comparing against a one-element vector fails if the worker ran twice or if any other
        // recorded worker also ran.
        EXPECT_EQ(G->Calls, std::vector<std::string>{C.Worker}) << C.Operation;
    }
    // The base workers did the work: two rows in, one out, one column in.
    EXPECT_EQ(G->GetRowCount(), 5);
    EXPECT_EQ(G->GetColCount(), 5);
}

// CheckEditorMode answers false when no editor is open, or when the open one closes on the call.
// It answers true while the editor stays open.
TEST(Descendant, ApplicationGatesItsOwnWorkOnTheEditor) {
    TTestForm Form;
    auto* G = Form.Add<TCarrelon>(0, 0, 300, 200);
    // Adds cloEditing so that an editor can open at all.
    G->SetOptions(G->GetOptions() + TCarrelonOptions{cloEditing});
    EXPECT_FALSE(G->CheckEditorMode()) << "no editor: the work may go on";
    EXPECT_FALSE(G->IsActiveControl());
    // Focus only takes effect once pending events have run, hence ProcessPendingEvents before the
    // second IsActiveControl check.
    G->SetFocus();
    ProcessPendingEvents();
    EXPECT_TRUE(G->IsActiveControl());
    OpenEditorThatStaysOpen(G);
    EXPECT_TRUE(G->CheckEditorMode()) << "the application refuses to leave the cell";
    EXPECT_TRUE(G->GetEditorMode());
    // Dropping the OnCellChanged handler lets the next CheckEditorMode commit the typed text and
    // close the editor.
    G->OnCellChanged = nullptr;
    EXPECT_FALSE(G->CheckEditorMode());
    EXPECT_FALSE(G->GetEditorMode());
    EXPECT_EQ(G->GetCells(1, 1)->GetText(), "x") << "committed";
    // With cloAlwaysShowEditor set, CheckAlwaysShowEditor reopens an editor that was explicitly
    // closed, as an application would after its own work.
    G->SetOptions(G->GetOptions() + TCarrelonOptions{cloAlwaysShowEditor});
    G->SetEditorMode(false);
    G->CheckAlwaysShowEditor();
    EXPECT_TRUE(G->GetEditorMode()) << "reopened after the work";
}

}  // namespace
}  // namespace carrelon::test
