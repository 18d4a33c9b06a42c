/*
 * Evaluates one formula text for a cell through the grid's formula engine; a failed evaluation
 * raises Exception with the engine's error text, which also stays in FErrorText.
 */
#include "grid/formulas/CarrelonExpression.h"

#include "grid/CarrelonPrivate.h"
#include "grid/formulas/CarrelonFormulas.h"
#include "platform/rtl/Exceptions.h"

namespace carrelon {

Extended TCarrelonExpression::Evaluate(const AnsiString& Text, TCarrelonCell* Cell,
                                       TCarrelonExpressionType& ResultType) {
    FErrorText.clear();
    TFormulaResult r = TCarrelonPrivate::Of(FGrid).Formulas().Engine().Evaluate(Text, Cell);
    if (!r.Ok) {
        FErrorText = r.ErrorText;
        throw Exception(FErrorText);
    }
    ResultType = r.Type;
    // An NA result comes back as the FormulaNA constant.
    return r.Value.Kind == TFormulaValue::fvNA ? FormulaNA : r.Value.Number;
}

}  // namespace carrelon
