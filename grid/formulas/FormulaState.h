// TCarrelonPrivate::TFormulaState: the state of the formulas bridge: the grid's formula side, made
// on first use. Held by TCarrelonPrivate (grid/CarrelonPrivate.h) and reached as FormulaState();
// only the files of grid/formulas/ and the control's core include it, others call the routines it
// names.
#pragma once

#include "grid/CarrelonPrivate.h"

namespace carrelon {

struct TCarrelonPrivate::TFormulaState {
    explicit TFormulaState(TCarrelonPrivate* D) : d(D), q(D->q) {}
    TFormulaState(const TFormulaState&) = delete;
    TFormulaState& operator=(const TFormulaState&) = delete;
    TCarrelonPrivate* const d;  // the private part that holds this one
    TCarrelon* const q;

    // The passes of a recalculation over every formula cell, or over those in Only.
    bool RecalculatePasses(TCarrelonCell* ExceptCell, const std::vector<TCarrelonCell*>* Only);
    // Moves every reference by one row and column so that it keeps naming its cell when
    // headings are switched on (true) or off; raw writes.
    void ShiftFormulasForHeadings(bool HeadingsOn);

    std::unique_ptr<TCarrelonFormulas> FFormulas;
};

}  // namespace carrelon
