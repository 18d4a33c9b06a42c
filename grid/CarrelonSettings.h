// TCarrelonSettings: the control's options and appearance as its properties set them: the option
// sets, colours, sorting, text layout and the spreadsheet mode. TCarrelonPrivate
// (grid/CarrelonPrivate.h) derives from it, so the control's files read them as d->FName; the
// routines that apply them to the base grid are TCarrelonPrivate's.
#pragma once

#include "grid/Carrelon.h"

namespace carrelon {

struct TCarrelonSettings {
    TCarrelonOptions FCarrelonOptions;
    TCarrelonEditorOptions FEditorOptions;
    TCarrelonEditControlOptions FEditControlOptions;
    TCarrelonTabOptions FTabOptions;
    TCarrelonPrintOptions FPrintOptions;
    TCarrelonSpreadsheetOptions FSpreadsheetOptions;
    TCarrelonLoadedEvents FLoadedEvents;
    TColor FGridLineColor = 0;
    TColor FFixedGridLineColor = 0;
    TColor FEditColor = 0;
    TColor FEditFontColor = 0;
    TColor FSelectionColor = 0;
    TColor FSelectionFontColor = 0;
    TColor FSortIndicatorColor = 0;
    int FSortColumn = 0;
    bool FSortDescending = false;
    bool FSortOnClick = false;
    bool FSortOnDblClick = false;
    bool FSortIndicator = false;
    TCarrelonCompareProc FCompareProc;
    AnsiString FExportTag;
    int FBorderForText = 2;
    bool FWordWrap = true;
    bool FHideSelection = false;
    bool FInplaceScrollBar = false;
    bool FSpreadsheetHeaders = false;
    bool FSpreadsheetEnabled = false;
};

}  // namespace carrelon
