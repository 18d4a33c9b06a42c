// Application handlers at their worst: every event of the control (its own and those it publishes
// from the base grid and the control framework) can be given a hook that runs after whatever
// handler the event already had, and a hook can raise, shrink the grid, run the operation in
// progress again or free the cell the event names. Shared by the hostile-handler tests and the
// grid-operation fuzz target.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/Carrelon.h"
#include "tests/support/CarrelonTestAccess.h"

namespace carrelon::test {

// What an event hands its handler: a slot (ACol, ARow) and/or a cell; -1 and nil when nothing.
struct THostileGiven {
    int Col = -1;
    int Row = -1;
    TCarrelonCell* Cell = nullptr;
};

using THostileHook = std::function<void(TCarrelon* Grid, const THostileGiven& Given)>;

// One event: installing a hook chains it after the handler the event has; a nil hook clears
// the event.
struct THostileEvent {
    const char* Name;
    void (*Install)(TCarrelon* Grid, THostileHook Hook);
};

namespace hostile_detail {

template <typename E, typename G>
void Chain(TCarrelon* Grid, E& Event, THostileHook Hook, G Given) {
    if (!Hook) {
        Event = nullptr;
        return;
    }
    Event = [Grid, Base = std::move(Event), Hook = std::move(Hook), Given](auto&&... A) {
        const std::uint64_t Before = TCarrelonTestAccess::Internals(Grid).FStore.Changes();
        if (Base) Base(A...);
        THostileGiven Named = Given(A...);
        // The handler before this one may have freed the cell the event named.
        if (TCarrelonTestAccess::Internals(Grid).FStore.Changes() != Before) Named.Cell = nullptr;
        Hook(Grid, Named);
    };
}

struct TNothing {
    template <typename... A>
    THostileGiven operator()(A&&...) const {
        return {};
    }
};
// Events whose ACol and ARow follow Sender.
struct TSlot {
    template <typename S, typename... A>
    THostileGiven operator()(S*, int C, int R, A&&...) const {
        return {C, R, nullptr};
    }
};
// Events whose cell follows Sender.
struct TCell {
    template <typename S, typename... A>
    THostileGiven operator()(S*, TCarrelonCell* Cell, A&&...) const {
        return {-1, -1, Cell};
    }
};

}  // namespace hostile_detail

// Every event, in the order the control declares its own, then the inherited ones.
inline const std::vector<THostileEvent>& HostileEvents() {
    using hostile_detail::Chain;
    using hostile_detail::TCell;
    using hostile_detail::TNothing;
    using hostile_detail::TSlot;
    using H = THostileHook;
#define CARRELON_HOSTILE_EVENT(Name, Given)                                               \
    {                                                                                     \
#Name, [](TCarrelon * G, H Hook) { Chain(G, G->Name, std::move(Hook), Given{}); } \
    }
    static const std::vector<THostileEvent> Events = {
        CARRELON_HOSTILE_EVENT(OnButtonClicked, TSlot),
        CARRELON_HOSTILE_EVENT(OnCellChanged, TSlot),
        CARRELON_HOSTILE_EVENT(OnCellCleared, TSlot),
        CARRELON_HOSTILE_EVENT(OnCellCut, TSlot),
        CARRELON_HOSTILE_EVENT(OnCellDeselected, TSlot),
        CARRELON_HOSTILE_EVENT(OnCellExit, TSlot),
        CARRELON_HOSTILE_EVENT(OnCellRecalculated, TSlot),
        CARRELON_HOSTILE_EVENT(OnCellTextChanged, TSlot),
        CARRELON_HOSTILE_EVENT(OnCheckBoxChanged, TSlot),
        CARRELON_HOSTILE_EVENT(OnClearCell, TSlot),
        CARRELON_HOSTILE_EVENT(OnColumnDragDrop, TNothing),
        CARRELON_HOSTILE_EVENT(OnColumnResized, TNothing),
        CARRELON_HOSTILE_EVENT(OnColumnStartDrag, TNothing),
        CARRELON_HOSTILE_EVENT(OnColumnWidthChanged, TNothing),
        CARRELON_HOSTILE_EVENT(OnCompareCells, TCell),
        CARRELON_HOSTILE_EVENT(OnDisplayText, TCell),
        CARRELON_HOSTILE_EVENT(OnEditControlValidateError, TSlot),
        CARRELON_HOSTILE_EVENT(OnEditorSelectionChanged, TNothing),
        CARRELON_HOSTILE_EVENT(OnEndSort, TNothing),
        CARRELON_HOSTILE_EVENT(OnExportProgress, TNothing),
        CARRELON_HOSTILE_EVENT(OnGetEditControl, TSlot),
        CARRELON_HOSTILE_EVENT(OnGetEditControlResult, TSlot),
        CARRELON_HOSTILE_EVENT(OnGetEditControlText, TSlot),
        CARRELON_HOSTILE_EVENT(OnImportProgress, TNothing),
        {"OnKeyPressEx",
         [](TCarrelon* G, H Hook) {
             Chain(G, G->OnKeyPressEx, std::move(Hook),
                   [](TCarrelon*, char32_t&, int C, int R, AnsiString&, int&) {
                       return THostileGiven{C, R, nullptr};
                   });
         }},
        CARRELON_HOSTILE_EVENT(OnPaste, TSlot),
        CARRELON_HOSTILE_EVENT(OnPasteGraphics, TSlot),
        CARRELON_HOSTILE_EVENT(OnPastePlainText, TSlot),
        CARRELON_HOSTILE_EVENT(OnPrintPageBegin, TNothing),
        CARRELON_HOSTILE_EVENT(OnPrintPageContinued, TNothing),
        CARRELON_HOSTILE_EVENT(OnRecalculateCell, TSlot),
        CARRELON_HOSTILE_EVENT(OnRecalculated, TNothing),
        CARRELON_HOSTILE_EVENT(OnResizeRow, TNothing),
        CARRELON_HOSTILE_EVENT(OnRowDragDrop, TNothing),
        CARRELON_HOSTILE_EVENT(OnRowResized, TNothing),
        CARRELON_HOSTILE_EVENT(OnRowStartDrag, TNothing),
        CARRELON_HOSTILE_EVENT(OnSelectRange, TSlot),
        CARRELON_HOSTILE_EVENT(OnShowHint, TSlot),
        CARRELON_HOSTILE_EVENT(OnShowScrollBars, TNothing),
        CARRELON_HOSTILE_EVENT(OnStartSort, TNothing),
        CARRELON_HOSTILE_EVENT(OnSelectCell, TSlot),
        CARRELON_HOSTILE_EVENT(OnRowMoved, TNothing),
        CARRELON_HOSTILE_EVENT(OnColumnMoved, TNothing),
        CARRELON_HOSTILE_EVENT(OnTopLeftChanged, TNothing),
        CARRELON_HOSTILE_EVENT(OnGetEditText, TSlot),
        CARRELON_HOSTILE_EVENT(OnSetEditText, TSlot),
        CARRELON_HOSTILE_EVENT(OnClick, TNothing),
        CARRELON_HOSTILE_EVENT(OnDblClick, TNothing),
        CARRELON_HOSTILE_EVENT(OnMouseDown, TNothing),
        CARRELON_HOSTILE_EVENT(OnMouseMove, TNothing),
        CARRELON_HOSTILE_EVENT(OnMouseUp, TNothing),
        CARRELON_HOSTILE_EVENT(OnMouseWheel, TNothing),
        CARRELON_HOSTILE_EVENT(OnMouseWheelDown, TNothing),
        CARRELON_HOSTILE_EVENT(OnMouseWheelUp, TNothing),
        CARRELON_HOSTILE_EVENT(OnKeyDown, TNothing),
        CARRELON_HOSTILE_EVENT(OnKeyPress, TNothing),
        CARRELON_HOSTILE_EVENT(OnKeyUp, TNothing),
        CARRELON_HOSTILE_EVENT(OnEnter, TNothing),
        CARRELON_HOSTILE_EVENT(OnExit, TNothing),
        CARRELON_HOSTILE_EVENT(OnContextPopup, TNothing),
    };
#undef CARRELON_HOSTILE_EVENT
    return Events;
}

// Clears every event of the grid.
inline void ClearAllEvents(TCarrelon* Grid) {
    for (const THostileEvent& E : HostileEvents())
        E.Install(Grid, nullptr);
}

// What a hostile handler does.
enum class THostility { Raise, Shrink, Reenter, FreeCell };
inline constexpr THostility AllHostilities[] = {THostility::Raise, THostility::Shrink,
                                                THostility::Reenter, THostility::FreeCell};
inline const char* HostilityName(THostility H) {
    switch (H) {
        case THostility::Raise:
            return "raises";
        case THostility::Shrink:
            return "shrinks the grid";
        case THostility::Reenter:
            return "runs the operation again";
        default:
            return "frees its cell";
    }
}

// What a hostile handler raises.
class EHostileHandler : public std::runtime_error {
public:
    EHostileHandler() : std::runtime_error("a hostile handler raised") {}
};

// The cell an event names: its own cell, else the cell in its slot while the slot exists.
inline TCarrelonCell* GivenCell(TCarrelon* G, const THostileGiven& Given) {
    if (Given.Cell != nullptr) return Given.Cell;
    if (Given.Col < 0 || Given.Row < 0 || Given.Col >= G->GetColCount() ||
        Given.Row >= G->GetRowCount())
        return nullptr;
    return G->GetCells(Given.Col, Given.Row);
}

// Does what H says from inside a handler; Again runs the operation in progress once more.
inline void ActHostile(TCarrelon* G, THostility H, const THostileGiven& Given,
                       const std::function<void()>& Again) {
    switch (H) {
        case THostility::Raise:
            throw EHostileHandler();
        case THostility::Shrink:
            // The current row and column go, then the last row and column.
            if (G->GetRow() >= 0) G->DeleteRow(G->GetRow());
            if (G->GetCol() >= 0) G->DeleteColumn(G->GetCol());
            G->SetRowCount(G->GetRowCount() - 1);
            G->SetColCount(G->GetColCount() - 1);
            return;
        case THostility::Reenter:
            if (Again) Again();
            return;
        case THostility::FreeCell:
            if (TCarrelonCell* Cell = GivenCell(G, Given)) {
                // A merged cell goes by splitting it, any other with its row.
                if (Cell->IsMerged())
                    Cell->Split();
                else
                    G->DeleteRow(Cell->GetRow());
            }
            return;
    }
}

// A hook that acts as H says on the Nth call of its event (counting from 1) and lets every other
// call pass; Calls counts the calls.
struct THostileCounter {
    int Calls = 0;
    bool Acted = false;
};
inline THostileHook HostileHook(THostility H, int Nth, std::shared_ptr<THostileCounter> Counter,
                                std::function<void()> Again) {
    return [=](TCarrelon* G, const THostileGiven& Given) {
        if (++Counter->Calls != Nth) return;
        Counter->Acted = true;
        ActHostile(G, H, Given, Again);
    };
}

}  // namespace carrelon::test
