// An application on the installed component: a form with a grid of items, quantities and prices
// whose amounts and total are formulas. It changes a quantity through the cell's in-place editor,
// as typing would, saves the grid's state as INI text and prints the grid into a PDF document.
// Without a display it runs offscreen. Usage: carrelon_app [output folder]
#include <cstdio>
#include <filesystem>
#include <string>

#include "grid/Carrelon.h"
#include "platform/controls/AppHost.h"
#include "platform/controls/Forms.h"
#include "platform/devices/Printer.h"

using namespace carrelon;

namespace {

struct Item {
    const char* Name;
    int Quantity;
    const char* Price;
};

const Item kItems[] = {{"Oak desk", 2, "240.00"}, {"Chair", 6, "45.50"}, {"Lamp", 3, "19.90"}};
constexpr int kCount = 3;

// A heading row, one row per item and a total row. Formulas name the cells A1-style from the
// top-left slot: the items are rows 2 to 4, their amounts column D.
void Fill(TCarrelon& Grid) {
    Grid.DisableControls();  // one repaint when done
    Grid.SetSpreadsheetEnabled(true);
    Grid.SetColCount(4);
    Grid.SetRowCount(kCount + 2);
    Grid.SetFixedCols(0);
    Grid.SetFixedRows(1);
    const char* headings[] = {"Item", "Quantity", "Price", "Amount"};
    for (int c = 0; c < 4; ++c) {
        Grid.GetCells(c, 0)->SetText(headings[c]);
        Grid.GetCells(c, 0)->GetFont()->SetStyle(TFontStyles{fsBold});
    }
    for (int i = 0; i < kCount; ++i) {
        const int r = i + 1;
        const std::string row = std::to_string(r + 1);
        Grid.GetCells(0, r)->SetText(kItems[i].Name);
        Grid.GetCells(1, r)->SetValue(Variant(kItems[i].Quantity));
        Grid.GetCells(2, r)->SetText(kItems[i].Price);
        Grid.GetCells(3, r)->SetFormula("B" + row + "*C" + row);
    }
    const int t = kCount + 1;
    Grid.GetCells(0, t)->SetText("Total");
    Grid.GetCells(3, t)->SetFormula("SUM(D2:D" + std::to_string(t) + ")");
    for (int c = 1; c < 4; ++c)
        for (int r = 1; r <= t; ++r)
            Grid.GetCells(c, r)->SetTextAlignment(taRightJustify);
    Grid.EnableControls();
}

// Types Text over the cell as a user would: the first character opens the in-place editor in
// place of the cell's text, the others follow it there, and closing the editor stores the text
// (through OnCellChanged). Typed characters are posted to the editor, as key input is.
bool TypeOver(TCarrelon& Grid, int ACol, int ARow, const std::string& Text) {
    if (!Grid.FocusCell(ACol, ARow)) return false;
    Grid.SetFocus();
    Grid.SetEditorOptions(Grid.GetEditorOptions() + eoShowOnChar + eoClearOnChar);
    for (char C : Text)
        Grid.Perform(WM_CHAR, C, 0);
    Application()->ProcessMessages();
    Grid.SetEditorMode(false);
    return !Grid.GetEditorMode();
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir = argc > 1 ? argv[1] : ".";
    TApplicationHost Host(argc, argv, !DisplayAvailable());

    // The form owns the grid and frees it.
    TForm Form(nullptr);
    Form.SetCaption("Carrelon application");
    Form.SetBounds(100, 100, 420, 160);
    auto* Grid = new TCarrelon(&Form);
    Grid->SetParent(&Form);
    Grid->SetBounds(0, 0, 420, 160);
    Fill(*Grid);
    Form.Show();

    Grid->OnCellChanged = [](TCarrelon*, int ACol, int ARow, const AnsiString& OldValue,
                             AnsiString& NewValue, bool&) {
        std::printf("cell (%d, %d) changed from %s to %s\n", ACol, ARow, OldValue.c_str(),
                    NewValue.c_str());
    };
    const AnsiString before = Grid->GetCells(3, kCount + 1)->GetText();
    if (!TypeOver(*Grid, 1, 2, "12")) {
        std::fprintf(stderr, "the edit was refused\n");
        return 1;
    }
    const AnsiString after = Grid->GetCells(3, kCount + 1)->GetText();
    std::printf("total %s, after the edit %s\n", before.c_str(), after.c_str());
    if (after == before) return 1;

    // Saving and printing report a refusal by their result, a failure of the file or the
    // printer by an exception.
    try {
        const std::filesystem::path ini = dir / "carrelon-app.ini";
        if (!Grid->SaveToIniFile(ini.string())) {
            std::fprintf(stderr, "saving the INI text was refused\n");
            return 1;
        }
        std::printf("saved the grid as INI text into %s\n", ini.c_str());

        const std::filesystem::path pdf = std::filesystem::absolute(dir / "carrelon-app.pdf");
        Printer()->SetOutputFileName(pdf.string());
        const int pages = Grid->Print();
        if (pages < 1) {
            std::fprintf(stderr, "printing was refused\n");
            return 1;
        }
        std::printf("printed %d page(s) into %s\n", pages, pdf.c_str());
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s\n", E.Message.c_str());
        return 1;
    }
    return 0;
}
