// Application-supplied edit controls: opening one over the current cell (its parent, options,
// text, bounds, the row and column growth and scrolling it asks for, focus and hook), closing it
// (validation, text out, the application's say, commit), keeping it on its cell when the grid
// moves or scrolls, and the lifetimes of the control and the grid, neither of which owns the
// other.
#include <algorithm>

#include "grid/CarrelonPrivate.h"
#include "grid/ScopeExit.h"
#include "grid/editing/EditControlRoutines.h"
#include "grid/editing/EditControlState.h"
#include "grid/editing/EditorState.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinUser.h"
#include "platform/graphics/Graphics.h"

namespace carrelon {

namespace {

// Whether C, shown on Parent, could take the focus.
bool CanFocusOn(const TWinControl* C, const TWinControl* Parent) {
    const TCustomForm* Form = GetParentForm(Parent);
    if (Form == nullptr || !C->GetEnabled()) return false;
    for (const TControl* P = Parent; P != nullptr && P != Form; P = P->GetParent())
        if (!P->GetVisible() || !P->GetEnabled()) return false;
    return true;
}

// Whether the window with the focus is C or lies inside it.
bool HoldsFocus(const TWinControl* C) {
    const TWinControl* F = FindControl(GetFocus());
    return F != nullptr && C->ContainsControl(F);
}

}  // namespace

TWinControl* TCarrelonPrivate::EditControl() const {
    return EditControlState().FEditControl;
}

int TCarrelonPrivate::TEditControlState::EditControlBorder() const {
    return q->GetBorderWidthNC();
}

// ---- opening ------------------------------------------------------------------------------

void TCarrelonPrivate::TEditControlState::ShowEditControl(const AnsiString& Text, const TRect& R,
                                                          int ScrollTo) {
    TWinControl* C = FEditControl;
    TWinControl* Parent = q->GetParent();
    // A control that could not take the focus would be left shown and unhooked half-way:
    // nothing opens.
    if (Parent == nullptr || !CanFocusOn(C, Parent)) {
        if (C->GetVisible() && C->GetParent() == Parent) C->SetVisible(false);
        FEditControl = nullptr;
        return;
    }
    const int Col = q->GetCol();
    const int Row = q->GetRow();
    TCarrelonCell* Cell = q->GetCells(Col, Row);
    // The grid hears when the application frees the control.
    C->FreeNotification(q);
    // Handlers of the text, the growth and the scrolls below may free the control, open an
    // editor, move the current cell or free its cell: the opening goes on only with the same
    // control on the same slot, its cell looked up again; otherwise nothing opens.
    const auto Abandon = [&] {
        if (C->GetVisible() && C->GetParent() == Parent) C->SetVisible(false);
        C->RemoveFreeNotification(q);
        FEditControl = nullptr;
    };
    const auto StillCurrent = [&] {
        if (FEditControl != C || d->EditorState().FEditorShowing) return false;
        if (q->GetCol() == Col && q->GetRow() == Row) {
            Cell = q->GetCells(Col, Row);
            return true;
        }
        Abandon();
        return false;
    };

    // A handler that raises on the way leaves nothing open.
    try {
        if (C->GetParent() != Parent) C->SetParent(Parent);
        C->HandleNeeded();
        C->SetTabStop(false);
        if (d->FEditControlOptions.Contains(ecoUseEditColor)) C->SetColor(d->FEditColor);
        if (d->FEditControlOptions.Contains(ecoMakeFlat)) {
            C->SetCtl3D(false);
            C->RecreateWnd();
        }
        if (d->FEditControlOptions.Contains(ecoUseCellFont)) C->SetFont(Cell->CalcFont());
        if (d->FEditControlOptions.Contains(ecoUseEditFontColor))
            C->GetFont()->SetColor(d->FEditFontColor);
        C->SetAlign(alNone);

        AnsiString Value = Text;
        SetEditControlText(Value);
        if (!StillCurrent()) return;
        FEditControlFilledText = Text;
        FEditControlFilledResult = EditControlText();

        const int b = EditControlBorder();
        int X = R.Left;
        int Y = R.Top;
        C->SetBounds(q->GetLeft() + b + X, q->GetTop() + b + Y, R.Width(), R.Height());
        bool Scrolled = false;
        // A control that keeps a natural height taller than the row: the row grows, and the view
        // scrolls further (straight to the first top row that lets it fit) when it reaches below.
        int Top = ScrollTo;
        if (C->GetHeight() > R.Height()) {
            if (d->FEditControlOptions.Contains(ecoAutoIncreaseRowHeight)) {
                q->SetRowHeights(Row, C->GetHeight() + q->GetGridLineWidth());
                if (!StillCurrent()) return;
            }
            const int Lift = C->GetHeight() + Y - q->GetClientHeight();
            if (Cell->Row >= d->FOwnFixedRows && Top < Cell->Row && Lift > 0)
                Top = TEditorState::FirstIndexLifting(q->RowAxis(), Top, Cell->Row, Lift);
        }
        if (const int Before = q->GetTopRow(); Top != Before) {
            q->SetTopRow(Top);
            if (!StillCurrent()) return;
            if (q->GetTopRow() != Before) {
                Scrolled = true;
                Y = d->GetY(Cell->Row);
            }
        }
        if (R.Width() < C->GetWidth()) {
            if (d->FEditControlOptions.Contains(ecoAutoIncreaseColumnWidth)) {
                TCarrelonCol* Column = d->FCols[static_cast<std::size_t>(Col)];
                Column->SetWidth(C->GetWidth() + Column->GetGridLineWidth());
                if (!StillCurrent()) return;
            }
            const int StartCol = Cell->GetStartCol();
            const int Left = q->GetLeftCol();
            const int Lift = C->GetWidth() + X - q->GetClientWidth();
            if (StartCol >= q->GetFixedCols() && Left < StartCol && Lift > 0) {
                q->SetLeftCol(TEditorState::FirstIndexLifting(q->ColAxis(), Left, StartCol, Lift));
                if (!StillCurrent()) return;
                if (q->GetLeftCol() != Left) {
                    Scrolled = true;
                    X = d->GetX(StartCol);
                }
            }
        }
        if (Scrolled)
            C->SetBounds(q->GetLeft() + b + X, q->GetTop() + b + Y, R.Width(), R.Height());

        C->BringToFront();
        Parent->DisableAlign();
        bool Focused = true;
        {
            TScopeExit Align([Parent] { Parent->EnableAlign(); });
            C->SetVisible(true);
            try {
                C->SetFocus();
            } catch (const Exception&) {
                Focused = false;
            }
        }
        if (!StillCurrent()) return;
        if (!Focused) {
            // Refused by the framework after all: hidden again, and nothing opens.
            Abandon();
            return;
        }
        // Shown, yet skipped by the parent's alignment and tab-order search.
        C->SetVisibleMark(false);
        HookEditControl();
        d->EditorState().FEditorShowing = true;
    } catch (...) {
        if (FEditControl == C && !d->EditorState().FEditorShowing) Abandon();
        throw;
    }
}

void TCarrelonPrivate::TEditControlState::HookEditControl() {
    TWinControl* C = FEditControl;
    FSavedEditControlWndProc = C->GetWindowProc();
    // The hook reads nothing of itself after the grid's procedure returns: a close run by the
    // message may replace it meanwhile.
    C->SetWindowProc(
        [P = d](TMessage& Message) { P->EditControlState().EditControlWndProc(Message); });
}

void TCarrelonPrivate::TEditControlState::UnhookEditControl() {
    FEditControl->SetWindowProc(FSavedEditControlWndProc);
}

// ---- closing ------------------------------------------------------------------------------

bool TCarrelonPrivate::TEditControlState::CloseEditControl() {
    TWinControl* C = FEditControl;
    const int Col = q->GetCol();
    const int Row = q->GetRow();
    AnsiString Text;
    if (!d->EditorState().FCancelEdit) {
        UnhookEditControl();
        // The control's own exit processing validates it, without the application's OnExit.
        AnsiString Error;
        bool Valid = true;
        {
            TNotifyEvent OnExit = std::move(C->OnExit);
            C->OnExit = nullptr;
            TScopeExit Reattach([&] {
                if (FEditControl == C) C->OnExit = std::move(OnExit);
            });
            try {
                C->Perform(CM_EXIT, 0, 0);
            } catch (const Exception& E) {
                Valid = false;
                Error = E.Message;
            }
        }
        if (FEditControl != C) return !d->EditorState().FEditorShowing;  // freed meanwhile
        if (!Valid) {
            HookEditControl();
            if (q->OnEditControlValidateError) q->OnEditControlValidateError(q, Col, Row, Error);
            return false;
        }
        // The result handler always sees the control's own text. A control left as it was
        // filled gives back the text it was filled with whatever the handler answers: nothing
        // is rewritten, also where the control could not hold that text or showed it
        // translated by OnGetEditControlText.
        Text = EditControlText();
        const bool Unchanged = Text == FEditControlFilledResult;
        if (q->OnGetEditControlResult) q->OnGetEditControlResult(q, Col, Row, C, Text);
        if (FEditControl != C) return !d->EditorState().FEditorShowing;
        if (Unchanged) Text = FEditControlFilledText;
        if (Text != d->EditorState().FEditOldText) {
            bool AllowExit = true;
            const AnsiString Typed = Text;
            {
                d->EditorState().FClosingEditor = true;
                TScopeExit Closing([this] { d->EditorState().FClosingEditor = false; });
                q->CellChanged(Col, Row, d->EditorState().FEditOldText, Text, AllowExit);
            }
            if (FEditControl != C) return !d->EditorState().FEditorShowing;
            if (Text != Typed) {
                AnsiString Value = Text;
                SetEditControlText(Value);
                if (FEditControl != C) return !d->EditorState().FEditorShowing;
                FEditControlFilledText = Text;
                FEditControlFilledResult = EditControlText();
            }
            if (!AllowExit) {
                HookEditControl();
                return false;
            }
        }
    }
    const bool Commit = !d->EditorState().FCancelEdit && Text != d->EditorState().FEditOldText;
    TCarrelonCell* Cell = q->GetCells(Col, Row);
    d->EditorState().FEditorShowing = false;
    {
        FClosingEditControl = true;
        TScopeExit Closing([this] { FClosingEditControl = false; });
        const bool HadFocus = HoldsFocus(C);
        C->SetVisibleMark(true);
        C->SetVisible(false);
        if (d->EditorState().FCancelEdit) UnhookEditControl();
        FEditControl = nullptr;
        C->RemoveFreeNotification(q);
        if (HadFocus && q->CanFocus()) q->SetFocus();
    }
    // A press on another cell closed it: the row is fitted when the button comes up.
    d->EditorState().EndEdit(Cell, Text, Commit, Col, Row, d->MouseButtonDown());
    return true;
}

void TCarrelonPrivate::TEditControlState::EditControlFreed() {
    FEditControl = nullptr;
    if (!d->EditorState().FEditorShowing) return;
    d->EditorState().FEditorShowing = false;
    const int Col = q->GetCol();
    const int Row = q->GetRow();
    d->EditorState().EndEdit(q->GetCells(Col, Row), {}, false, Col, Row, false);
}

void TCarrelonPrivate::ReleaseEditControl() {
    TWinControl* C = EditControlState().FEditControl;
    if (C == nullptr) return;
    EditControlState().FEditControl = nullptr;
    EditorState().FEditorShowing = false;
    if (EditControlState().FSavedEditControlWndProc)
        C->SetWindowProc(EditControlState().FSavedEditControlWndProc);
    C->SetVisibleMark(true);
    C->SetVisible(false);
    C->RemoveFreeNotification(q);
}

void TCarrelonPrivate::TEditControlState::SetEditControlFontColor(TColor Value) {
    if (FEditControl != nullptr) FEditControl->GetFont()->SetColor(Value);
}

// ---- following the cell -------------------------------------------------------------------

void TCarrelonPrivate::TEditControlState::PlaceEditControlAfterScroll() {
    TWinControl* C = FEditControl;
    HWND Window = C->GetHandle();
    const TRect R = q->CellRect(q->GetCol(), q->GetRow());
    if (R.IsEmpty()) {
        SetWindowPos(Window, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        return;
    }
    const int b = EditControlBorder();
    SetWindowPos(Window, nullptr, R.Left + q->GetLeft() + b, R.Top + q->GetTop() + b, R.Width(),
                 R.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (C->GetTop() + C->GetHeight() - b - q->GetTop() > q->GetClientHeight()) {
        SetWindowPos(Window, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        return;
    }
    SetWindowPos(Window, nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    if (q->HandleAllocated() && GetFocus() == q->GetHandle()) WindowsSetFocus(Window);
}

void TCarrelonPrivate::TEditControlState::AdjustEditControl() {
    TWinControl* C = FEditControl;
    if (!d->EditorState().FEditorShowing || C == nullptr) return;
    TRect R = q->CellRect(q->GetCol(), q->GetRow());
    if (R.IsEmpty()) {
        R = {};
    } else {
        const int b = EditControlBorder();
        R = {R.Left + q->GetLeft() + b, R.Top + q->GetTop() + b, R.Right + q->GetLeft() + b,
             R.Bottom + q->GetTop() + b};
        int Least = 0;
        if (dynamic_cast<const TCustomCombo*>(C) != nullptr)
            Least = ComboEditHeight(C);
        else if (C->ClassName() == "TCSpinEdit")
            Least = SpinEditHeight(C);
        if (R.Height() < Least) {
            // No room below the cell: collapsed rather than reaching over the grid's edge.
            if (q->GetClientHeight() + b + q->GetTop() < Least + R.Top)
                R = {};
            else
                R.Bottom = R.Top + Least;
        }
    }
    if (!(R == C->GetBoundsRect())) C->SetBounds(R.Left, R.Top, R.Width(), R.Height());
}

void TCarrelon::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomGrid::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (!d || d->Loading() || d->Designing() || d->IniLoading()) return;
    d->EditControlState().AdjustEditControl();
}

}  // namespace carrelon
