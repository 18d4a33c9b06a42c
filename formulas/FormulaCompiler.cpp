// Recursive-descent parser of formulas that emits the instructions of TFormulaProgram in the
// order in which computing while parsing would perform them.
#include <limits>

#include "formulas/A1Names.h"
#include "formulas/FormulaErrors.h"
#include "formulas/FormulaProgram.h"
#include "formulas/Functions.h"

namespace carrelon {

namespace {

// Thrown by Fail to unwind the whole recursive descent at once; Compile catches it and turns Code
// into the final Raise instruction.
struct TParseStop {
    int Code;
};

class TFormulaCompiler {
public:
    TFormulaCompiler(const AnsiString& Text, TFormulaSeparators Separators)
        : FText(Text), FTokens(Text, Separators), FSeparators(Separators) {}

    // The instructions emitted before an error stay in place and the Raise follows them, so
    // evaluating still runs the part left of the error first. Text left over after a full
    // expression, as in "1 2", is feInvalidExpression.
    std::shared_ptr<const TFormulaProgram> Compile() {
        FProgram = std::make_shared<TFormulaProgram>();
        try {
            if (FText.empty()) Fail(feEmptyExpression);
            Next();
            ParseExpression();
            if (FTokens.Token() != tokenEol) Fail(feInvalidExpression);
        } catch (const TParseStop& stop) {
            TFormulaInstruction raise;
            raise.Op = TFormulaOp::Raise;
            raise.Error = static_cast<std::uint8_t>(stop.Code);
            FProgram->Code.push_back(raise);
        }
        return FProgram;
    }

private:
    [[noreturn]] static void Fail(int Code) { throw TParseStop{Code}; }

    TToken Token() const { return FTokens.Token(); }
    // Moves to the next token; a nonzero code from the tokenizer stops the parse with that code.
    void Next() {
        if (int error = FTokens.NextToken()) Fail(error);
    }
    void Emit(TFormulaOp Op) {
        TFormulaInstruction i;
        i.Op = Op;
        FProgram->Code.push_back(i);
    }

    // This is the loosest level: "+", "-" and "|" group to the left. For example, "1-2-3" emits 1,
    // 2, minus, 3, minus, which computes (1-2)-3.
    void ParseExpression() {
        ParseTerm();
        while (Token() == tokenPlus || Token() == tokenMinus || Token() == tokenOr) {
            TToken op = Token();
            Next();
            ParseTerm();
            EmitBinary(op);
        }
    }

    // "&" and the comparisons bind as tightly as "*" and "/". So "1+2=3" reads as 1+(2=3).
    static bool IsTermOperator(TToken t) {
        switch (t) {
            case tokenTimes:
            case tokenDiv:
            case tokenAnd:
            case tokenEquality:
            case tokenLessThan:
            case tokenGreaterThan:
            case tokenGreaterThanOrEqualTo:
            case tokenLessThanOrEqualTo:
            case tokenInequality:
                return true;
            default:
                return false;
        }
    }

    void ParseTerm() {
        ParsePower();
        while (IsTermOperator(Token())) {
            TToken op = Token();
            Next();
            ParsePower();
            EmitBinary(op);
        }
    }

    // The right-recursive call makes powers group to the right. For example, "2^3^2" emits 2, 3,
    // 2, power, power, which computes 2^(3^2). FDepth counts the open ParsePower frames, and Fail
    // stops once there are more than MaxFormulaNesting of them.
    void ParsePower() {
        // Every way of nesting (parentheses, signs, powers, arguments) passes here.
        if (++FDepth > MaxFormulaNesting) Fail(feTooComplex);
        ParsePrimary();
        if (Token() == tokenPower) {
            Next();
            ParsePower();
            EmitBinary(tokenPower);
        }
        --FDepth;
    }

    void ParsePrimary() {
        switch (Token()) {
            case tokenNum: {
                TFormulaInstruction i;
                i.Op = TFormulaOp::Number;
                // Digits are read with the configured decimal separator. Text that gives no number
                // fails as feFloatingPoint.
                if (!FormulaTextToFloat(FTokens.TokenText(), FSeparators.Decimal, i.Number))
                    Fail(feFloatingPoint);
                FProgram->Code.push_back(i);
                Next();
                break;
            }
            case tokenIdent:
                ParseName();
                break;
            case tokenLeftPar:
                Next();
                ParseExpression();
                if (Token() != tokenRightPar) Fail(feInvalidExpression);
                Next();
                break;
            // The operand of a sign is parsed by ParsePower, so the sign binds looser than a
            // power. For example, "-2^2" emits 2, 2, power, Negate, which computes -(2^2). A plus
            // sign emits nothing.
            case tokenPlus:
            case tokenMinus: {
                bool negate = Token() == tokenMinus;
                Next();
                ParsePower();
                if (negate) Emit(TFormulaOp::Negate);
                break;
            }
            default:
                Fail(feOperandExpected);
        }
    }

    void EmitBinary(TToken Op) {
        TFormulaInstruction i;
        i.Op = TFormulaOp::Binary;
        i.Operator = Op;
        FProgram->Code.push_back(i);
    }

