// Grids built from the fuzzer's bytes, through every format that carries them.
//
// Input: a stream of choices, each read as a number below the count of its options (the bytes
// running out give the first option from there on); they choose the counts, fixed parts and
// heading mode, the export tag, print settings, every cell's value, colours, flags, font,
// picture and borders, the merges, where and how the copy is pasted, and a hidden column.
//
// Oracles: the whole-grid copy lists every distinct cell of the area with its properties and
// the text the copy lays out, and pasting it places each cell at its offset, growing the grid
// just enough for the cells it places, with every property; the copy's text pasted alone puts
// each field in its cell; tab-separated lines, a CSV file and a tab-delimited file give every
// slot its text back, and a second round of lines changes nothing; the INI text holds each
// property in the format's own form (colours as colours, pictures in their letter's stream
// form, text values with the tag it names), loads into a grid with every property the text
// carries, and that grid saves the same text.
#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>
#include <vector>

#include "fuzz/support/FuzzSupport.h"
#include "platform/controls/Forms.h"
#include "tests/support/GridRoundTrip.h"
#include "tests/support/TempFolder.h"

using namespace carrelon;
using namespace carrelon::test;

namespace {

class TFuzzChoices {
public:
    explicit TFuzzChoices(FuzzedDataProvider& Provider) : FProvider(Provider) {}
    int Pick(int N) { return N <= 1 ? 0 : FProvider.ConsumeIntegralInRange<int>(0, N - 1); }

private:
    FuzzedDataProvider& FProvider;
};

std::string SavedIni(TCarrelon* Grid) {
    TStringList list;
    FUZZ_CHECK(Grid->SaveToIniStrings(&list), "the INI text was not saved");
    return list.GetText();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartOffscreenApplication();
    SetMessageDlgHandler([](const AnsiString&, TMsgDlgType, TMsgDlgButtons) { return mrOk; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static TForm* const Form = new TForm(nullptr);
    static TTempFolder Folder;
    FuzzedDataProvider provider(Data, Size);
    TFuzzChoices choose(provider);
    std::vector<std::unique_ptr<TCarrelon>> grids;
    auto fresh = [&] {
        grids.push_back(std::make_unique<TCarrelon>(Form));
        grids.back()->SetParent(Form);
        return grids.back().get();
    };
    TCarrelon* source = fresh();
    FillRandomGrid(source, choose);
    std::string why;
    FUZZ_CHECK(TCarrelonTestAccess::CheckModelInvariants(source, &why), why);

    std::string d = ClipboardCellsDifference(source, fresh(), choose);
    FUZZ_CHECK(d.empty(), "copied cells: " + d);
    d = ClipboardTextDifference(source, fresh());
    FUZZ_CHECK(d.empty(), "copied text: " + d);
    d = TextFormatsDifference(source, fresh, Folder.Path);
    FUZZ_CHECK(d.empty(), "text formats: " + d);

    if (choose.Pick(3) == 0 && source->GetColCount() > 2)
        source->GetCols(1 + choose.Pick(source->GetColCount() - 1))->SetVisible(false);
    const std::string text = SavedIni(source);
    d = IniFormDifference(source, text);
    FUZZ_CHECK(d.empty(), "INI form: " + d);
    TCarrelon* loaded = fresh();
    TStringList list;
    list.SetText(text);
    FUZZ_CHECK(loaded->LoadFromIniStrings(&list), "the INI text was not loaded");
    d = IniDifference(source, loaded);
    FUZZ_CHECK(d.empty(), "INI: " + d);
    FUZZ_CHECK(SavedIni(loaded) == text, "the loaded grid saves another text");
    FUZZ_CHECK(TCarrelonTestAccess::CheckModelInvariants(loaded, &why), why);
    return 0;
}
