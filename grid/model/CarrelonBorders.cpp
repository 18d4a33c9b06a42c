/*
 * Border setters repaint only when the value actually changes. An inner border repaints just its
 * own cell. An outer border also repaints a one-cell margin around the cell's whole merged range,
 * clamped to the grid, because it is drawn over the neighbours' edges.
 */
#include "grid/model/CarrelonBorders.h"

#include <algorithm>

#include "grid/CarrelonPrivate.h"

namespace carrelon {

void TCarrelonCellInnerBorder::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    FCell->Invalidate();
}

void TCarrelonCellInnerBorder::SetWidth(Byte Value) {
    if (Value == FWidth) return;
    FWidth = Value;
    FCell->Invalidate();
}

void TCarrelonCellOuterBorder::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    InvalidateWithNeighbours();
}

void TCarrelonCellOuterBorder::SetWidth(Byte Value) {
    if (Value == FWidth) return;
    FWidth = Value;
    InvalidateWithNeighbours();
}

void TCarrelonCellOuterBorder::InvalidateWithNeighbours() {
    const int First = FCell->GetStartCol();
    // A start column of -1 means no column of the cell is shown, so there is nothing on screen to
    // repaint.
    if (First < 0) return;
    TCarrelon* G = FCell->GetGrid();
    if (!G->HandleAllocated()) return;
    // For example, a cell at visible column 0, row 0, not merged, in a large grid gives L=0, R=1,
    // T=0 and B=1, which is four cells.
    const int L = std::max(First - 1, 0);
    const int R = std::min(FCell->GetEndCol() + 1, G->GetColCount() - 1);
    const int T = std::max(FCell->Row - 1, 0);
    const int B = std::min(FCell->ReadFEndRow() + 1, G->GetRowCount() - 1);
    for (int k = L; k <= R; ++k)
        for (int r = T; r <= B; ++r)
            G->InvalidateCell(k, r);
}

}  // namespace carrelon
