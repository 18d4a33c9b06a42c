// TCarrelonPrivate::TPrintState: the state of printing: the print settings the grid owns and the
// outer borders a page queues. Held by TCarrelonPrivate (grid/CarrelonPrivate.h) and reached as
// PrintState(); only the files of grid/printing/ and printing/ and the control's core include it,
// others call the routines it names.
#pragma once

#include <memory>
#include <vector>

#include "grid/CarrelonPrivate.h"
#include "grid/printing/CarrelonPrintSettings.h"

namespace carrelon {

// A cell's outer border queued by the page renderer until the page's cells are drawn.
struct TCarrelonPrintOuterBorder {
    TRect CellRect;
    TRect BorderRect;
    TColor Color;
};

struct TCarrelonPrivate::TPrintState {
    explicit TPrintState(TCarrelonPrivate* D) : d(D), q(D->q) {}
    TPrintState(const TPrintState&) = delete;
    TPrintState& operator=(const TPrintState&) = delete;
    TCarrelonPrivate* const d;  // the private part that holds this one
    TCarrelon* const q;

    // The print entry points' common path: the range check, the refusal of a print inside a
    // running one (and, in modes 2 and 3, of one without an open job), the editor gate, then
    // DoPrint on the printer's canvas, or on a metafile that Image (nil: none) then shows. The
    // editor is reopened however the print ends. -1 when refused.
    int RunPrint(int APage, int AMode, int ATop, double AFraction, int FromCol, int FromRow,
                 int ToCol, int ToRow);
    int RunPreview(TImage* Image, int APage, int FromCol, int FromRow, int ToCol, int ToRow);
    // The first row and column of the whole-grid range: 1 while the headings are shown but not
    // printed, else 0.
    int PrintRangeStart() const;

    std::unique_ptr<TCarrelonPrintMargins> FPrintMargins;
    std::unique_ptr<TCarrelonPrintHeaderFooter> FPrintHeader;
    std::unique_ptr<TCarrelonPrintHeaderFooter> FPrintFooter;
    // Outer borders queued by the page renderer until the page's cells are drawn.
    std::vector<TCarrelonPrintOuterBorder> FPrintOuterBorders;
};

}  // namespace carrelon
