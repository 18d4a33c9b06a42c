// TCarrelonPrivate::TStructureState: the state of structural edits, merges and sorting: the sort in
// progress. Held by TCarrelonPrivate (grid/CarrelonPrivate.h) and reached as StructureState(); only
// the files of grid/structure/ and the control's core include it, others call the routines it
// names.
#pragma once

#include "grid/CarrelonPrivate.h"

namespace carrelon {

struct TCarrelonPrivate::TStructureState {
    explicit TStructureState(TCarrelonPrivate* D) : d(D), q(D->q) {}
    TStructureState(const TStructureState&) = delete;
    TStructureState& operator=(const TStructureState&) = delete;
    TCarrelonPrivate* const d;  // the private part that holds this one
    TCarrelon* const q;

    // The end of every merge: value and formula of the surviving cell, selection, recalculation
    // and re-measuring of ARow.
    struct TMergeScan;
    // One sort of the rows by the key column (grid/structure/Sort.cpp).
    struct TSortRun;
    // Base-grid moves made by the edits: heights and widths move without the grid reacting;
    // with Keep the current cell and anchor stay where they are.
    void MoveBaseRow(int From, int To, bool Keep);
    void MoveBaseColumn(int From, int To, bool Keep);
    // Lowers the fixed rows or the base grid's fixed columns by exactly one, as deleting or
    // hiding a fixed one does; headings go off (formulas kept on their cells) at 0.
    void LowerFixedRow();
    void LowerFixedCol();
    // In spreadsheet mode: rewrites every formula through the edit's mappings of absolute
    // column and row indexes, then recalculates.
    void RenumberAfterEdit(const TReferenceMap& ColMap, const TReferenceMap& RowMap);
    void FinishMerge(TCarrelonCell* Kept, const TMergeScan& Scan, bool TakeFormula, int ARow);
    // The sort behind Sort once it started: OnStartSort, the new order, the current cell moved
    // along. False when refused or stopped.
    bool SortRows();

    // True while a sort runs: a nested one is refused.
    bool FSorting = false;
};

}  // namespace carrelon
