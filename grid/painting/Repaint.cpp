// When the grid may paint: the update lock that bulk operations nest in, the guarded Paint,
// Update and Invalidate, background erasing, and the scroll-bar notification.
#include "grid/CarrelonPrivate.h"
#include "grid/ScopeExit.h"
#include "grid/painting/PaintState.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Messages.h"
#include "platform/controls/WinUser.h"

namespace carrelon {

int TCarrelon::DisableControls() {
    if (d->CheckEditorMode()) return d->FUpdateCount;
    ++d->FUpdateCount;
    if (d->FUpdateCount == 1 && !d->PaintState().FRedrawOff && GetVisible() && HandleAllocated() &&
        IsWindowVisible(GetHandle())) {
        Perform(WM_SETREDRAW, 0, 0);
        d->PaintState().FRedrawOff = true;
    }
    return d->FUpdateCount;
}

int TCarrelon::EnableControls() {
    if (d->FUpdateCount <= 0) return 0;
    if (--d->FUpdateCount > 0) return d->FUpdateCount;
    d->PaintState().FitRowsAfterLock();
    d->ShowScrollBarsLater();
    // Redraw comes back on only where the lock switched it off.
    if (d->PaintState().FRedrawOff) {
        d->PaintState().FRedrawOff = false;
        Perform(WM_SETREDRAW, 1, 0);
    }
    if (GetVisible() && HandleAllocated()) {
        // Whatever was marked during the lock is dropped: the whole window repaints once.
        ValidateRect(GetHandle(), nullptr);
        d->PaintState().FSkipErase = true;
        Invalidate();
        d->CheckAlwaysShowEditor();
    }
    return 0;
}

void TCarrelonPrivate::SkipNextErase() {
    PaintState().FSkipErase = true;
}

bool TCarrelonPrivate::TPaintState::PaintInterrupted() const {
    return d->FStore.Changes() != FPaintStoreChanges;
}

// Fits every row to its content once, at the end of the outermost lock level; the current cell
// is scrolled back into view when heights changed.
void TCarrelonPrivate::TPaintState::FitRowsAfterLock() {
    if (!d->FCarrelonOptions.Contains(cloAutoIncreaseRowHeights) &&
        !d->FCarrelonOptions.Contains(cloAutoDecreaseRowHeights))
        return;
    d->FUpdateCount = 1;
    bool changed = false;
    try {
        // Each chain of vertically merged rows is measured once.
        changed = d->FitAllRows(d->FCarrelonOptions.Contains(cloAutoIncreaseRowHeights),
                                d->FCarrelonOptions.Contains(cloAutoDecreaseRowHeights));
        if (changed && q->GetCol() >= q->TCustomGrid::GetFixedCols() &&
            q->GetRow() >= q->TCustomGrid::GetFixedRows()) {
            // Scrolled back into view without asking the application.
            WithoutHandler(q->OnSelectCell,
                           [this] { q->MoveColRow(q->GetCol(), q->GetRow(), false, true); });
        }
    } catch (...) {
        d->FUpdateCount = 0;
        throw;
    }
    d->FUpdateCount = 0;
}

bool TCarrelonPrivate::TryDisableControls() {
    const int before = FUpdateCount;
    return q->DisableControls() > before;
}

bool TCarrelonPrivate::CanRepaint() const {
    return FUpdateCount == 0 && q->HandleAllocated() && q->GetVisible();
}

void TCarrelon::Paint() {
    // A rendering into a bitmap paints whatever the window's own state says.
    if (d->RenderingBitmap()) {
        d->PaintState().PaintPass();
        return;
    }
    if (d->PaintState().FSkipNextPaint) {
        d->PaintState().FSkipNextPaint = false;
        return;
    }
    if (d->FUpdateCount != 0) return;
    d->PaintState().PaintPass();
}

void TCarrelonPrivate::TPaintState::PaintPass() {
    FPaintPass = {};
    FPaintStoreChanges = d->FStore.Changes();
    q->TCustomGrid::Paint();
    if (PaintInterrupted()) q->Invalidate();
}

void TCarrelon::Update() {
    if (d->FUpdateCount == 0) TCustomGrid::Update();
}

void TCarrelon::Invalidate() {
    if (GetComponentState().Contains(csDesigning)) {
        TCustomGrid::Invalidate();
        return;
    }
    if (GetComponentState().Contains(csLoading) || d->IniLoading() || d->Pasting() ||
        d->FUpdateCount != 0 || !HandleAllocated() || !IsWindowVisible(GetHandle()))
        return;
    // A real repaint is due: a pending skip must not swallow it.
    d->PaintState().FSkipNextPaint = false;
    TCustomGrid::Invalidate();
}

void TCarrelon::WMEraseBkgnd(TMessage& Message) {
    // The flags belong to the window's next paint, not to a rendering.
    if (d->RenderingBitmap()) {
        TCustomGrid::WMEraseBkgnd(Message);
        return;
    }
    if (d->PaintState().FSkipNextPaint || d->PaintState().FSkipErase || d->IniLoading()) {
        Message.Result = 1;
        d->PaintState().FSkipErase = false;
        return;
    }
    TCustomGrid::WMEraseBkgnd(Message);
}

void TCarrelon::WMNCCalcSize(TMessage& Message) {
    if (!GetComponentState().Contains(csDesigning) && !d->IniLoading()) {
        std::int32_t style = GetWindowLongA(GetHandle(), GWL_STYLE);
        const std::int32_t bars = WS_HSCROLL | WS_VSCROLL;
        const bool Changed = d->PaintState().FLastWindowStyle != 0 &&
                             ((style ^ d->PaintState().FLastWindowStyle) & bars) != 0;
        if (Changed && OnShowScrollBars && d->ExtentChanging()) {
            // The grid is in the middle of a change of its extent: the handler hears of the bars
            // once the change is complete (ShowScrollBarsLater), the style stays recorded as it
            // was.
            d->PaintState().FScrollBarsPending = true;
            TCustomGrid::WMNCCalcSize(Message);
            return;
        }
        if (Changed && OnShowScrollBars) {
            bool h = (style & WS_HSCROLL) != 0;
            bool v = (style & WS_VSCROLL) != 0;
            try {
                OnShowScrollBars(this, h, v);
            } catch (const std::exception& E) {
                // The frame is recalculated in the middle of whatever changed the grid's
                // extent (a count setter, a structural edit): the handler's exception is
                // reported as the message loop reports it, and the bars stay as they are.
                Application()->HandleException(this, E);
                h = (style & WS_HSCROLL) != 0;
                v = (style & WS_VSCROLL) != 0;
            }
            std::int32_t wanted = style & ~bars;
            if (h) wanted |= WS_HSCROLL;
            if (v) wanted |= WS_VSCROLL;
            if (wanted != style) {
                // Recorded first: writing the style recalculates the frame again.
                d->PaintState().FLastWindowStyle = wanted;
                SetWindowLongA(GetHandle(), GWL_STYLE, wanted);
                style = wanted;
            }
        }
        d->PaintState().FLastWindowStyle = style;
    }
    TCustomGrid::WMNCCalcSize(Message);
}

void TCarrelonPrivate::ShowScrollBarsLater() {
    if (!PaintState().FScrollBarsPending || ExtentChanging()) return;
    PaintState().FScrollBarsPending = false;
    if (q->HandleAllocated())
        SetWindowPos(q->GetHandle(), nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace carrelon
