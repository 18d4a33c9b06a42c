/*
 * Converts grid settings, cell values and pictures to and from the one-line text of INI entries.
 * Section names come from fixed key tables, and multi-line strings are kept on one line by
 * swapping each line break for a tag, then back. A value is written as a three-digit hexadecimal
 * variant type code followed by its body, and read back by switching on that code. A picture is
 * written as a form letter, optional transparency fields and its data as hexadecimal byte pairs.
 * The tag given to IniUntagBreaks must be the one IniTagBreaks used, which IniEffectiveTag derives
 * from the export tag.
 */
#include "exchange/IniFormat.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/graphics/Pictures.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"

namespace carrelon {

namespace {

// Indexed by TIniColumnKey in IniColumnSection, so the entries must stay in the key order and
// number ickCount.
constexpr const char* kColumnKeys[ickCount] = {"Visible", "Movable",       "Resizable",
                                               "TabStop", "GridLineColor", "GridLineWidth",
                                               "Width",   "MaxWidth",      "MinWidth"};

// Indexed by TIniTwinKey; IniTwinSection puts "Col." or "Col.FixedRows" before each entry.
constexpr const char* kTwinKeys[itkCount] = {
    "Font.Name",       "Font.Size",     "Font.Charset", "Font.Pitch",
    "Font.Style",      "Font.Color",    "Color",        "MaxLength",
    "WordWrap",        "TextAlignment", "TextLayout",   "GraphicAlignment",
    "GraphicLayout",   "ReadOnly",      "CheckBox",     "CheckBoxAlignment",
    "CheckBoxChecked", "Button"};

// Indexed by TIniCellKey and used whole as the section name, with no prefix.
constexpr const char* kCellSections[iccCount] = {"Unions",
                                                 "Formula",
                                                 "Value",
                                                 "Hint",
                                                 "Cell.Color",
                                                 "Cell.SelectedColor",
                                                 "Cell.SelectedFontColor",
                                                 "Cell.Font.Charset",
                                                 "Cell.Font.Color",
                                                 "Cell.Font.Name",
                                                 "Cell.Font.Pitch",
                                                 "Cell.Font.Size",
                                                 "Cell.Font.Style",
                                                 "Cell.TextAlignment",
                                                 "Cell.TextLayout",
                                                 "Cell.GraphicAlignment",
                                                 "Cell.GraphicLayout",
                                                 "Cell.MaxLength",
                                                 "Cell.ReadOnly",
                                                 "Cell.WordWrap",
                                                 "Cell.CheckBox",
                                                 "Cell.CheckBoxChecked",
                                                 "Cell.CheckBoxAlignment",
                                                 "Cell.Button",
                                                 "Graphic",
                                                 "InnerBorders",
                                                 "OuterBorders"};

// Used by IniEffectiveTag when the export tag has no printable character left.
constexpr const char* kDefaultTag = "CarrelonTag";
constexpr const char* kHexDigits = "0123456789ABCDEF";

// Accepts both letter cases and returns -1 for any other character, which callers test for.
int HexValue(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

// The hexadecimal number of exactly the given digits; false when one is not a digit.
bool ReadHex(std::string_view Digits, unsigned long long& Value) {
    // An empty Digits leaves Value at zero but returns false. More than sixteen digits would wrap,
    // but the callers here pass at most eight.
    Value = 0;
    for (char c : Digits) {
        const int h = HexValue(c);
        if (h < 0) return false;
        Value = Value * 16 + static_cast<unsigned>(h);
    }
    return !Digits.empty();
}

[[noreturn]] void ConvertError(const AnsiString& Reason) {
    throw EConvertError(Reason);
}

// "'Text' " followed by Reason.
[[noreturn]] void ConvertError(std::string_view Text, const char* Reason) {
    AnsiString message = "'";
    message.append(Text);
    message += "' ";
    message += Reason;
    throw EConvertError(message);
}

bool IsBreak(char C) {
    return C == '\r' || C == '\n';
}

// Bytes from 0x80 up are not control characters here, because of the unsigned cast.
bool IsControl(char C) {
    return static_cast<unsigned char>(C) < 0x20 || C == 0x7F;
}

// True when Text begins with Prefix, letters compared without case.
bool StartsWithText(std::string_view Text, std::string_view Prefix) {
    if (Text.size() < Prefix.size()) return false;
    for (std::size_t i = 0; i < Prefix.size(); ++i) {
        char a = Text[i], b = Prefix[i];
        // Only ASCII letters are folded; other bytes must match exactly.
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
        if (a != b) return false;
    }
    return true;
}

// Tries the current format settings first, then '.' and then ',' as the decimal separator. For
// example, "12.50" under a locale using ',' fails the first try and succeeds on the second. It
// throws when all three fail.
Currency ReadCurrency(std::string_view Text) {
    TFormatSettings S = FormatSettings;
    Currency C;
    const AnsiString T(Text);
    if (TextToFloat(T, C, S)) return C;
    for (char sep : {'.', ','}) {
        S.DecimalSeparator = sep;
        if (TextToFloat(T, C, S)) return C;
    }
    ConvertError(T, "is not a valid currency value");
}

}  // namespace

// For example, the seventh key gives "Col.Width".
AnsiString IniColumnSection(TIniColumnKey Key) {
    return AnsiString("Col.") + kColumnKeys[Key];
}

// No separator is added, so the first key gives "Col.FixedRowsFont.Name" when Fixed and
// "Col.Font.Name" otherwise.
AnsiString IniTwinSection(TIniTwinKey Key, bool Fixed) {
    return AnsiString(Fixed ? "Col.FixedRows" : "Col.") + kTwinKeys[Key];
}

AnsiString IniCellSection(TIniCellKey Key) {
    return kCellSections[Key];
}

AnsiString IniEffectiveTag(const AnsiString& ExportTag) {
    // The tag as the "ExportTag" line holds it: the values are written with the same one.
    const AnsiString tag = IniWithoutControls(ExportTag);
    // Any byte above a space counts as printable, bytes from 0x80 included. A tag that is empty or
    // only spaces after stripping controls becomes kDefaultTag.
    for (char c : tag)
        if (static_cast<unsigned char>(c) > ' ') return tag;
    return kDefaultTag;
}

// Each lone CR, lone LF or CRLF pair becomes one Tag. For example, "a\r\nb\nc" becomes
// "a<Tag>b<Tag>c".
AnsiString IniTagBreaks(std::string_view Text, const AnsiString& Tag) {
    AnsiString out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (!IsBreak(c)) {
            out += c;
            continue;
        }
        out += Tag;
        if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    }
    return out;
}

// Every occurrence of Tag becomes CRLF, so breaks that were written as lone LF come back as CRLF.
// Text that held the tag itself also gains a break.
AnsiString IniUntagBreaks(std::string_view Text, const AnsiString& Tag) {
    // An empty tag would be found at every position without advancing, so the text is returned
    // unchanged.
    if (Tag.empty()) return AnsiString(Text);
    AnsiString out;
    out.reserve(Text.size());
    std::size_t from = 0;
    for (std::size_t at = Text.find(Tag); at != std::string_view::npos; at = Text.find(Tag, from)) {
        out.append(Text.substr(from, at - from));
        out += "\r\n";
        // Searching resumes after the matched tag, so overlapping occurrences are not matched
        // twice.
        from = at + Tag.size();
    }
    out.append(Text.substr(from));
    return out;
}

// Each break character becomes its own space, so CRLF becomes two spaces.
AnsiString IniFormulaText(const AnsiString& Formula) {
    AnsiString out = Formula;
    for (char& c : out)
        if (IsBreak(c)) c = ' ';
    return out;
}

AnsiString IniWithoutControls(std::string_view Text) {
    AnsiString out;
    out.reserve(Text.size());
    for (char c : Text)
        if (!IsControl(c)) out += c;
    return out;
}

bool IniHasControls(std::string_view Text) {
    for (char c : Text)
        if (IsControl(c)) return true;
    return false;
}

// ---- values -------------------------------------------------------------------------------

bool IniValueText(const Variant& V, const AnsiString& Tag, AnsiString& Text) {
    // Returns false, leaving Text untouched, for empty and error values and when conversion
    // throws. Otherwise Text becomes the type code in three hex digits followed by the body; type
    // 5 with body "1.5" gives "0051.5".
    const TVarType type = V.Type();
    if (type == varEmpty) return false;
    AnsiString body;
    try {
        switch (type) {
            case varString:
            case varOleStr:
                body = IniTagBreaks(V.AsString(), Tag);
                break;
            case varDate:
                // A date is stored as the number of its TDateTime, which IniReadValue turns back
                // into a date.
                body = FloatToStr(V.AsDateTime().Val);
                break;
            case varNull:
                // Null writes its code with an empty body; IniReadValue reads it back as
                // Unassigned.
                break;
            case varError:
                // An error value has no text to show (a cell takes none), so it is not stored.
                return false;
            default:
                body = V.AsString();
                break;
        }
    } catch (const Exception&) {
        return false;
    }
    Text = IntToHex(type, 3);
    Text += body;
    return true;
}

// "NAN", "INF" and "-INF" match only in upper case. Other text goes through the same three
// separator tries as ReadCurrency, and false is returned when all fail.
bool IniReadFloat(std::string_view Text, double& Value) {
    const AnsiString T(Text);
    if (T == "NAN") {
        Value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (T == "INF" || T == "-INF") {
        Value = T[0] == '-' ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
        return true;
    }
    TFormatSettings S = FormatSettings;
    if (TextToFloat(T, Value, S)) return true;
    for (char sep : {'.', ','}) {
        S.DecimalSeparator = sep;
        if (TextToFloat(T, Value, S)) return true;
    }
    return false;
}

Variant IniReadValue(std::string_view Text, const AnsiString& Tag) {
    unsigned long long code = 0;
    // The first three characters are the type code; "005abc" has code 5 and body "abc". Shorter or
    // non-hex text throws, quoting those characters.
    if (Text.size() < 3 || !ReadHex(Text.substr(0, 3), code))
        ConvertError(Text.substr(0, 3), "is not a value type code");
    const std::string_view body = Text.substr(3);
    switch (code) {
        case varEmpty:
        case varNull:
            // Empty and null codes both read as Unassigned, so a stored null does not come back as
            // null.
            return Unassigned;
        case varString:
            return Variant(IniUntagBreaks(body, Tag));
        case varOleStr:
            return Variant::MakeOleStr(IniUntagBreaks(body, Tag));
        case varBoolean:
            // Any body not starting with "0" or "false", in any case, is true; an empty body or
            // "-1" gives true.
            return Variant(!(StartsWithText(body, "0") || StartsWithText(body, "false")));
        case varCurrency:
            return Variant(ReadCurrency(body));
        default:
            break;
    }
    // Every other code, integer types included, is read as a double, and only the date code is
    // turned back into its own type.
    double v = 0;
    if (!IniReadFloat(body, v)) ConvertError(body, "is not a valid floating point value");
    if (code != varDate) return Variant(v);
    // A date is taken only where it has a text to show, as a cell takes values.
    const Variant date{TDateTime(v)};
    try {
        (void)date.AsString();
    } catch (const Exception&) {
        ConvertError(body, "is not a date that can be shown");
    }
    return date;
}

// ---- pictures -----------------------------------------------------------------------------

AnsiString IniGraphicText(const TGraphic& Graphic) {
    // The second character of the class name picks the form letter. The reader maps 'B', 'J', 'I'
    // and 'M' to TBitmap, TJPEGImage, TIcon and TMetafile.
    const AnsiString name = Graphic.ClassName();
    const char letter = name.size() >= 2 ? name[1] : '?';
    // Each letter names a stream form: a bitmap's is BMP, also for one loaded from PNG data.
    const auto* bitmap = letter == 'B' ? dynamic_cast<const TBitmap*>(&Graphic) : nullptr;
    const std::vector<Byte> data = bitmap ? bitmap->SaveToBmpData() : Graphic.SaveToData();
    // A picture with no data gives empty text.
    if (data.empty()) return {};
    AnsiString out;
    // The ten extra characters cover the letter, the flag and the eight colour digits.
    out.reserve(10 + 2 * data.size());
    out += letter;
    // Only bitmaps and JPEG images carry the '0' or '1' transparency flag, and only bitmaps follow
    // it with the transparent colour as eight hex digits.
    if (letter == 'B' || letter == 'J') out += Graphic.GetTransparent() ? '1' : '0';
    if (letter == 'B')
        out += IntToHex(
            static_cast<std::uint32_t>(static_cast<const TBitmap&>(Graphic).GetTransparentColor()),
            8);
    const std::size_t start = out.size();
    out.resize(start + 2 * data.size());
    char* p = out.data() + start;
    // Each byte becomes two upper-case digits, high nibble first; 0x3C gives "3C".
    for (Byte b : data) {
        *p++ = kHexDigits[b >> 4];
        *p++ = kHexDigits[b & 15];
    }
    return out;
}

std::unique_ptr<TGraphic> IniReadGraphic(std::string_view Text) {
    // Empty text and unknown letters give null rather than throwing.
    if (Text.empty()) return nullptr;
    std::unique_ptr<TGraphic> graphic;
    std::size_t skip = 1;
    // This is read for every letter, but it is used only for 'B' and 'J', since for 'I' and 'M'
    // the second character is already data.
    const bool transparent = Text.size() >= 2 && Text[1] == '1';
    unsigned long long colour = 0;
    switch (Text[0]) {
        case 'B':
            if (Text.size() < 10) ConvertError("the bitmap's transparency is missing");
            // The eight colour characters are checked only when the flag is '1'; otherwise they
            // are skipped unread.
            if (transparent && !ReadHex(Text.substr(2, 8), colour))
                ConvertError(Text.substr(2, 8), "is not a hexadecimal colour");
            graphic = std::make_unique<TBitmap>();
            skip = 10;
            break;
        case 'J':
            graphic = std::make_unique<TJPEGImage>();
            skip = 2;
            break;
        case 'I':
            graphic = std::make_unique<TIcon>();
            break;
        case 'M':
            graphic = std::make_unique<TMetafile>();
            break;
        default:
            return nullptr;
    }
    // Only a lone "J" can reach this, since 'B' already needs ten characters and the other letters
    // skip one.
    if (Text.size() < skip) ConvertError("the picture's flags are missing");
    const std::string_view hex = Text.substr(skip);
    // A trailing odd digit is dropped, because the size is halved.
    std::vector<Byte> data(hex.size() / 2);
    for (std::size_t i = 0; i < data.size(); ++i) {
        const int hi = HexValue(hex[2 * i]);
        const int lo = HexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) ConvertError(hex.substr(2 * i, 2), "is not a hexadecimal byte");
        data[i] = static_cast<Byte>(hi * 16 + lo);
    }
    graphic->LoadFromData(data);
    // The colour and the flag are applied only after LoadFromData has filled the picture.
    if (Text[0] == 'B' && transparent)
        static_cast<TBitmap&>(*graphic).SetTransparentColor(
            static_cast<TColor>(static_cast<std::uint32_t>(colour)));
    if ((Text[0] == 'B' || Text[0] == 'J') && transparent) graphic->SetTransparent(true);
    return graphic;
}

}  // namespace carrelon
