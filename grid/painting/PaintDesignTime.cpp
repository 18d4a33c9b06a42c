// The cell painter in the form designer: no cells exist there, so lines, fixed colours,
// headings and the sort indicator come from the grid's own properties.
#include <string>

#include "formulas/A1Names.h"
#include "grid/CarrelonPrivate.h"
#include "grid/painting/PaintState.h"
#include "grid/painting/PaintSupport.h"
#include "platform/graphics/DrawText.h"
#include "platform/graphics/WinGdi.h"

namespace carrelon {

using namespace paint;

namespace {

// One slot painted in the form designer, where no cells exist.
struct TDesignSlot {
    // P is the private grid the slot reads its options, colours and sort settings from; C is the
    // grid's canvas that every step draws on.
    TCarrelonPrivate& P;
    TCanvas* C;
    int ACol, ARow;
    TGridDrawState State;
    // Fixed copies gdFixed from State, which DrawCellDesignTime also sets for the last row when
    // every row is fixed; HeadingStyle is Heading with soExcelStyleHeadings on.
    bool Fixed, Heading, HeadingStyle, AllRowsFixed;
    // The grid's single line width, used for horizontal and vertical strips and for both edge
    // widths.
    int LineWidth;
};

// Line strips, bottom first, then right; the rectangle left inside them.
TRect DrawDesignLines(const TDesignSlot& S, const TRect& ARect) {
    TRect R = ARect;
    const TCarrelonOptions& O = S.P.FCarrelonOptions;
    // Fixed slots obey the fixed-line options, others the plain ones.
    const bool Horz = O.Contains(S.Fixed ? cloFixedHorzLine : cloHorzLine);
    const bool Vert = O.Contains(S.Fixed ? cloFixedVertLine : cloVertLine);
    const TColor LineColor =
        S.Fixed ? S.P.PaintState().FixedLineColor(S.Heading) : S.P.FGridLineColor;
    if (Horz && S.LineWidth > 0) {
        S.C->GetBrush()->SetColor(LineColor);
        // Both strips are measured from ARect, so the right strip runs full height over the bottom
        // one; ARect 0..64 by 0..24 with width 1 leaves R as 0..63 by 0..23.
        S.C->FillRect(Rect(ARect.Left, ARect.Bottom - S.LineWidth, ARect.Right, ARect.Bottom));
        R.Bottom -= S.LineWidth;
    }
    if (Vert && S.LineWidth > 0) {
        S.C->GetBrush()->SetColor(LineColor);
        S.C->FillRect(Rect(ARect.Right - S.LineWidth, ARect.Top, ARect.Right, ARect.Bottom));
        R.Right -= S.LineWidth;
    }
    return R;
}

// The fill: the selection shows in SelectionColor.
TColor DesignFillColour(const TDesignSlot& S) {
    TCarrelon* q = S.P.q;
    const TCarrelonOptions& O = S.P.FCarrelonOptions;
    const bool FocusSelected = O.Contains(cloDrawFocusSelected) || O.Contains(cloRowSelect);
    if (S.State.Contains(gdSelected)) {
        // A focused selected slot keeps its plain colour unless cloDrawFocusSelected or
        // cloRowSelect is set.
        if (!S.State.Contains(gdFocused) || FocusSelected) return S.P.FSelectionColor;
        return S.Fixed ? q->GetFixedColor() : q->GetColor();
    }
    if (S.HeadingStyle) return clBtnFace;
    // The last row of an all-fixed grid takes the fixed colour.
    if (S.AllRowsFixed && S.ARow == q->GetRowCount() - 1) return q->GetFixedColor();
    return S.Fixed ? q->GetFixedColor() : q->GetColor();
}

// The letters or number of a heading slot; true when it is highlighted.
bool DrawDesignHeading(const TDesignSlot& S, const TRect& R) {
    // The corner slot gets no label: each branch below needs the other index above 0.
    if (!S.Fixed || !S.P.FSpreadsheetHeaders) return false;
    const bool Highlight = S.P.FSpreadsheetOptions.Contains(soExcelStyleHeadingHighlight);
    const TGridCoord Cur = S.P.ReadFCurrent();
    AnsiString Label;
    unsigned Flags = 0;
    bool H = false;
    if (S.ARow == 0 && S.ACol > 0) {
        // The label comes from the slot's column index, so column 3 shows ColNumberToName(3).
        Label = ColNumberToName(S.ACol);
        Flags = HeadingColFlags;
        // With cloRowSelect every non-fixed column heading is highlighted, as the whole row counts
        // as selected.
        H = Highlight && (S.ACol == Cur.X || (S.P.FCarrelonOptions.Contains(cloRowSelect) &&
                                              S.ACol >= S.P.q->GetFixedCols()));
    } else if (S.ACol == 0 && S.ARow > 0) {
        Label = std::to_string(S.ARow);
        Flags = HeadingRowFlags;
        // A row heading is highlighted only for the current row.
        H = Highlight && S.ARow == Cur.Y;
    }
    if (!Label.empty()) {
        SetBkMode(S.C->GetHandle(), TRANSPARENT);
        if (H) SetBold(S.C);
        TRect TR = R;
        DrawTextA(S.C->GetHandle(), Label, TR, Flags);
    }
    return H;
}

}  // namespace

void TCarrelonPrivate::TPaintState::DrawCellDesignTime(int ACol, int ARow, const TRect& ARect,
                                                       TGridDrawState AState) {
    // Every row is fixed when the row count equals FOwnFixedRows.
    const bool AllRowsFixed = q->GetRowCount() == d->FOwnFixedRows;
    // The base grid cannot show every row fixed, nor does it mark its current cell here.
    if (AllRowsFixed && ARow == q->GetRowCount() - 1) AState.Include(gdFixed);
    const TGridCoord Cur = d->ReadFCurrent();
    // The focus mark comes from the stored current coordinate, not from AState.
    if (Cur.X == ACol && Cur.Y == ARow) AState.Include(gdFocused);
    const bool Heading = IsHeadingSlot(ACol, ARow);
    const TDesignSlot S{
        *d,           q->GetCanvas(),
        ACol,         ARow,
        AState,       AState.Contains(gdFixed),
        Heading,      Heading && d->FSpreadsheetOptions.Contains(soExcelStyleHeadings),
        AllRowsFixed, q->GetGridLineWidth()};
    TCanvas* C = S.C;

    // Lines come first; fill, heading, edges and focus rectangle all use the rectangle left inside
    // them.
    const TRect R = DrawDesignLines(S, ARect);
    const TColor Fill = DesignFillColour(S);
    C->GetBrush()->SetColor(Fill);
    if (!R.IsEmpty()) C->FillRect(R);
    // H is passed on to the heading or fixed-cell edges so a highlighted heading's edges match its
    // bold label.
    const bool H = DrawDesignHeading(S, R);

    const bool FixedVert = d->FCarrelonOptions.Contains(cloFixedVertLine);
    const bool FixedHorz = d->FCarrelonOptions.Contains(cloFixedHorzLine);
    if (S.HeadingStyle)
        DrawHeadingEdges(C, R, ACol, ARow, FixedVert ? S.LineWidth : 0, FixedHorz ? S.LineWidth : 0,
                         H, true);
    else if (S.Fixed && q->GetCtl3D() && (FixedVert || FixedHorz))
        DrawFixedCellEdges(C, R, FixedVert, FixedHorz, S.LineWidth, S.LineWidth, H);

    if (d->FCarrelonOptions.Contains(cloDrawFocusRectangle) && AState.Contains(gdFocused) &&
        !d->FCarrelonOptions.Contains(cloRowSelect)) {
        C->GetBrush()->SetColor(Fill);
        DrawFocusRect(C->GetHandle(), R);
    }

    // The indicator goes only in the last fixed row: with FOwnFixedRows 2 that is row 1.
    if (d->FSortIndicator && ARow + 1 == d->FOwnFixedRows && ACol == d->FSortColumn)
        DrawSortIndicator(R);
}

}  // namespace carrelon
