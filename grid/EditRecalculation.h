// TCarrelonPrivate::TEditRecalculation, defined in grid/formulas/FormulaBridge.cpp. Cells, the
// editor and the clipboard make one around an edit of a cell.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/CarrelonPrivate.h"
#include "grid/CellWatch.h"

namespace carrelon {

// The recalculation that follows an edit of one cell (its text, value or formula): made
// before the cell changes, run after. While the stored values are what the full passes
// give, it evaluates only the formula cells that read the cell, directly or through other
// formulas, those calling now, today or rand and those marked stale, in the order and with
// the events of the full passes, and the results of the other formulas are kept from
// earlier recalculations. Otherwise, or while OnRecalculateCell is assigned, it runs the
// full passes over every formula but the cell.
class TCarrelonPrivate::TEditRecalculation {
public:
    TEditRecalculation(TCarrelonPrivate& P, TCarrelonCell* Cell);
    ~TEditRecalculation();
    TEditRecalculation(const TEditRecalculation&) = delete;
    TEditRecalculation& operator=(const TEditRecalculation&) = delete;
    bool Run();

private:
    bool CanUseDependencies() const;
    void StopKeeping();
    TCarrelonPrivate& P;
    TCarrelonCell* FCell;
    // A handler may free the cell or change the grid's cells before Run.
    TCellWatch FWatch;
    std::uint64_t FStoreChanges;
    TCarrelonCell* FOuterCell = nullptr;
    bool FKeeping = false;
    bool FOpen = false;  // counted among the open edits
    std::vector<TCarrelonCell*> FAffected;
};

}  // namespace carrelon
