/*
 * Stores print margins and header/footer settings, range-checking them. A setter that gets a value
 * out of range ignores it and keeps the old value. A header/footer owns its line list and font,
 * and fills them with copies of what it is given.
 */
#include "grid/printing/CarrelonPrintSettings.h"

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Lists.h"

namespace carrelon {

// Left 0.6 against right 0.5 sums to 1.1 and is refused; 0.4 against 0.5 gives 0.9 and is taken. A
// NaN fails both comparisons.
static bool MarginFits(double V, double Opposite) {
    return V >= 0 && V + Opposite < 1;
}

void TCarrelonPrintMargins::SetLeft(double V) {
    if (MarginFits(V, FRight)) FLeft = V;
}
void TCarrelonPrintMargins::SetTop(double V) {
    if (MarginFits(V, FBottom)) FTop = V;
}
void TCarrelonPrintMargins::SetRight(double V) {
    if (MarginFits(V, FLeft)) FRight = V;
}
void TCarrelonPrintMargins::SetBottom(double V) {
    if (MarginFits(V, FTop)) FBottom = V;
}

TCarrelonPrintHeaderFooter::TCarrelonPrintHeaderFooter()
    : FLines(std::make_unique<TStringList>()), FFont(std::make_unique<TFont>()) {}

TCarrelonPrintHeaderFooter::~TCarrelonPrintHeaderFooter() = default;

TStrings* TCarrelonPrintHeaderFooter::GetLines() const {
    return FLines.get();
}

void TCarrelonPrintHeaderFooter::SetLines(const TStrings* Value) {
    FLines->Assign(Value);
}

void TCarrelonPrintHeaderFooter::SetFont(const TFont* Value) {
    FFont->Assign(Value);
}

void TCarrelonPrintHeaderFooter::SetDistance(double V) {
    if (V >= 0 && V < 1) FDistance = V;
}

}  // namespace carrelon
