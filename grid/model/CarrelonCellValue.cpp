/*
 * Implements the 12-byte cell value. FBytes[0] holds the kind; inline text keeps its length in
 * byte 1 and its characters from byte 2, while numbers and heap pointers sit in the payload from
 * byte 4. Every assigning path ends with Release, or starts with it once any new heap block
 * exists, so a value owns at most one heap block. Get rebuilds the variant from the kind, and the
 * text helpers read either text form without building a variant.
 */
#include "grid/model/CarrelonCellValue.h"

#include "platform/rtl/Conversions.h"

namespace carrelon {

TCarrelonCellValue::TCarrelonCellValue(const Variant& V) : TCarrelonCellValue() {
    Assign(V);
}

// Frees the heap block the kind owns, then zeroes all 12 bytes. Because kEmpty is 0, this also
// leaves the value Unassigned, which is why Clear is just Release.
void TCarrelonCellValue::Release() {
    if (Kind() == kHeapText)
        delete Payload<AnsiString*>();
    else if (Kind() == kHeapVariant)
        delete Payload<Variant*>();
    std::memset(FBytes, 0, sizeof FBytes);
}

void TCarrelonCellValue::Clear() {
    Release();
}

void TCarrelonCellValue::AssignText(std::string_view S) {
    // Texts of up to kInlineCapacity (10) bytes are copied in place. For example, "abc" gives
    // FBytes[0]=kInlineText, FBytes[1]=3, and its characters at bytes 2..4.
    if (S.size() <= kInlineCapacity) {
        Release();
        FBytes[0] = kInlineText;
        FBytes[1] = static_cast<Byte>(S.size());
        std::memcpy(FBytes + 2, S.data(), S.size());
        return;
    }
    // The new block is built before Release, so if the allocation throws, the old value is still
    // intact.
    auto* Text = new AnsiString(S);
    Release();
    SetPayload(kHeapText, Text);
}

void TCarrelonCellValue::Assign(const Variant& V) {
    switch (V.Type()) {
        case varEmpty:
            Release();
            return;
        case varNull:
            Release();
            FBytes[0] = kNull;
            return;
        case varInteger:
            Release();
            // The 32-bit integer is widened into the 8-byte payload; Get narrows it back to int.
            SetPayload(kInteger, static_cast<Int64>(V.AsInteger()));
            return;
        case varDouble:
            Release();
            SetPayload(kDouble, V.AsDouble());
            return;
        case varDate:
            Release();
            // A date keeps its double but gets its own kind, so Get returns a date variant rather
            // than a double.
            SetPayload(kDate, V.AsDateTime().Val);
            return;
        case varCurrency:
            Release();
            // Currency stores its raw scaled integer, and Get rebuilds it with FromRaw, so no
            // conversion through floating point happens.
            SetPayload(kCurrency, V.AsCurrency().Raw());
            return;
        case varBoolean:
            Release();
            SetPayload(kBoolean, static_cast<Int64>(V.AsBoolean()));
            return;
        case varInt64:
            Release();
            SetPayload(kInt64, V.AsInt64());
            return;
        case varString:
            AssignText(V.AsString());
            return;
        // Any other variant type is copied to the heap first and the old value released
        // afterwards, in the same order as in AssignText.
        default: {
            auto* Copy = new Variant(V);
            Release();
            SetPayload(kHeapVariant, Copy);
            return;
        }
    }
}

Variant TCarrelonCellValue::Get() const {
    switch (Kind()) {
        case kNull:
            return Null;
        case kInteger:
            return Variant(static_cast<int>(Payload<Int64>()));
        case kDouble:
            return Variant(Payload<double>());
        case kDate:
            return Variant(TDateTime{Payload<double>()});
        case kCurrency:
            return Variant(Currency::FromRaw(Payload<Int64>()));
        case kBoolean:
            return Variant(Payload<Int64>() != 0);
        case kInt64:
            return Variant(static_cast<long long>(Payload<Int64>()));
        case kInlineText:
        case kHeapText:
            return Variant(StringValue());
        case kHeapVariant:
            return *Payload<Variant*>();
        default:
            // Reached for kEmpty, which Release leaves behind.
            return Unassigned;
    }
}

AnsiString TCarrelonCellValue::NumberText() const {
    switch (Kind()) {
        case kInteger:
        case kInt64:
            // Both integer kinds keep an Int64 payload, so one IntToStr serves both.
            return IntToStr(Payload<Int64>());
        case kDouble:
            return FloatToStr(Payload<double>());
        default:
            return {};
    }
}

AnsiString TCarrelonCellValue::StringValue() const {
    if (Kind() == kInlineText)
        return AnsiString(reinterpret_cast<const char*>(FBytes + 2), FBytes[1]);
    if (Kind() == kHeapText) return *Payload<AnsiString*>();
    return {};
}

bool TCarrelonCellValue::EqualsString(std::string_view S) const {
    // The lengths are compared first, then the bytes in place; no string is built.
    if (Kind() == kInlineText)
        return S.size() == FBytes[1] && std::memcmp(S.data(), FBytes + 2, S.size()) == 0;
    if (Kind() == kHeapText) return *Payload<AnsiString*>() == S;
    return false;
}

}  // namespace carrelon
