// Reads .xlsx workbooks (libzip, pugixml) into the spreadsheet server's model. The file comes
// from outside: every size, count, index and reference is checked, and anything malformed ends
// in an exception with a clear message instead of a crash or an unbounded allocation.
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pugixml.hpp>
#include <stdexcept>
#include <unordered_map>

#include "platform/automation/ExcelModel.h"
#include "platform/automation/NumberFormat.h"
#include "platform/automation/OfficeServers.h"
#include "platform/rtl/DateTime.h"

namespace carrelon::xl {

namespace {

// Every failure in the reader goes through here, so callers see a std::runtime_error carrying a
// readable message and never a half-built book.
[[noreturn]] void Bad(const AnsiString& What) {
    throw std::runtime_error(What);
}

// Strips a namespace prefix at the last colon: "x:row" gives "row", and "row" is returned as it
// stands. This lets parts with or without a prefix on the spreadsheet namespace be read alike.
const char* LocalName(const pugi::xml_node& N) {
    const char* name = N.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Returns the first child with that local name, or an empty node. pugixml treats an empty node as
// a harmless null, so nested calls such as Child(Child(doc, "a"), "b") on a missing element give
// an empty node rather than failing.
pugi::xml_node Child(const pugi::xml_node& N, const char* Name) {
    for (pugi::xml_node c = N.first_child(); c; c = c.next_sibling())
        if (std::strcmp(LocalName(c), Name) == 0) return c;
    return {};
}

// Calls F on each child with that local name, in document order. On an empty node the loop body
// never runs.
template <class Fn>
void EachChild(const pugi::xml_node& N, const char* Name, Fn&& F) {
    for (pugi::xml_node c = N.first_child(); c; c = c.next_sibling())
        if (std::strcmp(LocalName(c), Name) == 0) F(c);
}

// An attribute by local name (namespaced relationship ids are "r:id").
pugi::xml_attribute Attr(const pugi::xml_node& N, const char* Name) {
    // The first attribute whose local name matches wins, so "r:id" and a bare "id" are found
    // alike.
    for (pugi::xml_attribute a = N.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        const char* colon = std::strrchr(name, ':');
        if (std::strcmp(colon ? colon + 1 : name, Name) == 0) return a;
    }
    return {};
}

// The whole string must be a base-10 integer within [Min, Max]. Text left over ("12x"), an empty
// string and overflow, which strtoll reports through errno, all give false. Leading whitespace is
// skipped by strtoll itself.
bool ParseInt(const char* S, long long Min, long long Max, long long& Out) {
    if (S == nullptr || *S == 0) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(S, &end, 10);
    if (errno != 0 || *end != 0 || v < Min || v > Max) return false;
    Out = v;
    return true;
}

// Range or syntax errors throw with the attribute and element named. For example, style="-1" read
// with Min 0 raises: bad value "-1" for style in <col>.
int IntAttr(const pugi::xml_node& N, const char* Name, long long Min, long long Max, int Default) {
    const pugi::xml_attribute a = Attr(N, Name);
    // An empty attribute (s="", written by some producers) says nothing.
    if (!a || *a.value() == 0) return Default;
    long long v = 0;
    if (!ParseInt(a.value(), Min, Max, v))
        Bad(AnsiString("bad value \"") + a.value() + "\" for " + Name + " in <" + LocalName(N) +
            ">");
    return static_cast<int>(v);
}

// Spaces around the number are allowed, but nothing else may follow it. Values that overflow to
// infinity ("1e400") and NaN are rejected, so callers only ever see finite doubles.
bool ParseDouble(const char* S, double& Out) {
    if (S == nullptr) return false;
    while (*S == ' ')
        ++S;
    if (*S == 0) return false;
    char* end = nullptr;
    const double v = std::strtod(S, &end);
    while (*end == ' ')
        ++end;
    if (*end != 0 || !std::isfinite(v)) return false;
    Out = v;
    return true;
}

// Only "1", "true" and "on" read as true. Any other present value, including "0" or "yes", is
// false; Default applies only when the attribute is absent.
bool BoolAttr(const pugi::xml_node& N, const char* Name, bool Default) {
    const pugi::xml_attribute a = Attr(N, Name);
    if (!a) return Default;
    const AnsiString v = a.value();
    return v == "1" || v == "true" || v == "on";
}

// A boolean element such as <b/> or <b val="0"/>.
bool FlagElement(const pugi::xml_node& N) {
    // An absent element is false, and a present element with no val attribute is true.
    return N && BoolAttr(N, "val", true);
}

// Encodes one code point in 1 to 4 UTF-8 bytes chosen by its range. For example, U+00E9 gives 0xC3
// 0xA9. The decoder never passes more than 0x10FFFF, the largest value a surrogate pair can form.
void AppendUtf8(AnsiString& Out, std::uint32_t Code) {
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | (Code >> 6));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += static_cast<char>(0xE0 | (Code >> 12));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (Code >> 18));
        Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

// The UTF-16 unit of an escape "_xHHHH_" at Text[At], or -1 when none is there.
long EscapeAt(const char* Text, size_t Size, size_t At) {
    // Bounds are tested before any character is read, so a truncated "_x12" at the end of the text
    // is not an escape and no byte past Size is touched. The (c | 0x20) step lowercases hex
    // letters, so "_x00E9_" and "_x00e9_" both give 0xE9.
    if (At + 7 > Size || Text[At] != '_' || Text[At + 1] != 'x' || Text[At + 6] != '_') return -1;
    long v = 0;
    for (size_t k = At + 2; k < At + 6; ++k) {
        const char c = Text[k];
        if (!std::isxdigit(static_cast<unsigned char>(c))) return -1;
        v = v * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return v;
}

// Decodes the workbook's escapes of characters XML cannot hold: "_xHHHH_" is the UTF-16 unit
// HHHH ("_x000D_" a carriage return, "_x005F_" an underscore, so "_x005F_x0000_" is the text
// "_x0000_"). A NUL is dropped; a lone surrogate becomes U+FFFD.
AnsiString DecodeEscapes(const char* Text) {
    // The fast path returns text without any "_x" unchanged, with no per-character work.
    const size_t size = std::strlen(Text);
    if (std::strstr(Text, "_x") == nullptr) return AnsiString(Text, size);
    AnsiString out;
    out.reserve(size);
    for (size_t i = 0; i < size;) {
        // A character that does not start an escape is copied through as it stands.
        const long unit = EscapeAt(Text, size, i);
        if (unit < 0) {
            out += Text[i++];
            continue;
        }
        // Skips the seven characters of the escape just read.
        i += 7;
        std::uint32_t code = static_cast<std::uint32_t>(unit);
        // A high surrogate combines only with a low-surrogate escape that follows it at once. For
        // example, "_xD83D__xDE00_" gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both
        // escapes are consumed.
        if (code >= 0xD800 && code <= 0xDBFF) {
            const long low = EscapeAt(Text, size, i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code =
                    0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
                i += 7;
            } else {
                // The following text is not consumed here; the next loop pass decodes it on its
                // own.
                code = 0xFFFD;
            }
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        // A decoded NUL is dropped rather than written into the string.
        if (code != 0) AppendUtf8(out, code);
    }
    return out;
}

// Takes RRGGBB or AARRGGBB; the alpha byte is ignored by parsing only the last six digits. Red and
// blue are swapped so red lands in the low byte: "FF0000" gives 0x0000FF. Any other length or a
// non-hex digit throws.
std::uint32_t HexToBgr(const char* Hex) {
    const size_t n = std::strlen(Hex);
    if (n != 6 && n != 8) Bad(AnsiString("bad colour \"") + Hex + "\"");
    for (size_t i = 0; i < n; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(Hex[i])))
            Bad(AnsiString("bad colour \"") + Hex + "\"");
    const unsigned long v = std::strtoul(Hex + (n - 6), nullptr, 16);
    return static_cast<std::uint32_t>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

// Applies the tint through HSL: a negative tint scales lightness down (l * (1 + tint)), a positive
// one moves it toward white (l * (1 - tint) + tint). For example, black with tint 0.5 has l = 0,
// which becomes 0.5; saturation 0 makes every channel 0.5, and each rounds to 128, giving
// 0x808080.
std::uint32_t ApplyTint(std::uint32_t Bgr, double Tint) {
    if (Tint == 0) return Bgr;
    double r = (Bgr & 0xFF) / 255.0, g = ((Bgr >> 8) & 0xFF) / 255.0,
           b = ((Bgr >> 16) & 0xFF) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double h = 0, s = 0, l = (mx + mn) / 2;
    // A grey keeps hue and saturation at 0, which avoids dividing by d = 0.
    if (mx != mn) {
        const double d = mx - mn;
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    l = Tint < 0 ? l * (1 + Tint) : l * (1 - Tint) + Tint;
    // The HSL-to-RGB helper first wraps t into [0, 1], so the h + 1/3 and h - 1/3 offsets below
    // stay valid.
    const auto hue = [](double p, double q, double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    if (s == 0) {
        r = g = b = l;
    } else {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        r = hue(p, q, h + 1.0 / 3);
        g = hue(p, q, h);
        b = hue(p, q, h - 1.0 / 3);
    }
    // Clamping guards against floating rounding just outside [0, 1] before the channel is scaled
    // to a byte.
    const auto byte = [](double v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16);
}

// One Reader owns one open archive and fills one Book. FTotal and FCells accumulate across every
// part it reads, so the total-size and cell limits cover the whole workbook rather than a single
// part.
class Reader {
public:
    // The size limit is tested before libzip sees the bytes. The buffer source is created without
    // taking ownership (freep 0) and reads from Data directly, so Data must outlive the Reader.
    explicit Reader(const std::vector<char>& Data) : FLimits(GetWorkbookReadLimits()) {
        if (Data.size() > FLimits.MaxFileBytes)
            Bad("the file is larger than the workbook size limit");
        zip_error_t err;
        zip_error_init(&err);
        zip_source_t* src = zip_source_buffer_create(Data.data(), Data.size(), 0, &err);
        if (src == nullptr) {
            zip_error_fini(&err);
            Bad("the file cannot be read");
        }
        // When opening fails, the source still belongs to the caller and is freed here; on success
        // the archive owns it.
        FZip = zip_open_from_source(src, ZIP_RDONLY, &err);
        zip_error_fini(&err);
        if (FZip == nullptr) {
            zip_source_free(src);
            Bad("the file is not a workbook (not a zip archive)");
        }
    }
    // zip_discard closes the read-only archive without writing anything back.
    ~Reader() {
        if (FZip != nullptr) zip_discard(FZip);
    }

    // Builds the book in dependency order: workbook, then theme, styles and shared strings, then
    // sheets. A missing or malformed required part throws, and the partly built book is released
    // by its unique_ptr.
    std::unique_ptr<Book> Read() {
        auto book = std::make_unique<Book>();
        // Helpers reach the book through FBook: IsoSerial reads Date1904 and ReadStyles interns
        // styles into it. Ownership stays with the unique_ptr that is returned.
        FBook = book.get();
        pugi::xml_document wb;
        const AnsiString workbookPart = WorkbookPart();
        if (!Load(workbookPart, wb, true)) Bad("missing part " + workbookPart);
        const pugi::xml_node root = Child(wb, "workbook");
        if (!root) Bad(workbookPart + " is not a workbook");
        // Date1904 is set before any sheet is read because IsoSerial depends on it for "d" cells.
        FBook->Date1904 = BoolAttr(Child(root, "workbookPr"), "date1904", false);
        const auto rels = Relationships(workbookPart);
        // Parts found through the workbook's relationships, else at their usual places.
        AnsiString stylesPart = "xl/styles.xml", stringsPart = "xl/sharedStrings.xml",
                   themePart = "xl/theme/theme1.xml";
        // Relationship targets are already resolved against the workbook part, so each can be
        // loaded directly.
        for (const auto& [id, rel] : rels) {
            if (EndsWith(rel.Type, "/styles"))
                stylesPart = rel.Target;
            else if (EndsWith(rel.Type, "/sharedStrings"))
                stringsPart = rel.Target;
            else if (EndsWith(rel.Type, "/theme"))
                themePart = rel.Target;
        }
        // The theme must be read before the styles, since Color looks up FTheme. Styles and shared
        // strings must be read before any sheet, because cells index FXfStyles and FShared.
        ReadTheme(themePart);
        ReadStyles(stylesPart);
        ReadSharedStrings(stringsPart);

        int activeTab = 0;
        if (pugi::xml_node views = Child(root, "bookViews"))
            if (pugi::xml_node view = Child(views, "workbookView"))
                activeTab = IntAttr(view, "activeTab", 0, 1 << 20, 0);
        const pugi::xml_node sheets = Child(root, "sheets");
        if (!sheets) Bad("the workbook lists no sheets");
        // Every sheet keeps its place, so that sheet numbers and the active tab count them all;
        // a chart sheet (or another kind) has no cells and is only named.
        bool anyWorksheet = false;
        EachChild(sheets, "sheet", [&](const pugi::xml_node& s) {
            // The count is checked before each sheet is added, so the book never holds more than
            // MaxSheets sheets.
            if (static_cast<int>(FBook->Sheets.size()) >= FLimits.MaxSheets)
                Bad("the workbook has too many sheets");
            // Attr matches by local name, so the "r:id" attribute is found. An id with no internal
            // relationship throws, because external ones were left out of rels.
            const auto it = rels.find(Attr(s, "id").value());
            if (it == rels.end())
                Bad(AnsiString("sheet \"") + s.attribute("name").value() + "\" has no part");
            auto sheet = std::make_unique<Sheet>();
            sheet->Name = s.attribute("name").value();
            // Only worksheet relationships are parsed for cells. Other kinds still take a slot so
            // that sheet numbering matches the file.
            if (EndsWith(it->second.Type, "/worksheet")) {
                ReadSheet(it->second.Target, *sheet);
                anyWorksheet = true;
            } else {
                sheet->Chart = true;
            }
            FBook->Sheets.push_back(std::move(sheet));
        });
        // A workbook made only of chart sheets is rejected.
        if (!anyWorksheet) Bad("the workbook has no worksheet");
        // Sheets holds at least one entry here, so the upper bound is never below 0. For example,
        // activeTab 9 with three sheets gives 2.
        FBook->ActiveSheet = std::clamp(activeTab, 0, static_cast<int>(FBook->Sheets.size()) - 1);
        return book;
    }

private:
    // Type is the relationship's type URI; Target is the part name already resolved by Resolve.
    struct Rel {
        AnsiString Type;
        AnsiString Target;
    };
    // Rich stays -1 for plain text. Only items with more than one run get an entry in FRichShared.
    struct Shared {
        AnsiString Text;
        int Rich = -1;  // index into FRichShared
    };
    // The text and cell of a shared formula's master cell, kept so that dependent cells can shift
    // it by their offset.
    struct SharedFormula {
        AnsiString Text;
        int Row, Col;
    };

    // Compares the last strlen(Tail) characters; a string shorter than Tail never matches.
    static bool EndsWith(const AnsiString& S, const char* Tail) {
        const size_t n = std::strlen(Tail);
        return S.size() >= n && S.compare(S.size() - n, n, Tail) == 0;
    }

    // The workbook part: where the package's relationships point, else its usual place.
    AnsiString WorkbookPart() {
        // Only the first non-external officeDocument relationship counts. It is resolved against
        // an empty base, so targets are taken relative to the package root.
        pugi::xml_document doc;
        if (Load("_rels/.rels", doc, false)) {
            AnsiString found;
            EachChild(Child(doc, "Relationships"), "Relationship", [&](const pugi::xml_node& r) {
                if (found.empty() && EndsWith(r.attribute("Type").value(), "/officeDocument") &&
                    AnsiString(r.attribute("TargetMode").value()) != "External")
                    found = Resolve("", r.attribute("Target").value());
            });
            if (!found.empty()) return found;
        }
        return "xl/workbook.xml";
    }

    // The bytes of a part, within the limits; false when the archive lacks it. Part names are
    // compared without regard to case, as the package format has them; an exact match wins.
    bool ReadPart(const AnsiString& Name, std::vector<char>& Out) {
        // libzip's exact lookup is tried first; the case-insensitive lookup is used only when it
        // finds nothing.
        zip_int64_t index = zip_name_locate(FZip, Name.c_str(), 0);
        if (index < 0) index = zip_name_locate(FZip, Name.c_str(), ZIP_FL_NOCASE);
        if (index < 0) return false;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(FZip, static_cast<zip_uint64_t>(index), 0, &st) != 0)
            Bad("cannot read part " + Name);
        // This is the remaining budget. Each part adds at most cap bytes to FTotal, so FTotal
        // never exceeds MaxTotalBytes and the subtraction cannot wrap. For example, with a 100 MB
        // total, 95 MB already read and a 50 MB part limit, cap is 5 MB.
        const std::uint64_t cap =
            std::min<std::uint64_t>(FLimits.MaxPartBytes, FLimits.MaxTotalBytes - FTotal);
        // When the archive states a size, an oversized part is refused before any decompression.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > cap)
            Bad("part " + Name + " is larger than the limit");
        zip_file_t* f = zip_fopen_index(FZip, static_cast<zip_uint64_t>(index), 0);
        if (f == nullptr) Bad("cannot unpack part " + Name);
        Out.clear();
        // Read by chunks: the stated size is not trusted.
        char buf[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(f, buf, sizeof buf);
            if (n < 0) {
                zip_fclose(f);
                Bad("part " + Name + " is damaged");
            }
            if (n == 0) break;
            // The check comes before the insert, so Out never grows past cap, even for an entry
            // whose stated size is false.
            if (Out.size() + static_cast<std::uint64_t>(n) > cap) {
                zip_fclose(f);
                Bad("part " + Name + " is larger than the limit");
            }
            Out.insert(Out.end(), buf, buf + n);
        }
        zip_fclose(f);
        // Every part loaded counts toward the total, including relationship, theme and comment
        // parts.
        FTotal += Out.size();
        return true;
    }

    // Required decides whether a missing part throws or returns false. parse_ws_pcdata_single
    // keeps a whitespace-only text that is an element's only content, so <t> </t> stays one space
    // instead of vanishing.
    bool Load(const AnsiString& Name, pugi::xml_document& Doc, bool Required) {
        std::vector<char> data;
        if (!ReadPart(Name, data)) {
            if (Required) Bad("missing part " + Name);
            return false;
        }
        const pugi::xml_parse_result r = Doc.load_buffer(
            data.data(), data.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
        if (!r) Bad("part " + Name + " is not valid XML: " + r.description());
        return true;
    }

    // Resolves a relationship target against the folder of Base. An absolute "/xl/styles.xml"
    // gives "xl/styles.xml". "worksheets/sheet1.xml" from "xl/workbook.xml" gives
    // "xl/worksheets/sheet1.xml". "../media/a.png" from "xl/workbook.xml" gives "media/a.png".
    static AnsiString Resolve(const AnsiString& Base, const AnsiString& Target) {
        if (!Target.empty() && Target[0] == '/') return Target.substr(1);
        AnsiString dir = Base.substr(0, Base.rfind('/') + 1);
        AnsiString t = Target;
        // Each "../" drops one folder from dir. Once dir is empty, further "../" are removed
        // without effect, so a path never climbs above the package root.
        while (t.rfind("../", 0) == 0) {
            t = t.substr(3);
            if (!dir.empty()) dir.pop_back();
            dir = dir.substr(0, dir.rfind('/') + 1);
        }
        if (t.rfind("./", 0) == 0) t = t.substr(2);
        return dir + t;
    }

    std::unordered_map<AnsiString, Rel> Relationships(const AnsiString& Part) {
        std::unordered_map<AnsiString, Rel> out;
        // The rels part sits in a "_rels" folder beside the part: "xl/worksheets/sheet1.xml" gives
        // "xl/worksheets/_rels/sheet1.xml.rels". For a part with no slash, npos + 1 wraps to 0,
        // which gives "_rels/name.rels".
        const size_t slash = Part.rfind('/');
        const AnsiString relsName =
            Part.substr(0, slash + 1) + "_rels/" + Part.substr(slash + 1) + ".rels";
        pugi::xml_document doc;
        if (!Load(relsName, doc, false)) return out;
        EachChild(Child(doc, "Relationships"), "Relationship", [&](const pugi::xml_node& r) {
            // External targets are skipped, so every Target in the map names a part inside the
            // package. A repeated Id keeps the last entry.
            if (AnsiString(r.attribute("TargetMode").value()) == "External") return;
            out[r.attribute("Id").value()] = {r.attribute("Type").value(),
                                              Resolve(Part, r.attribute("Target").value())};
        });
        return out;
    }

    void ReadTheme(const AnsiString& Part) {
        // The default palette: light 1, dark 1, light 2, dark 2, accents 1-6, links.
        static const char* const Defaults[] = {"FFFFFF", "000000", "E7E6E6", "44546A",
                                               "4472C4", "ED7D31", "A5A5A5", "FFC000",
                                               "5B9BD5", "70AD47", "0563C1", "954F72"};
        // Defaults are filled first, so a missing theme part, scheme or entry leaves the standard
        // palette in place.
        for (int i = 0; i < 12; ++i)
            FTheme[i] = HexToBgr(Defaults[i]);
        pugi::xml_document doc;
        if (!Load(Part, doc, false)) return;
        const pugi::xml_node scheme =
            Child(Child(Child(doc, "theme"), "themeElements"), "clrScheme");
        if (!scheme) return;
        // This order fixes the indices that a colour's theme attribute selects in Color.
        static const char* const Order[] = {"lt1",     "dk1",     "lt2",     "dk2",
                                            "accent1", "accent2", "accent3", "accent4",
                                            "accent5", "accent6", "hlink",   "folHlink"};
        for (int i = 0; i < 12; ++i) {
            const pugi::xml_node entry = Child(scheme, Order[i]);
            // A system colour without lastClr keeps the default for its slot.
            if (const pugi::xml_node rgb = Child(entry, "srgbClr"))
                FTheme[i] = HexToBgr(rgb.attribute("val").value());
            else if (const pugi::xml_node sys = Child(entry, "sysClr"))
                if (sys.attribute("lastClr"))
                    FTheme[i] = HexToBgr(sys.attribute("lastClr").value());
        }
    }

    // A colour element; Default when it says "automatic" or names nothing.
    std::uint32_t Color(const pugi::xml_node& C, std::uint32_t Default) {
        // Precedence is auto, then rgb, then theme, then indexed. An element with none of these
        // gives Default, and a theme index outside 0 to 11 throws through IntAttr.
        if (!C) return Default;
        std::uint32_t bgr = Default;
        if (BoolAttr(C, "auto", false)) return Default;
        if (const pugi::xml_attribute rgb = C.attribute("rgb"))
            bgr = HexToBgr(rgb.value());
        else if (C.attribute("theme"))
            bgr = FTheme[IntAttr(C, "theme", 0, 11, 0)];
        else if (C.attribute("indexed")) {
            const int idx = IntAttr(C, "indexed", 0, 255, 0);
            if (idx == 64) return Default;  // system foreground: automatic
            bgr = IndexedColor(idx);
        } else
            return Default;
        double tint = 0;
        // A tint must parse and lie within [-1, 1], or the cell style is rejected.
        if (const pugi::xml_attribute t = C.attribute("tint"))
            if (!ParseDouble(t.value(), tint) || tint < -1 || tint > 1)
                Bad(AnsiString("bad tint \"") + t.value() + "\"");
        return ApplyTint(bgr, tint);
    }

    FontRec ReadFont(const pugi::xml_node& F, const FontRec& Base) {
        // Name, size and colour start from Base and change only when present. Bold, italic, strike
        // and underline are always taken from F, so their absence clears them even if Base had
        // them set.
        FontRec f = Base;
        if (pugi::xml_node n = Child(F, "name"))
            f.Name = n.attribute("val").value();
        else if (pugi::xml_node rn = Child(F, "rFont"))
            f.Name = rn.attribute("val").value();
        // Names are cut to 255 bytes.
        if (f.Name.size() > 255) f.Name.resize(255);
        if (pugi::xml_node sz = Child(F, "sz")) {
            double v = 0;
            // Sizes must lie in (0, 1000].
            if (!ParseDouble(sz.attribute("val").value(), v) || v <= 0 || v > 1000)
                Bad("bad font size");
            f.Size = v;
        }
        if (pugi::xml_node c = Child(F, "color")) f.Color = Color(c, AutoColor);
        f.Bold = FlagElement(Child(F, "b"));
        f.Italic = FlagElement(Child(F, "i"));
        f.Strike = FlagElement(Child(F, "strike"));
        f.Underline = 0;
        if (pugi::xml_node u = Child(F, "u")) {
            const AnsiString v = u.attribute("val").value();
            // "none" gives 0; "double" and "doubleAccounting" give 2; any other value, including a
            // bare <u/> whose val is empty, gives 1.
            f.Underline = v == "none" ? 0 : (v == "double" || v == "doubleAccounting") ? 2 : 1;
        }
        return f;
    }

    // Maps alignment names to numeric codes. Any value not listed, including an empty one, gives
    // 1.
    static int HAlign(const AnsiString& V) {
        if (V == "left") return -4131;
        if (V == "center") return -4108;
        if (V == "right") return -4152;
        if (V == "fill") return 5;
        if (V == "justify") return -4130;
        if (V == "centerContinuous") return 7;
        if (V == "distributed") return -4117;
        return 1;
    }
    // Any value not listed, including an empty one, gives -4107.
    static int VAlign(const AnsiString& V) {
        if (V == "top") return -4160;
        if (V == "center") return -4108;
        if (V == "justify") return -4130;
        if (V == "distributed") return -4117;
        return -4107;
    }
    // An empty style and "none" give 0. The names not listed, such as "thin", "dashed" or
    // "dotted", fall through to 2.
    static int BorderWeight(const AnsiString& S) {
        if (S.empty() || S == "none") return 0;
        if (S == "hair") return 1;
        if (S == "medium" || S == "mediumDashed" || S == "mediumDashDot" ||
            S == "mediumDashDotDot" || S == "slantDashDot")
            return -4138;
        if (S == "thick" || S == "double") return 4;
        return 2;
    }

    void ReadStyles(const AnsiString& Part) {
        // FXfStyles starts as the single entry 0, so a workbook without a styles part still maps
        // xf 0.
        FXfStyles.assign(1, 0);
        pugi::xml_document doc;
        if (!Load(Part, doc, false)) return;
        const pugi::xml_node ss = Child(doc, "styleSheet");
        std::unordered_map<int, AnsiString> numFmts;
        EachChild(Child(ss, "numFmts"), "numFmt", [&](const pugi::xml_node& n) {
            // Each list checks its size against MaxStyles before adding an entry.
            if (numFmts.size() > FLimits.MaxStyles) Bad("too many number formats");
            numFmts[IntAttr(n, "numFmtId", 0, 1 << 20, 0)] = n.attribute("formatCode").value();
        });
        std::vector<FontRec> fonts;
        EachChild(Child(ss, "fonts"), "font", [&](const pugi::xml_node& f) {
            if (fonts.size() > FLimits.MaxStyles) Bad("too many fonts");
            fonts.push_back(ReadFont(f, FontRec{}));
        });
        std::vector<std::uint32_t> fills;
        EachChild(Child(ss, "fills"), "fill", [&](const pugi::xml_node& f) {
            if (fills.size() > FLimits.MaxStyles) Bad("too many fills");
            const pugi::xml_node p = Child(f, "patternFill");
            const AnsiString type = p.attribute("patternType").value();
            // "none" and "gray125" mean no fill. Any other pattern takes its fgColor, which
            // defaults to black when absent.
            if (!p || type.empty() || type == "none" || type == "gray125")
                fills.push_back(NoFill);
            else
                fills.push_back(Color(Child(p, "fgColor"), 0x000000));
        });
        std::vector<std::array<EdgeRec, 4>> borders;
        EachChild(Child(ss, "borders"), "border", [&](const pugi::xml_node& b) {
            if (borders.size() > FLimits.MaxStyles) Bad("too many borders");
            std::array<EdgeRec, 4> e{};
            static const char* const Names[4] = {"left", "top", "right", "bottom"};
            for (int i = 0; i < 4; ++i) {
                pugi::xml_node side = Child(b, Names[i]);
                // When left or right is absent, the bidirectional names "start" and "end" are used
                // instead.
                if (!side) side = Child(b, i == 0 ? "start" : i == 2 ? "end" : Names[i]);
                e[static_cast<size_t>(i)].Weight = BorderWeight(side.attribute("style").value());
                e[static_cast<size_t>(i)].Color = Color(Child(side, "color"), 0);
            }
            borders.push_back(e);
        });
        // The default entry is dropped so that index i of FXfStyles matches the file's i-th
        // cellXfs entry.
        FXfStyles.clear();
        EachChild(Child(ss, "cellXfs"), "xf", [&](const pugi::xml_node& x) {
            if (FXfStyles.size() > FLimits.MaxStyles) Bad("too many cell styles");
            StyleRec s;
            const int fontId = IntAttr(x, "fontId", 0, 1 << 30, 0);
            const int fillId = IntAttr(x, "fillId", 0, 1 << 30, 0);
            const int borderId = IntAttr(x, "borderId", 0, 1 << 30, 0);
            const int numFmtId = IntAttr(x, "numFmtId", 0, 1 << 30, 0);
            // A font, fill or border id past the end of its list leaves the StyleRec default
            // rather than throwing.
            if (static_cast<size_t>(fontId) < fonts.size())
                s.Font = fonts[static_cast<size_t>(fontId)];
            if (static_cast<size_t>(fillId) < fills.size())
                s.Fill = fills[static_cast<size_t>(fillId)];
            if (static_cast<size_t>(borderId) < borders.size())
                for (int i = 0; i < 4; ++i)
                    s.Edges[i] = borders[static_cast<size_t>(borderId)][static_cast<size_t>(i)];
            const auto nf = numFmts.find(numFmtId);
            // A custom format code for the id takes priority over the built-in one. An id with
            // neither, or with an empty code, becomes "General".
            s.NumFmt = nf != numFmts.end() ? nf->second : BuiltinNumberFormat(numFmtId);
            if (s.NumFmt.empty()) s.NumFmt = "General";
            if (const pugi::xml_node a = Child(x, "alignment")) {
                s.HAlign = HAlign(a.attribute("horizontal").value());
                s.VAlign = VAlign(a.attribute("vertical").value());
                s.Wrap = BoolAttr(a, "wrapText", false);
            }
            s.QuotePrefix = BoolAttr(x, "quotePrefix", false);
            // FXfStyles keeps, for each file xf index, the id that Styles.Intern returns; this is
            // the id cells and columns use.
            FXfStyles.push_back(FBook->Styles.Intern(s));
        });
        // An empty cellXfs list would leave no mapping for xf 0, so 0 is put back.
        if (FXfStyles.empty()) FXfStyles.push_back(0);
    }

    // Text of an <si> or <is>: its plain <t> and its runs <r><rPr/><t/></r>, in order (a plain
    // text may lead the runs); phonetic guides are not part of it. Runs go to Runs.
    AnsiString StringItem(const pugi::xml_node& N, std::vector<RichRun>* Runs) {
        AnsiString text;
        for (pugi::xml_node c = N.first_child(); c; c = c.next_sibling()) {
            const char* name = LocalName(c);
            const bool plain = std::strcmp(name, "t") == 0;
            // Children other than <t> and <r>, such as phonetic runs, are skipped.
            if (!plain && std::strcmp(name, "r") != 0) continue;
            const AnsiString part =
                DecodeEscapes(plain ? c.text().get() : Child(c, "t").text().get());
            text += part;
            if (Runs != nullptr) {
                RichRun run;
                run.Text = part;
                // A plain <t> gives a run without a font of its own; only an <r> with <rPr> sets
                // HasFont.
                if (pugi::xml_node pr = plain ? pugi::xml_node() : Child(c, "rPr")) {
                    run.HasFont = true;
                    run.Font = ReadFont(pr, FontRec{});
                }
                Runs->push_back(std::move(run));
            }
        }
        return text;
    }

    void ReadSharedStrings(const AnsiString& Part) {
        pugi::xml_document doc;
        if (!Load(Part, doc, false)) return;
        // Item positions match the indices that "s" cells store. The limit is checked before each
        // item is added.
        EachChild(Child(doc, "sst"), "si", [&](const pugi::xml_node& si) {
            if (FShared.size() >= FLimits.MaxSharedStrings) Bad("too many shared strings");
            std::vector<RichRun> runs;
            Shared s;
            s.Text = StringItem(si, &runs);
            // An item with a single run keeps its text only, so that run's font is not kept.
            if (runs.size() > 1) {
                s.Rich = static_cast<int>(FRichShared.size());
                FRichShared.push_back(std::move(runs));
            }
            FShared.push_back(std::move(s));
        });
    }

    static int ErrorCode(const AnsiString& T) {
        // Maps error texts to numeric codes. An unrecognised text gets the same code as "#VALUE!".
        if (T == "#NULL!") return 2000;
        if (T == "#DIV/0!") return 2007;
        if (T == "#VALUE!") return 2015;
        if (T == "#REF!") return 2023;
        if (T == "#NAME?") return 2029;
        if (T == "#NUM!") return 2036;
        if (T == "#N/A") return 2042;
        return 2015;
    }

    // "2024-03-15T12:30:00", "2024-03-15" or a time of day alone, "10:10:10", -> serial. A time
    // alone is a fraction of a day, in either date system.
    double IsoSerial(const AnsiString& T) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, used = 0;
        double s = 0;
        const auto time = [&](const char* At) {
            // Hours and minutes take at most two digits each, and %n records how many characters
            // were used. Seconds may be fractional; values up to but not including 61 are
            // accepted.
            const int n = std::sscanf(At, "%2d:%2d%n", &h, &mi, &used);
            if (n != 2) return false;
            At += used;
            if (*At == ':') {
                int more = 0;
                if (std::sscanf(At + 1, "%lf%n", &s, &more) != 1) return false;
                At += 1 + more;
            }
            // A trailing "Z" is accepted; any other offset leaves characters behind and fails.
            if (*At == 'Z') ++At;
            return *At == 0 && h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s < 61;
        };
        // Bad never returns, so this lambda's double return type is never actually produced.
        const auto bad = [&]() -> double { Bad("bad date \"" + T + "\""); };
        if (T.size() > 64) bad();
        // The search starts at index 1, so a text with no dash after its first character is read
        // as a time alone. For example, "10:10:10" gives 36610 / 86400, about 0.4237.
        if (T.find('-', 1) == AnsiString::npos) {
            if (!time(T.c_str())) bad();
            return (h * 3600 + mi * 60 + s) / 86400.0;
        }
        TDateTime date;
        if (std::sscanf(T.c_str(), "%d-%d-%d%n", &y, &mo, &d, &used) != 3 ||
            !TryEncodeDate(y, mo, d, date))
            bad();
        const char* rest = T.c_str() + used;
        // The date may be followed by nothing, or by 'T' or a space and then a valid time.
        if (*rest != 0 && ((*rest != 'T' && *rest != ' ') || !time(rest + 1))) bad();
        // The serial is the encoded date plus the day fraction; 1462 is subtracted when the
        // workbook uses the 1904 date system.
        return date.Val + (h * 3600 + mi * 60 + s) / 86400.0 - (FBook->Date1904 ? 1462 : 0);
    }

    void Count() {
        // Cells and comments share this counter, so together they stay within MaxCells.
        if (++FCells > FLimits.MaxCells) Bad("the workbook has more cells than the limit");
    }

    void ReadSheet(const AnsiString& Part, Sheet& S) {
        pugi::xml_document doc;
        // A sheet named by a relationship must exist, so Load is called with Required true.
        Load(Part, doc, true);
        const pugi::xml_node ws = Child(doc, "worksheet");
        if (!ws) Bad("part " + Part + " is not a worksheet");

        if (pugi::xml_node view = Child(Child(ws, "sheetViews"), "sheetView"))
            if (pugi::xml_node pane = Child(view, "pane")) {
                const AnsiString state = pane.attribute("state").value();
                if (state == "frozen" || state == "frozenSplit") {
                    double xs = 0, ys = 0;
                    if (pane.attribute("xSplit") &&
                        !ParseDouble(pane.attribute("xSplit").value(), xs))
                        Bad("bad pane");
                    if (pane.attribute("ySplit") &&
                        !ParseDouble(pane.attribute("ySplit").value(), ys))
                        Bad("bad pane");
                    S.Frozen = true;
                    // Frozen split counts are clamped into the grid, and fractional values are
                    // truncated.
                    S.SplitColumn = static_cast<int>(std::clamp(xs, 0.0, double(MaxCols - 1)));
                    S.SplitRow = static_cast<int>(std::clamp(ys, 0.0, double(MaxRows - 1)));
                }
            }
        // Converts a file width in characters to pixels before PixelsToColumnWidth: trunc((256 * W
        // + 18) / 256 * 7), where trunc(128 / 7) is 18. For example, 8.43 gives (2158.08 + 18) /
        // 256 * 7 = 59.5, which truncates to 59.
        const auto fileWidth = [](double W) {
            return PixelsToColumnWidth(
                static_cast<int>(std::trunc((256 * W + std::trunc(128.0 / 7)) / 256 * 7)));
        };
        if (pugi::xml_node fmt = Child(ws, "sheetFormatPr")) {
            double w = 0;
            // A default width that does not parse or lies outside [0, 255] is ignored rather than
            // rejected.
            if (fmt.attribute("defaultColWidth") &&
                ParseDouble(fmt.attribute("defaultColWidth").value(), w) && w >= 0 && w <= 255)
                S.DefaultColumnWidth = fileWidth(w);
        }
        // A sheet declaring whole columns or whole rows as its dimension uses them whole.
        if (pugi::xml_node dim = Child(ws, "dimension")) {
            bool columns = false, rows = false;
            WholeDimension(dim.attribute("ref").value(), columns, rows);
            S.WholeColumnsUsed = S.WholeColumnsUsed || columns;
            S.WholeRowsUsed = S.WholeRowsUsed || rows;
        }
        EachChild(Child(ws, "cols"), "col", [&](const pugi::xml_node& c) {
            // min defaults to 1 and max to min, and max may not be below min. For example, min="5"
            // max="3" throws.
            const int mn = IntAttr(c, "min", 1, MaxCols, 1);
            const int mx = IntAttr(c, "max", mn, MaxCols, mn);
            // A column with a style of its own, other than the file's default one, formats
            // every row of it.
            const int xf = IntAttr(c, "style", 0, 1 << 30, 0);
            // Interned ids are compared, not xf indices, so an xf that interns to the same style
            // as xf 0 does not mark the columns.
            if (xf != 0 && static_cast<size_t>(xf) < FXfStyles.size() &&
                FXfStyles[static_cast<size_t>(xf)] != FXfStyles[0])
                S.WholeColumnsUsed = true;
            double w = 0;
            // A <col> without a width can still set WholeColumnsUsed, because the style check
            // comes first.
            if (!c.attribute("width")) return;
            if (!ParseDouble(c.attribute("width").value(), w) || w < 0 || w > 1000)
                Bad("bad column width");
            // A hidden column is stored with width 0.
            if (BoolAttr(c, "hidden", false)) w = 0;
            for (int k = mn; k <= mx; ++k)
                S.ColumnWidths[k] = fileWidth(w);
        });

        // Shared formulas are keyed by si within this sheet only.
        std::unordered_map<int, SharedFormula> shared;
        int lastRow = 0;
        const pugi::xml_node data = Child(ws, "sheetData");
        EachChild(data, "row", [&](const pugi::xml_node& row) {
            // A row without r follows the previous row.
            const int r = IntAttr(row, "r", 1, MaxRows, lastRow + 1);
            if (r <= 0) Bad("bad row number");
            lastRow = r;
            // A row counts as styled only when customFormat is set and its s is not 0.
            if (BoolAttr(row, "customFormat", false) && IntAttr(row, "s", 0, 1 << 30, 0) != 0)
                S.WholeRowsUsed = true;
            int lastCol = 0;
            EachChild(row, "c", [&](const pugi::xml_node& c) {
                // A cell without r follows the previous cell in its row. A cell that has r takes
                // both its row and column from it, so the next unnamed cell continues after that
                // column.
                int cr = r, cc = lastCol + 1;
                if (const pugi::xml_attribute ref = c.attribute("r")) {
                    if (!ParseCellRef(ref.value(), cr, cc))
                        Bad(AnsiString("bad cell reference \"") + ref.value() + "\"");
                }
                if (cc > MaxCols) Bad("a cell lies beyond the last column");
                lastCol = cc;
                ReadCell(c, S, cr, cc, shared);
            });
        });

        // The row spans of all merges are summed and bounded by the cell limit. For example,
        // A1:C10 adds 10.
        std::uint64_t mergeRows = 0;
        EachChild(Child(ws, "mergeCells"), "mergeCell", [&](const pugi::xml_node& m) {
            const AnsiString ref = m.attribute("ref").value();
            const size_t colon = ref.find(':');
            MergeRect rect{};
            if (colon == AnsiString::npos ||
                !ParseCellRef(ref.substr(0, colon), rect.Row1, rect.Col1) ||
                !ParseCellRef(ref.substr(colon + 1), rect.Row2, rect.Col2))
                Bad("bad merge reference \"" + ref + "\"");
            // Reversed corners are normalised, so "C3:A1" is stored as A1:C3.
            if (rect.Row2 < rect.Row1) std::swap(rect.Row1, rect.Row2);
            if (rect.Col2 < rect.Col1) std::swap(rect.Col1, rect.Col2);
            mergeRows += static_cast<std::uint64_t>(rect.Row2 - rect.Row1 + 1);
            if (mergeRows > FLimits.MaxCells) Bad("the merged areas exceed the cell limit");
            // A merge is added only when MergeAt finds none at its top-left cell.
            if (S.MergeAt(rect.Row1, rect.Col1) == nullptr) S.AddMerge(rect);
        });

        // Comments come through the sheet's own relationships, not the workbook's.
        for (const auto& [id, rel] : Relationships(Part))
            if (EndsWith(rel.Type, "/comments")) ReadComments(rel.Target, S);
    }

    // "A:C" (whole columns) or "3:7" (whole rows); anything else names neither.
    static void WholeDimension(const AnsiString& Ref, bool& Columns, bool& Rows) {
        const size_t colon = Ref.find(':');
        if (colon == AnsiString::npos) return;
        // Dollar signs are removed first, so "$A:$C" reads like "A:C".
        const auto strip = [](AnsiString T) {
            T.erase(std::remove(T.begin(), T.end(), '$'), T.end());
            return T;
        };
        const AnsiString a = strip(Ref.substr(0, colon)), b = strip(Ref.substr(colon + 1));
        // Requires plain digits within 1 to MaxRows. The all-digit test rejects forms such as "+3"
        // or " 3" that strtoll would accept.
        const auto digits = [](const AnsiString& T) {
            long long v = 0;
            return ParseInt(T.c_str(), 1, MaxRows, v) &&
                   std::all_of(T.begin(), T.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        Columns = ColumnFromName(a) != 0 && ColumnFromName(b) != 0;
        Rows = digits(a) && digits(b);
    }

    void ReadCell(const pugi::xml_node& C, Sheet& S, int Row, int Col,
                  std::unordered_map<int, SharedFormula>& SharedF) {
        // Each <c> element counts toward the cell limit, even one without a value.
        Count();
        const int xf = IntAttr(C, "s", 0, 1 << 30, 0);
        CellRec& cell = S.At(Row, Col);
        // The value, formula and rich index are reset first, so a cell listed twice ends up with
        // only the second element's contents.
        cell.Value = Variant();
        cell.Formula = 0;
        cell.Rich = 0;
        cell.Style =
            static_cast<size_t>(xf) < FXfStyles.size() ? FXfStyles[static_cast<size_t>(xf)] : 0;
        const AnsiString type = C.attribute("t").value();
        // An empty value (<v/>) is no value, whatever the type.
        pugi::xml_node v = Child(C, "v");
        // An empty <v/> is treated as absent, so that it becomes no value for every type.
        if (*v.text().get() == 0) v = pugi::xml_node();
        const char* vt = v.text().get();
        if (type == "s") {
            long long idx = 0;
            // The range is [0, size - 1]. With no shared strings it is [0, -1], so any "s" cell
            // that has a value throws.
            if (v && !ParseInt(vt, 0, static_cast<long long>(FShared.size()) - 1, idx))
                Bad(AnsiString("bad shared string index \"") + vt + "\"");
            if (v) {
                const Shared& s = FShared[static_cast<size_t>(idx)];
                cell.Value = Variant(s.Text);
                if (s.Rich >= 0) {
                    S.RichTexts.push_back(FRichShared[static_cast<size_t>(s.Rich)]);
                    // Rich and Formula are 1-based positions in the sheet's lists, and 0 means
                    // none. Each cell gets its own copy of the shared runs.
                    cell.Rich = static_cast<std::uint32_t>(S.RichTexts.size());
                }
            }
        } else if (type == "inlineStr") {
            std::vector<RichRun> runs;
            cell.Value = Variant(StringItem(Child(C, "is"), &runs));
            if (runs.size() > 1) {
                S.RichTexts.push_back(std::move(runs));
                cell.Rich = static_cast<std::uint32_t>(S.RichTexts.size());
            }
        } else if (type == "str") {
            if (v) cell.Value = Variant(DecodeEscapes(vt));
        } else if (type == "b") {
            // Only "1" and "true" give true; any other text gives false.
            if (v) cell.Value = Variant(AnsiString(vt) == "1" || AnsiString(vt) == "true");
        } else if (type == "e") {
            if (v) cell.Value = Variant::MakeError(ErrorCode(vt));
        } else if (type == "d") {
            if (v) cell.Value = Variant(IsoSerial(vt));
        } else if (type.empty() || type == "n") {
            if (v) {
                double d = 0;
                if (!ParseDouble(vt, d)) Bad(AnsiString("bad number \"") + vt + "\"");
                cell.Value = Variant(d);
            }
        } else {
            Bad("unknown cell type \"" + type + "\"");
        }
        // An empty plain string is stored as no value; rich text is kept even when empty.
        if (cell.Value.IsString() && cell.Value.AsString().empty() && cell.Rich == 0)
            cell.Value = Variant();

        if (const pugi::xml_node f = Child(C, "f")) {
            AnsiString text = f.text().get();
            const AnsiString ft = f.attribute("t").value();
            // The master of a shared formula carries both the text and si. Dependent cells have an
            // empty text and take the master's text shifted by their offset. For example, a master
            // at B2 with a dependent at B5 calls ShiftFormula with offsets 3 and 0.
            if (ft == "shared" && f.attribute("si")) {
                const int si = IntAttr(f, "si", 0, 1 << 30, 0);
                if (!text.empty()) {
                    SharedF[si] = {text, Row, Col};
                } else {
                    const auto it = SharedF.find(si);
                    // An si with no master seen yet leaves the text empty, so the cell gets no
                    // formula and keeps its value.
                    if (it != SharedF.end())
                        text = ShiftFormula(it->second.Text, Row - it->second.Row,
                                            Col - it->second.Col);
                }
            }
            if (!text.empty()) {
                S.Formulas.push_back(WithoutFunctionPrefixes(text));
                cell.Formula = static_cast<std::uint32_t>(S.Formulas.size());
            }
        }
    }

    void ReadComments(const AnsiString& Part, Sheet& S) {
        pugi::xml_document doc;
        if (!Load(Part, doc, false)) return;
        EachChild(
            Child(Child(doc, "comments"), "commentList"), "comment", [&](const pugi::xml_node& c) {
                int r = 0, k = 0;
                // A comment whose reference does not parse throws. A later comment on the same
                // cell replaces an earlier one.
                if (!ParseCellRef(c.attribute("ref").value(), r, k))
                    Bad(AnsiString("bad comment reference \"") + c.attribute("ref").value() + "\"");
                Count();
                // Comment text is kept plain; passing nullptr for Runs drops any run fonts.
                S.Comments[Sheet::Key(r, k)] = StringItem(Child(c, "text"), nullptr);
            });
    }

    TWorkbookReadLimits FLimits;
    zip_t* FZip = nullptr;
    Book* FBook = nullptr;
    // The bytes read from all parts so far; ReadPart keeps this within MaxTotalBytes.
    std::uint64_t FTotal = 0;
    // Cells and comments read so far, checked by Count against MaxCells.
    std::uint64_t FCells = 0;
    // The palette, indexed in the order ReadTheme uses, so a colour's theme attribute selects an
    // entry directly.
    std::uint32_t FTheme[12] = {};
    // The book style id for each file xf index; never empty once ReadStyles has run.
    std::vector<std::uint32_t> FXfStyles;
    std::vector<Shared> FShared;
    std::vector<std::vector<RichRun>> FRichShared;
};

}  // namespace

// Data lives until this call returns, which covers the whole life of the Reader reading from it.
std::unique_ptr<Book> ReadXlsxBytes(const std::vector<char>& Data) {
    Reader r(Data);
    return r.Read();
}

std::unique_ptr<Book> ReadXlsx(const AnsiString& FileName) {
    // Opening at the end (ate) lets tellg give the file size without reading it.
    std::ifstream in(FileName, std::ios::binary | std::ios::ate);
    if (!in) Bad("the file cannot be opened");
    const std::streamoff size = in.tellg();
    if (size < 0) Bad("the file cannot be read");
    // The limit is checked before the buffer is allocated, so an oversized file is never loaded
    // into memory.
    if (static_cast<std::uint64_t>(size) > GetWorkbookReadLimits().MaxFileBytes)
        Bad("the file is larger than the workbook size limit");
    std::vector<char> data(static_cast<size_t>(size));
    in.seekg(0);
    // An empty file skips the read, and its zero bytes go on to ReadXlsxBytes.
    if (size > 0 && !in.read(data.data(), size)) Bad("the file cannot be read");
    return ReadXlsxBytes(data);
}

}  // namespace carrelon::xl
