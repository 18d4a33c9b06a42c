// TCarrelonPrivate::TClipboardState: the state of the clipboard and paste: the paste in progress.
// Held by TCarrelonPrivate (grid/CarrelonPrivate.h) and reached as ClipboardState(); only the files
// of grid/clipboard/ and the control's core include it, others call the routines it names.
#pragma once

#include "grid/CarrelonPrivate.h"

namespace carrelon {

struct TCarrelonPrivate::TClipboardState {
    explicit TClipboardState(TCarrelonPrivate* D) : d(D), q(D->q) {}
    TClipboardState(const TClipboardState&) = delete;
    TClipboardState& operator=(const TClipboardState&) = delete;
    TCarrelonPrivate* const d;  // the private part that holds this one
    TCarrelon* const q;

    // Fills a clipboard record from a cell: its effective attributes, own hint and selected
    // colours, its borders and a copy of its graphic.
    void FillClipboardCell(TCarrelonClipboardCell& S, TCarrelonCell* Cell);
    // Puts the cells on the clipboard, the record and the text offered together: one cell with
    // its graphic (not an icon), several as one list. No editor gate; false when nothing was
    // copied.
    bool CopyCells(const std::vector<TCarrelonCell*>& Cells);
    // Replaces every listed cell by empty ones (one per slot it covered), fires OnCellCut for
    // its visible slots and leaves the current cell alone in the list. False ("Out of memory"
    // shown) when the cells could not all be replaced: those not cut stay listed.
    bool CutListedCells();
    // Applies a clipboard record to a target cell. ThroughValue sets a value through the cell's
    // Value (a cell's own paste); otherwise the formula is emptied and the value stored directly.
    void ApplyClipboardCell(const TCarrelonClipboardCell& S, TCarrelonCell* T, bool ThroughValue);
    // Reads the clipboard's component with the grid as owner and checks it whole: one of the
    // two clipboard classes, every field in range. Nil when the clipboard holds none or the
    // stream is bad (Bad then true).
    std::unique_ptr<TComponent> ReadClipboardComponent(bool& Bad);
    // The paste of a list of cells relative to the current cell, and of foreign text.
    bool PasteCellList(TCarrelonClipboardCells& Cells);
    bool PasteTextShape(const AnsiString& Text);
    // Grows the grid so that the visible column LastCol and the row LastRow exist, where the
    // paste options allow; false, with nothing changed, when that passes the largest count or
    // the cell budget. Targets the options do not let the grid reach are left as they are.
    bool GrowForPaste(long long LastCol, long long LastRow);
    bool DoFind(const AnsiString& Text, const AnsiString* Replacement, TFindOptions Options);

    bool FPasting = false;
};

}  // namespace carrelon