    // A cell name's A1 numbers and "$" markers (AbsCol and AbsRow, shifted by Shift); a row
    // beyond int range names no cell.
    static void CellNumbers(const AnsiString& Name, std::int64_t& Col, std::int64_t& Row,
                            std::uint8_t& Absolute, int Shift) {
        TCellNameParts parts;
        SplitCellName(Name, parts);
        // A row above int range fails the whole parse rather than being stored.
        if (parts.Row > std::numeric_limits<int>::max()) Fail(feInvalidCellReference);
        Col = parts.Col;
        Row = parts.Row;
        // Shift 0 puts the markers on AbsCol and AbsRow, and Shift 2 moves them to AbsCol2 (4) and
        // AbsRow2 (8). The markers are OR-ed in, so a range's second corner keeps the first
        // corner's bits.
        Absolute |= static_cast<std::uint8_t>(
            ((parts.ColAbsolute ? AbsCol : 0) | (parts.RowAbsolute ? AbsRow : 0)) << Shift);
    }

    void ParseName() {
        AnsiString name = FTokens.TokenText();
        Next();
        // The function table is searched first, so a name found there is never read as a cell. A
        // name that is neither a function nor a cell name fails as feUnknownFunction.
        int index = FindFormulaFunction(name);
        if (index < 0) {
            if (!IsCellName(name)) Fail(feUnknownFunction);
            TFormulaInstruction i;
            i.Op = TFormulaOp::Cell;
            CellNumbers(name, i.Col, i.Row, i.Absolute, 0);
            FProgram->Code.push_back(i);
            return;
        }
        const TFunction& f = FormulaFunctions()[index];
        // A negative Kind marks a list function; any other Kind is the fixed number of arguments.
        if (f.Kind < 0)
            ParseList();
        else
            ParseArguments(f.Kind);
        TFormulaInstruction call;
        call.Op = f.Kind < 0 ? TFormulaOp::ListCall : TFormulaOp::Call;
        call.Function = index;
        FProgram->Code.push_back(call);
        if (index == RandFunctionIndex()) FProgram->UsesRand = true;
        // The static locals look up these indexes only once. Calls to rand, now and today make the
        // program volatile, and only rand also sets UsesRand.
        static const int Now = FindFormulaFunction("now"), Today = FindFormulaFunction("today");
        if (index == RandFunctionIndex() || index == Now || index == Today)
            FProgram->Volatile = true;
    }

    // With Count 0 the text must be exactly "()". Otherwise each pass uses Next to step over "("
    // or a list separator. A surplus argument, as in a one-argument call "f(1,2)", fails as
    // feRightParenthesis.
    void ParseArguments(int Count) {
        if (Token() != tokenLeftPar) Fail(feLeftParenthesis);
        if (Count == 0) {
            Next();
            if (Token() != tokenRightPar) Fail(feRightParenthesis);
            Next();
            return;
        }
        for (int i = 0; i < Count; ++i) {
            Next();
            ParseExpression();
            if (i < Count - 1 && Token() != tokenListSeparator) Fail(feListSeparator);
        }
        if (Token() != tokenRightPar) Fail(feRightParenthesis);
        Next();
    }

    // The list is opened first, and each item is moved into it with ListValue. For "A1:B2", the
    // cell A1 is pushed as an ordinary item, and then ListRange adds the other cells of A1..B2.
    // Both corners are checked only by their token texts. An empty list "()" fails as
    // feOperandExpected.
    void ParseList() {
        if (Token() != tokenLeftPar) Fail(feLeftParenthesis);
        Emit(TFormulaOp::ListOpen);
        do {
            Next();
            AnsiString first = FTokens.TokenText();
            ParseExpression();
            Emit(TFormulaOp::ListValue);
            TToken t = Token();
            if (t != tokenRightPar && t != tokenListSeparator && t != tokenColon)
                Fail(feListSeparator);
            if (t == tokenColon) {
                Next();
                // The second corner's text is read before Next steps past it.
                AnsiString last = FTokens.TokenText();
                if (!IsCellName(first) || !IsCellName(last)) Fail(feInvalidRange);
                TFormulaInstruction range;
                range.Op = TFormulaOp::ListRange;
                CellNumbers(first, range.Col, range.Row, range.Absolute, 0);
                CellNumbers(last, range.Col2, range.Row2, range.Absolute, 2);
                FProgram->Code.push_back(range);
                Next();
                if (Token() != tokenRightPar && Token() != tokenListSeparator)
                    Fail(feListSeparator);
            }
        } while (Token() != tokenRightPar);
        Next();
    }

    // This is a reference to the caller's text, so the compiler must not outlive Text.
    const AnsiString& FText;
    TFormulaTokenizer FTokens;
    TFormulaSeparators FSeparators;
    std::shared_ptr<TFormulaProgram> FProgram;
    int FDepth = 0;
};

}  // namespace

// Each call builds a new compiler, so FDepth and FProgram always start fresh.
std::shared_ptr<const TFormulaProgram> CompileFormula(const AnsiString& Text,
                                                      TFormulaSeparators Separators) {
    return TFormulaCompiler(Text, Separators).Compile();
}

}  // namespace carrelon
