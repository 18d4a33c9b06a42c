/*
 * Turns cell values into display text under spreadsheet-style format codes. FormatValue is the
 * entry point: it answers empty, boolean, error and string values directly, then picks a section
 * of the code by the value's sign and zero, and sends it to General, date, fraction or number
 * output according to the section's kind in the per-thread parse cache. Sections splits a code at
 * ";", and ScanPlain walks a section while skipping quoted text, escapes and brackets, so
 * placeholders are only counted outside literals. All decimal rounding goes through SplitDigits,
 * and the separators come from FormatSettings.
 */
#include "platform/automation/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Locale.h"

namespace carrelon::xl {

namespace {

// Indexed by month minus one, with the month coming from the decoded serial in FormatDateSection.
const char* const MonthNames[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};
// Indexed by the weekday that FormatDateSection derives from the day number, where 0 is Sunday.
const char* const DayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};

// Lowers only ASCII capitals, so other bytes, including those of UTF-8 sequences, pass through
// unchanged.
char Lower(char C) {
    return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C;
}

// The sections of a format, split at ";" outside quotes, brackets and escapes.
std::vector<AnsiString> Sections(const AnsiString& F) {
    // Starts with one empty section, so an empty code gives one empty section and a trailing ";"
    // gives an empty last one: "0;" splits into "0" and "".
    std::vector<AnsiString> out(1);
    for (size_t i = 0; i < F.size(); ++i) {
        const char c = F[i];
        if (c == '"') {
            // Quoted text is copied whole, quotes included, so a ";" inside it does not split; an
            // unclosed quote runs to the end, and i lands on the last copied character before the
            // loop's ++i.
            const size_t end = F.find('"', i + 1);
            const size_t stop = end == AnsiString::npos ? F.size() : end + 1;
            out.back() += F.substr(i, stop - i);
            i = stop - 1;
        } else if (c == '\\' && i + 1 < F.size()) {
            out.back() += F.substr(i, 2);
            ++i;
        } else if (c == '[') {
            // Bracket text such as colours, conditions or "[$-...]" is copied whole, so a ";"
            // inside a bracket does not split.
            const size_t end = F.find(']', i);
            const size_t stop = end == AnsiString::npos ? F.size() : end + 1;
            out.back() += F.substr(i, stop - i);
            i = stop - 1;
        } else if (c == ';') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// Scans a section's plain characters (outside quotes, escapes and brackets) with Fn(char, i);
// the bracket contents go to OnBracket.
template <class Fn, class Br>
void ScanPlain(const AnsiString& S, Fn&& OnChar, Br&& OnBracket) {
    // After a backslash, "_" or "*", the next character is skipped as well, so a character that is
    // escaped, blanked or used as fill is never reported. OnChar gets the index into S, which lets
    // callers look at neighbours.
    for (size_t i = 0; i < S.size(); ++i) {
        const char c = S[i];
        if (c == '"') {
            const size_t end = S.find('"', i + 1);
            // i stops on the closing quote, and the loop's ++i steps past it; an unclosed quote
            // ends the scan.
            i = end == AnsiString::npos ? S.size() : end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const size_t end = S.find(']', i);
            OnBracket(S.substr(i + 1, (end == AnsiString::npos ? S.size() : end) - i - 1));
            i = end == AnsiString::npos ? S.size() : end;
        } else {
            OnChar(c, i);
        }
    }
}

// Any of y, d, h, s or m outside literals marks a date, and so does an elapsed-time bracket such
// as "[h]", "[mm]" or "[s]". "AM/PM" counts too, through its M.
bool SectionIsDate(const AnsiString& S) {
    bool date = false;
    ScanPlain(
        S,
        [&](char c, size_t) {
            const char l = Lower(c);
            if (l == 'y' || l == 'd' || l == 'h' || l == 's' || l == 'm') date = true;
        },
        [&](const AnsiString& b) {
            if (!b.empty() && (Lower(b[0]) == 'h' || Lower(b[0]) == 'm' || Lower(b[0]) == 's'))
                date = true;
        });
    return date;
}

// A text section ("@", "\"Code \"@"): one for texts, without number placeholders.
bool SectionIsText(const AnsiString& S) {
    // Quoted text is skipped, so "\"Code \"@" counts as text while "0 @" does not.
    bool text = false, digits = false;
    ScanPlain(
        S,
        [&](char c, size_t) {
            if (c == '@') text = true;
            if (c == '0' || c == '#' || c == '?') digits = true;
        },
        [](const AnsiString&) {});
    return text && !digits;
}

// Used to compare codes with "GENERAL" in any letter case.
AnsiString Upper(AnsiString S) {
    for (char& c : S)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return S;
}

// Whether S holds Word (capitals) at Pos, in any case.
bool HasWordAt(const AnsiString& S, size_t Pos, std::string_view Word) {
    // Word must be given in capitals, since only S's letters are raised. The size test returns
    // false when Word would run past the end, and it keeps the subtraction from wrapping when Pos
    // is past the end.
    if (Pos > S.size() || S.size() - Pos < Word.size()) return false;
    for (size_t k = 0; k < Word.size(); ++k) {
        const char c = S[Pos + k];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != Word[k]) return false;
    }
    return true;
}

// A format code split into its sections, each with the way it shows a number. Cells share a
// handful of formats, so the split is kept per code instead of being redone for every cell.
struct TParsedFormat {
    // General covers "General", empty sections and text sections; Kinds[i] belongs to Sections[i].
    enum Kind : unsigned char { General, Date, Number };
    std::vector<AnsiString> Sections;
    std::vector<Kind> Kinds;
};

// The result refers into a thread_local map, so it must not be held across another call on the
// same thread: reaching the bound clears the map and the reference with it.
const TParsedFormat& ParsedFormat(const AnsiString& Format) {
    // Codes come from files: the cache is bounded and starts over when full.
    constexpr std::size_t MaxCached = 256;
    thread_local std::unordered_map<AnsiString, TParsedFormat> cache;
    const auto found = cache.find(Format);
    if (found != cache.end()) return found->second;
    // Once 256 distinct codes are held, the next new code empties the whole map before being
    // added.
    if (cache.size() >= MaxCached) cache.clear();
    TParsedFormat parsed;
    parsed.Sections = Sections(Format);
    // The General test comes first, so a text section like "\"Day\"@" is never taken for a date.
    // Only sections with no date letters become Number.
    for (const AnsiString& sec : parsed.Sections)
        parsed.Kinds.push_back(Upper(sec) == "GENERAL" || sec.empty() || SectionIsText(sec)
                                   ? TParsedFormat::General
                               : SectionIsDate(sec) ? TParsedFormat::Date
                                                    : TParsedFormat::Number);
    return cache.emplace(Format, std::move(parsed)).first->second;
}

// The date part of a format section.
AnsiString FormatDateSection(const AnsiString& S, double Serial) {
    // Round to the millisecond the way the display does.
    const double ms = std::round(Serial * 86400000.0);
    // floor keeps rest in [0, 86400000) for negative serials as well: -0.25 gives day -1 and rest
    // 64800000, which shows as 18:00.
    double day = std::floor(ms / 86400000.0);
    double rest = ms - day * 86400000.0;
    Word y = 0, mo = 0, d = 0;
    // Only the whole day is decoded; the time of day comes from rest below.
    DecodeDate(TDateTime(day), y, mo, d);
    // For rest 45296789, secTotal is 45296 and msec is 789, which gives hh 12, mi 34 and ss 56.
    long long secTotal = static_cast<long long>(rest) / 1000;
    const int msec = static_cast<int>(static_cast<long long>(rest) % 1000);
    int hh = static_cast<int>(secTotal / 3600), mi = static_cast<int>(secTotal / 60 % 60),
        ss = static_cast<int>(secTotal % 60);
    bool ampm = false;
    // An AM/PM or A/P marker anywhere switches every hour field to the 12-hour clock. The search
    // uses raw positions, so a marker inside quotes counts as well.
    for (size_t k = 0; k < S.size() && !ampm; ++k)
        ampm = HasWordAt(S, k, "AM/PM") || HasWordAt(S, k, "A/P");
    int shownHour = hh;
    // Hours 0 and 12 both show as 12; 13 shows as 1.
    if (ampm) shownHour = hh % 12 == 0 ? 12 : hh % 12;
    // Day 1 gives 0, Sunday. The double fmod brings negative days into 0..6: day -1 gives fmod(-2,
    // 7) = -2, then +7 gives 5.
    const int weekday = static_cast<int>(std::fmod(std::fmod(day - 1, 7) + 7, 7));  // 0 = Sunday

    AnsiString out;
    // Set by an hour run so that the next m run reads as minutes, as in "h:mm". Literals between
    // the two leave it unchanged, while y, d, s and m runs clear it.
    bool lastWasHour = false;
    char buf[32];
    for (size_t i = 0; i < S.size();) {
        const char c = S[i];
        const char l = Lower(c);
        // n is the length of the run of one character in any case: "MMmm" gives 4. Other
        // characters are counted the same way, so "--" is copied as one run by the final branch.
        size_t n = 1;
        while (i + n < S.size() && Lower(S[i + n]) == l)
            ++n;
        if (c == '"') {
            const size_t end = S.find('"', i + 1);
            out += S.substr(i + 1, (end == AnsiString::npos ? S.size() : end) - i - 1);
            i = end == AnsiString::npos ? S.size() : end + 1;
            continue;
        }
        if (c == '\\' && i + 1 < S.size()) {
            out += S[i + 1];
            i += 2;
            continue;
        }
        if (c == '_' && i + 1 < S.size()) {
            out += ' ';
            i += 2;
            continue;
        }
        // A fill shows nothing here, and the fill character is dropped with it.
        if (c == '*' && i + 1 < S.size()) {
            i += 2;
            continue;
        }
        if (c == '[') {
            const size_t end = S.find(']', i);
            const AnsiString b =
                S.substr(i + 1, (end == AnsiString::npos ? S.size() : end) - i - 1);
            const char bl = b.empty() ? 0 : Lower(b[0]);
            // Elapsed fields count whole days too: serial 1.5 shows "[h]" as 36 and "[m]" as 2160.
            const long long totalMinutes = secTotal / 60 + static_cast<long long>(day) * 1440;
            if (bl == 'h')
                out += std::to_string(static_cast<long long>(day) * 24 + hh);
            else if (bl == 'm')
                out += std::to_string(totalMinutes);
            else if (bl == 's')
                out += std::to_string(totalMinutes * 60 + ss);
            else if (!b.empty() && b[0] == '$') {
                const size_t dash = b.find('-');
                out += b.substr(1, (dash == AnsiString::npos ? b.size() : dash) - 1);
            }
            i = end == AnsiString::npos ? S.size() : end + 1;
            continue;
        }
        // The marker is consumed whole, so its M is never read as a month or as minutes.
        if (HasWordAt(S, i, "AM/PM")) {
            out += hh < 12 ? "AM" : "PM";
            i += 5;
            continue;
        }
        if (HasWordAt(S, i, "A/P")) {
            // Only a lowercase "a" gives lowercase output, so "a/P" shows "a" or "p".
            out += hh < 12 ? (c == 'a' ? "a" : "A") : (c == 'a' ? "p" : "P");
            i += 3;
            continue;
        }
        // "y" and "yy" both give two digits; three or more give the full year.
        if (l == 'y') {
            if (n <= 2)
                std::snprintf(buf, sizeof buf, "%02d", y % 100);
            else
                std::snprintf(buf, sizeof buf, "%04d", y);
            out += buf;
            lastWasHour = false;
        } else if (l == 'd') {
            // d, dd, ddd and dddd give the day, the padded day, the abbreviated name and the full
            // name. Longer runs also give the full name.
            if (n == 1)
                out += std::to_string(d);
            else if (n == 2) {
                std::snprintf(buf, sizeof buf, "%02d", d);
                out += buf;
            } else if (n == 3)
                out += AnsiString(DayNames[weekday]).substr(0, 3);
            else
                out += DayNames[weekday];
            lastWasHour = false;
        } else if (l == 'h') {
            // Runs longer than two still show two digits.
            if (n == 1)
                out += std::to_string(shownHour);
            else {
                std::snprintf(buf, sizeof buf, "%02d", shownHour);
                out += buf;
            }
            lastWasHour = true;
        } else if (l == 's') {
            if (n == 1)
                out += std::to_string(ss);
            else {
                std::snprintf(buf, sizeof buf, "%02d", ss);
                out += buf;
            }
            // Fractional seconds come from the millisecond count by truncation: msec 789 under
            // "ss.00" shows ".78". The dot and zeros are taken into n so they are not copied
            // again. A dot with no zeros after it is copied later as a literal.
            if (i + n < S.size() && S[i + n] == '.') {
                size_t z = 0;
                while (i + n + 1 + z < S.size() && S[i + n + 1 + z] == '0')
                    ++z;
                if (z > 0) {
                    std::snprintf(buf, sizeof buf, "%03d", msec);
                    out += "." + AnsiString(buf).substr(0, z);
                    n += 1 + z;
                }
            }
            lastWasHour = false;
        } else if (l == 'm') {
            // Minutes right after hours or right before seconds, else the month.
            size_t k = i + n;
            // Separators are skipped so that "mm:ss" looks past ":" to the s.
            while (k < S.size() && !std::isalpha(static_cast<unsigned char>(S[k])))
                ++k;
            // Only runs of one or two become minutes because of a following s; after an hour, any
            // run length does, and it shows as two digits.
            const bool minutes = lastWasHour || (n <= 2 && k < S.size() && Lower(S[k]) == 's');
            if (minutes) {
                if (n == 1)
                    out += std::to_string(mi);
                else {
                    std::snprintf(buf, sizeof buf, "%02d", mi);
                    out += buf;
                }
            } else if (n == 1)
                out += std::to_string(mo);
            else if (n == 2) {
                std::snprintf(buf, sizeof buf, "%02d", mo);
                out += buf;
            } else if (n == 3)
                out += AnsiString(MonthNames[mo - 1]).substr(0, 3);
            else if (n == 5)
                out += AnsiString(MonthNames[mo - 1]).substr(0, 1);
            else
                out += MonthNames[mo - 1];
            lastWasHour = false;
        } else {
            // Anything else, such as "/", "-", ":" or a space, is copied as it stands, the whole
            // run at once.
            out += S.substr(i, n);
        }
        i += n;
    }
    return out;
}

// Digits of |Value| rounded to Decimals places, as integer and fraction strings, the way the
// sheet rounds: the value as held to 15 significant digits, then halves away from zero (0.125
// shows "0.13", 2.675 "2.68", though neither is held exactly in binary).
void SplitDigits(double Value, int Decimals, AnsiString& Int, AnsiString& Frac) {
    Int.clear();
    // Frac starts as Decimals zeros, so zero, NaN and infinities leave Int empty and Frac all
    // zeros. A negative Decimals counts as zero.
    Frac.assign(static_cast<size_t>(std::max(Decimals, 0)), '0');
    const double a = std::fabs(Value);
    if (!(a > 0) || !std::isfinite(a)) return;
    char buf[40];
    // What "%.14e" writes, without the cost of printf.
    *std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 14).ptr = '\0';
    // buf is "d.dddddddddddddde[+-]x": 15 digits, the first one at 10^exponent.
    AnsiString digits;
    const char* p = buf;
    // For 2.675 the buffer holds "2.67500000000000e+00", so digits is "267500000000000" and the
    // exponent is 0.
    for (; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const long long exponent = std::strtoll(p + 1, nullptr, 10);
    // The digits kept: those down to 10^-Decimals.
    const long long kept = exponent + 1 + std::max(Decimals, 0);
    // A negative kept means the value is below a tenth of the last place shown, so it rounds to
    // zero. With kept at 0, 0.006 at 2 decimals still rounds up from an empty r to "1", which is
    // 0.01.
    if (kept < 0) return;
    AnsiString r;
    if (kept >= static_cast<long long>(digits.size())) {
        // Past the 15 held digits, zeros are added: 1e20 at 0 decimals gets six.
        r = digits + AnsiString(static_cast<size_t>(kept) - digits.size(), '0');
    } else {
        r = digits.substr(0, static_cast<size_t>(kept));
        if (digits[static_cast<size_t>(kept)] >= '5') {
            size_t k = r.size();
            // The carry runs through nines, so "199" becomes "200" and "999" becomes "1000", one
            // digit longer.
            while (k > 0 && r[k - 1] == '9')
                r[--k] = '0';
            if (k == 0)
                r = "1" + r;
            else
                ++r[k - 1];
        }
    }
    // r is the rounded value in units of 10^-Decimals.
    const size_t decimals = static_cast<size_t>(std::max(Decimals, 0));
    // Restores the leading zeros of small values: r "5" at 2 decimals becomes "05", which is 0.05.
    if (r.size() < decimals) r = AnsiString(decimals - r.size(), '0') + r;
    Int = r.substr(0, r.size() - decimals);
    Frac = r.substr(r.size() - decimals);
    const size_t nonZero = Int.find_first_not_of('0');
    // Int is empty for values under 1; callers put in "0" themselves where they need it.
    Int = nonZero == AnsiString::npos ? AnsiString() : Int.substr(nonZero);
}

// Reads the literal that starts at S[i], if any: quoted text, an escaped character, the blank of
// "_x", a "*x" fill (shown as nothing) or a "[$text-locale]" currency (its text; other brackets
// show nothing). Leaves i on the literal's last character.
bool TakeLiteral(const AnsiString& S, size_t& i, AnsiString& Text) {
    // Returns false, with i unchanged, for any plain character.
    const char c = S[i];
    Text.clear();
    if (c == '"') {
        const size_t end = S.find('"', i + 1);
        Text = S.substr(i + 1, (end == AnsiString::npos ? S.size() : end) - i - 1);
        i = end == AnsiString::npos ? S.size() : end;
    } else if (c == '\\' && i + 1 < S.size()) {
        Text = S.substr(++i, 1);
    } else if (c == '_' && i + 1 < S.size()) {
        Text = " ";
        ++i;
    } else if (c == '*' && i + 1 < S.size()) {
        ++i;
    } else if (c == '[') {
        const size_t end = S.find(']', i);
        const AnsiString b = S.substr(i + 1, (end == AnsiString::npos ? S.size() : end) - i - 1);
        if (!b.empty() && b[0] == '$') {
            const size_t dash = b.find('-');
            Text = b.substr(1, (dash == AnsiString::npos ? b.size() : dash) - 1);
        }
        // i stays on "]", or at the end when the bracket is unclosed, so the caller's ++i ends the
        // scan.
        i = end == AnsiString::npos ? S.size() : end;
    } else {
        return false;
    }
    return true;
}

// Shows a value that is not negative under a non-fraction section; FormatValue adds the sign. The
// first pass counts the places, the value is then scaled and rounded, and the second pass writes
// all integer digits at the first integer placeholder and all fraction digits at the first
// fraction placeholder.
AnsiString FormatNumberSection(const AnsiString& S, double Value) {
    // First pass: count placeholders and find the decimal point, percent, scaling, exponent.
    int intDigits = 0, fracDigits = 0, percent = 0;
    bool seenDot = false, thousands = false, sci = false;
    size_t lastDigit = 0;
    bool anyDigit = false;
    ScanPlain(
        S,
        [&](char c, size_t i) {
            // Once an exponent marker is seen, the remaining placeholders belong to the exponent
            // and are not counted.
            if (sci) {
                return;
            }
            if (c == '0' || c == '#' || c == '?') {
                (seenDot ? fracDigits : intDigits)++;
                lastDigit = i;
                anyDigit = true;
            } else if (c == '.') {
                seenDot = true;
            } else if (c == '%') {
                ++percent;
            } else if (c == ',' && anyDigit && !seenDot) {
                thousands = true;
            } else if ((c == 'E' || c == 'e') && i + 1 < S.size() &&
                       (S[i + 1] == '+' || S[i + 1] == '-')) {
                sci = true;
            }
        },
        [](const AnsiString&) {});
    // Commas right after the last digit placeholder scale by 1000 each.
    int scale = 0;
    // Each comma right after the last digit placeholder divides by 1000: "0.0,," shows 2500000 as
    // "2.5". Each "%" multiplies by 100, so 0.256 under "0%" shows "26%".
    for (size_t k = lastDigit + 1; anyDigit && k < S.size() && S[k] == ','; ++k)
        ++scale;
    double v = Value;
    for (int k = 0; k < percent; ++k)
        v *= 100;
    for (int k = 0; k < scale; ++k)
        v /= 1000;

    int exponent = 0;
    if (sci && v != 0) {
        // Under "0.00E+00", 12345 gets exponent 4 and mantissa 1.2345, shown as "1.23E+04". Under
        // "##0.0E+0" the exponent drops to a multiple of 3, giving 12.345, shown as "12.3E+3".
        exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
        if (intDigits > 1) exponent -= exponent % intDigits;  // engineering groups
        v /= std::pow(10.0, exponent);
    }
    AnsiString intPart, fracPart;
    SplitDigits(v, fracDigits, intPart, fracPart);
    // Rounding can add a digit: 9.996 under "0.00E+00" rounds to "10.00", so the exponent rises to
    // 1, and 0.9996 rounds to "1.00", giving "1.00E+01".
    if (sci && intPart.size() > static_cast<size_t>(std::max(intDigits, 1))) {
        ++exponent;
        v /= 10;
        SplitDigits(v, fracDigits, intPart, fracPart);
    }
    // The code's "." and "," only mark positions; the characters shown come from FormatSettings.
    const char dec = FormatSettings.DecimalSeparator;
    const char thou = FormatSettings.ThousandSeparator;

    // Second pass: emit.
    AnsiString out;
    bool inFrac = false, inExp = false;
    // Simple and robust: build the integer text first, then place literals around it.
    AnsiString intText = intPart;
    // Leading '0' places show zeros and '?' places show blanks, read leftward from the placeholder
    // just before those the digits fill. A '#' stops the padding: 5 under "000" shows "005", 0.5
    // under "#.00" shows ".50".
    if (static_cast<int>(intText.size()) < intDigits) {
        // Pad for the '0' placeholders counted from the right.
        AnsiString phs;
        ScanPlain(
            S,
            [&](char c, size_t) {
                if (!inFrac && !inExp && (c == '0' || c == '#' || c == '?')) phs += c;
                if (c == '.') inFrac = true;
                if (c == 'E' || c == 'e') inExp = true;
            },
            [](const AnsiString&) {});
        // The flags were borrowed for the placeholder scan and must start false for the output
        // pass.
        inFrac = inExp = false;
        for (int k = static_cast<int>(phs.size()) - static_cast<int>(intText.size()) - 1; k >= 0;
             --k) {
            if (phs[static_cast<size_t>(k)] == '0')
                intText.insert(intText.begin(), '0');
            else if (phs[static_cast<size_t>(k)] == '?')
                intText.insert(intText.begin(), ' ');
            else
                break;
        }
    }
    if (thousands) {
        AnsiString grouped;
        int count = 0;
        // Digits are counted from the right, and a separator goes only between two digits, so
        // padding blanks never get one: "1234567" becomes "1,234,567".
        for (size_t k = intText.size(); k-- > 0;) {
            grouped.insert(grouped.begin(), intText[k]);
            if (intText[k] >= '0' && intText[k] <= '9' && ++count % 3 == 0 && k > 0 &&
                intText[k - 1] >= '0' && intText[k - 1] <= '9')
                grouped.insert(grouped.begin(), thou);
        }
        intText = grouped;
    }
    // Trailing '#' places drop zeros; '?' places show blanks.
    AnsiString fracPh;
    {
        bool f = false, e = false;
        ScanPlain(
            S,
            [&](char c, size_t) {
                if (c == '.')
                    f = true;
                else if (c == 'E' || c == 'e')
                    e = true;
                else if (f && !e && (c == '0' || c == '#' || c == '?'))
                    fracPh += c;
            },
            [](const AnsiString&) {});
    }
    AnsiString fracText = fracPart;
    // Working from the right, zeros under '#' are dropped and zeros under '?' become blanks. It
    // stops at the first non-zero digit or '0' place, so 1.5 under "0.0#" shows "1.5".
    for (size_t k = fracText.size(); k-- > 0;) {
        if (k >= fracPh.size() || fracText[k] != '0') break;
        if (fracPh[k] == '#')
            fracText.erase(k, 1);
        else if (fracPh[k] == '?')
            fracText[k] = ' ';
        else
            break;
    }

    bool intDone = false, fracDone = false;
    for (size_t i = 0; i < S.size(); ++i) {
        const char c = S[i];
        if (AnsiString lit; TakeLiteral(S, i, lit)) {
            out += lit;
        } else if (!inExp && (c == '0' || c == '#' || c == '?')) {
            if (!inFrac) {
                if (!intDone) {
                    out += intText;
                    intDone = true;
                }
            } else if (!fracDone) {
                out += fracText;
                fracDone = true;
            }
        } else if (c == '.' && !inExp) {
            if (!intDone) {
                out += intText;
                intDone = true;
            }
            inFrac = true;
            // The point is left out when all fraction places dropped away: 3 under "#.##" shows
            // "3". A code with no fraction places, such as "0.", keeps it.
            if (!fracText.empty() || fracPh.empty()) out += dec;
        } else if (c == ',') {
            // thousands marker or scaling: never shown
        } else if ((c == 'E' || c == 'e') && i + 1 < S.size() &&
                   (S[i + 1] == '+' || S[i + 1] == '-')) {
            if (!intDone) {
                out += intText;
                intDone = true;
            }
            inExp = true;
            out += 'E';
            const char sign = S[i + 1];
            ++i;
            // A negative exponent shows "-" under both "E+" and "E-"; "+" shows only under "E+".
            // The digits are padded to the number of '0' and '#' after the sign.
            if (exponent < 0)
                out += '-';
            else if (sign == '+')
                out += '+';
            int expDigits = 0;
            while (i + 1 < S.size() && (S[i + 1] == '0' || S[i + 1] == '#')) {
                ++expDigits;
                ++i;
            }
            AnsiString e = std::to_string(std::abs(exponent));
            while (static_cast<int>(e.size()) < expDigits)
                e.insert(e.begin(), '0');
            out += e;
        } else if (c == '@') {
            // text placeholder in a number section: nothing
        } else {
            // Spaces, "%", "$", parentheses and other plain characters are copied as they stand.
            out += c;
        }
    }
    return out;
}

bool IsPlaceholder(char C) {
    return C == '0' || C == '#' || C == '?';
}

// Where a fraction sits in a section: a numerator of digit placeholders, "/", then a denominator
// of placeholders (the closest fraction with at most that many digits) or of digits (that one).
struct TFractionLayout {
    // NumStart is the first numerator place, Slash the "/", and DenEnd is one past the
    // denominator. MaxDen is only used when FixedDen is 0.
    size_t NumStart = 0, Slash = 0, DenEnd = 0;
    bool Mixed = false;      // digit placeholders before the numerator show the whole part
    long long FixedDen = 0;  // 0 when the denominator is chosen
    long long MaxDen = 9;
};

// Finds the first "/" that directly follows a plain placeholder and precedes a placeholder or a
// digit 1 to 9. prev is the last plain index, so prev + 1 == i rules out a literal in between.
// Returns false when there is none, and the section is then shown as a plain number.
bool FindFraction(const AnsiString& S, TFractionLayout& F) {
    size_t slash = AnsiString::npos, prev = AnsiString::npos;
    ScanPlain(
        S,
        [&](char c, size_t i) {
            if (slash == AnsiString::npos && c == '/' && prev != AnsiString::npos &&
                prev + 1 == i && IsPlaceholder(S[prev]) && i + 1 < S.size() &&
                (IsPlaceholder(S[i + 1]) || (S[i + 1] >= '1' && S[i + 1] <= '9')))
                slash = i;
            prev = i;
        },
        [](const AnsiString&) {});
    if (slash == AnsiString::npos) return false;
    F.Slash = slash;
    F.NumStart = slash;
    // The numerator extends left over adjacent placeholders, stopping before one that is escaped.
    while (F.NumStart > 0 && IsPlaceholder(S[F.NumStart - 1]) &&
           (F.NumStart < 2 || S[F.NumStart - 2] != '\\'))
        --F.NumStart;
    F.DenEnd = slash + 1;
    bool fixed = false;
    int places = 0;
    while (F.DenEnd < S.size() &&
           (IsPlaceholder(S[F.DenEnd]) || (S[F.DenEnd] >= '1' && S[F.DenEnd] <= '9'))) {
        if (S[F.DenEnd] != '0' && !IsPlaceholder(S[F.DenEnd])) fixed = true;
        ++places;
        ++F.DenEnd;
    }
    if (fixed) {
        // A written denominator: its digits (placeholders among them are ignored).
        F.FixedDen = 0;
        for (size_t k = slash + 1; k < F.DenEnd; ++k) {
            if (S[k] == '?' || S[k] == '#') continue;
            // The code is refused before the denominator grows beyond 15 digits.
            if (F.FixedDen >= 100000000000000LL) return false;  // beyond what a double resolves
            F.FixedDen = F.FixedDen * 10 + (S[k] - '0');
        }
    } else {
        // Beyond nine digits no denominator tells more of a double's fraction.
        F.FixedDen = 0;
        F.MaxDen = 1;
        for (int k = 0; k < std::min(places, 9); ++k)
            F.MaxDen *= 10;
        --F.MaxDen;
    }
    F.Mixed = false;
    ScanPlain(
        S,
        [&](char c, size_t i) {
            // Any placeholder before the numerator makes a mixed number: "# ?/?" is mixed, "?/?"
            // is not.
            if (i < F.NumStart && IsPlaceholder(c)) F.Mixed = true;
        },
        [](const AnsiString&) {});
    return true;
}

// The closest fraction Num/Den to Frac (0 <= Frac < 1) with Den <= MaxDen: the last convergent
// of its continued fraction within the bound, or the largest intermediate fraction beyond it when
// that is closer. Equally close, the smaller denominator wins.
void ClosestFraction(double Frac, long long MaxDen, long long& Num, long long& Den) {
    // The seeds 1/0 and 0/1 start the recurrence p = a*p1 + p0, q = a*q1 + q0. A Frac of 0 stops
    // at once and gives 0/1.
    long long p0 = 1, q0 = 0, p1 = 0, q1 = 1;  // the two latest convergents, p1/q1 the newest
    double x = Frac;
    for (int step = 0; step < 64; ++step) {
        const double rest = x - std::floor(x);
        if (rest <= 0) break;
        x = 1 / rest;
        const double a = std::floor(x);
        // (MaxDen - q0) / q1 is the largest term that keeps the next denominator within MaxDen.
        // For 0.3 with MaxDen 9, 1/3 comes first; the next term 3 exceeds (9-1)/3 = 2, and t = 2
        // gives 2/7, which is nearer, so the result is 2/7.
        if (a > static_cast<double>((MaxDen - q0) / q1)) {
            const long long t = (MaxDen - q0) / q1;
            if (t > 0) {
                const long long pn = t * p1 + p0, qn = t * q1 + q0;
                // The comparison is strict, so on a tie the convergent, which has the smaller
                // denominator, is kept.
                if (std::fabs(Frac - static_cast<double>(pn) / static_cast<double>(qn)) <
                    std::fabs(Frac - static_cast<double>(p1) / static_cast<double>(q1))) {
                    p1 = pn;
                    q1 = qn;
                }
            }
            break;
        }
        const long long ai = static_cast<long long>(a);
        const long long pn = ai * p1 + p0, qn = ai * q1 + q0;
        p0 = p1;
        q0 = q1;
        p1 = pn;
        q1 = qn;
    }
    Num = p1;
    Den = q1;
}

// The numerator of Frac over a given denominator: the nearest, the lower one when both are as
// near as a double tells.
long long NumeratorOver(double Frac, long long Den) {
    const double d = static_cast<double>(Den);
    // For 0.3 over 8: n is floor(2.4) = 2, below is 0.05 and above is 0.075, so the result is 2,
    // shown as 2/8.
    const long long n = static_cast<long long>(std::floor(Frac * d));
    const double below = Frac - static_cast<double>(n) / d;
    const double above = static_cast<double>(n + 1) / d - Frac;
    return below > above ? n + 1 : n;
}

// Digits of a whole number, padded to the placeholders Ph on the left ('0' with zeros, '?' with
// blanks) or, when Right, on the right ('#' never pads).
AnsiString PadDigits(AnsiString Digits, const AnsiString& Ph, bool Right) {
    if (Digits.size() >= Ph.size()) return Digits;
    const size_t missing = Ph.size() - Digits.size();
    for (size_t k = 0; k < missing; ++k) {
        const char p = Right ? Ph[Digits.size() + k] : Ph[missing - 1 - k];
        if (p == '#') continue;
        const char pad = Right || p == '?' ? ' ' : '0';
        if (Right)
            Digits += pad;
        else
            Digits.insert(Digits.begin(), pad);
    }
    return Digits;
}

AnsiString WholeDigits(double Value) {
    AnsiString whole, fraction;
    SplitDigits(Value, 0, whole, fraction);
    // SplitDigits leaves values that round to zero empty, so they show as "0".
    return whole.empty() ? AnsiString("0") : whole;
}

// A section showing Value (not negative) as a fraction laid out by F: a whole part when the
// section has one, then the numerator, "/" and the denominator. A mixed number without a
// fraction shows the whole part alone, the fraction's places left blank.
AnsiString FormatFractionSection(const AnsiString& S, const TFractionLayout& F, double Value) {
    // Values that are not finite show as the fraction 0.
    double whole = std::isfinite(Value) ? std::floor(Value) : 0;
    const double frac = std::isfinite(Value) ? Value - whole : 0;
    long long num = 0, den = 1;
    if (F.FixedDen > 0) {
        den = F.FixedDen;
        num = NumeratorOver(frac, den);
    } else {
        ClosestFraction(frac, F.MaxDen, num, den);
    }
    // A fraction that rounds up to one moves into the whole part: 0.97 under "# ?/?" gives 1/1, so
    // whole becomes 1 and num 0.
    if (num >= den) {
        whole += 1;
        num = 0;
        if (F.FixedDen == 0) den = 1;
    }
    const AnsiString numPh = S.substr(F.NumStart, F.Slash - F.NumStart);
    AnsiString numText;
    // Without a whole part, the whole is folded into the numerator: 1.5 under "?/?" shows "3/2".
    if (F.Mixed)
        numText = std::to_string(num);
    else
        numText = WholeDigits(whole * static_cast<double>(den) + static_cast<double>(num));
    numText = PadDigits(numText, numPh, false);
    AnsiString denText = std::to_string(den);
    // Only a chosen denominator is padded; a fixed one shows as written.
    if (F.FixedDen == 0)
        denText = PadDigits(denText, S.substr(F.Slash + 1, F.DenEnd - F.Slash - 1), true);

    // The whole part: the placeholders and group separators before the numerator, as a number
    // section of their own; a zero shows as "0" when nothing else would show.
    const bool blankFraction = F.Mixed && num == 0;
    AnsiString wholeFormat;
    size_t wholeEnd = 0;
    // wholeEnd ends up one past the last whole-part placeholder, which is where blanking starts.
    ScanPlain(
        S,
        [&](char c, size_t i) {
            if (i >= F.NumStart) return;
            if (IsPlaceholder(c)) {
                wholeFormat += c;
                wholeEnd = i + 1;
            } else if (c == ',') {
                wholeFormat += c;
            }
        },
        [](const AnsiString&) {});
    while (!wholeFormat.empty() && wholeFormat.back() == ',')
        wholeFormat.pop_back();
    // The last place is forced to '0' so a zero with no fraction shows "0" rather than nothing.
    if (blankFraction && whole == 0 && !wholeFormat.empty()) wholeFormat.back() = '0';
    const AnsiString wholeText = F.Mixed ? FormatNumberSection(wholeFormat, whole) : AnsiString();

    AnsiString out;
    bool wholeDone = false;
    // Text shown from the end of the whole part through the denominator turns to blanks when a
    // mixed number has no fraction.
    const auto emit = [&](const AnsiString& Text, size_t At) {
        if (!blankFraction || At < wholeEnd || At >= F.DenEnd) {
            out += Text;
            return;
        }
        // One blank per character, counting only bytes that are not UTF-8 continuation bytes, so a
        // multi-byte sign becomes a single blank.
        for (char c : Text)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) out += ' ';
    };
    for (size_t i = 0; i < S.size(); ++i) {
        const char c = S[i];
        const size_t at = i;
        if (AnsiString lit; TakeLiteral(S, i, lit)) {
            if (!lit.empty()) emit(lit, at);
        } else if (i == F.NumStart) {
            emit(numText, i);
            i = F.Slash;
            emit("/", i);
            // When the fraction is blank, a fixed denominator is left out entirely, while a chosen
            // one is written through emit and so turns to blanks.
            if (F.FixedDen == 0 || !blankFraction) emit(denText, i + 1);
            // i moves to the last denominator character, and the loop's ++i continues after it.
            i = F.DenEnd - 1;
        } else if (i < F.NumStart && (IsPlaceholder(c) || c == ',')) {
            if (!wholeDone && IsPlaceholder(c)) {
                out += wholeText;
                wholeDone = true;
            }
        } else {
            emit(AnsiString(1, c), i);
        }
    }
    return out;
}

}  // namespace

AnsiString BuiltinNumberFormat(int Id) {
    switch (Id) {
        case 0:
            return "General";
        case 1:
            return "0";
        case 2:
            return "0.00";
        case 3:
            return "#,##0";
        case 4:
            return "#,##0.00";
        case 5:
            return "\"$\"#,##0_);(\"$\"#,##0)";
        case 6:
            return "\"$\"#,##0_);[Red](\"$\"#,##0)";
        case 7:
            return "\"$\"#,##0.00_);(\"$\"#,##0.00)";
        case 8:
            return "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)";
        case 9:
            return "0%";
        case 10:
            return "0.00%";
        case 11:
            return "0.00E+00";
        case 12:
            return "# ?/?";
        case 13:
            return "# ?\?/?\?";
        case 14:
            return "m/d/yyyy";
        case 15:
            return "d-mmm-yy";
        case 16:
            return "d-mmm";
        case 17:
            return "mmm-yy";
        case 18:
            return "h:mm AM/PM";
        case 19:
            return "h:mm:ss AM/PM";
        case 20:
            return "h:mm";
        case 21:
            return "h:mm:ss";
        case 22:
            return "m/d/yyyy h:mm";
        case 37:
            return "#,##0_);(#,##0)";
        case 38:
            return "#,##0_);[Red](#,##0)";
        case 39:
            return "#,##0.00_);(#,##0.00)";
        case 40:
            return "#,##0.00_);[Red](#,##0.00)";
        case 45:
            return "mm:ss";
        case 46:
            return "[h]:mm:ss";
        case 47:
            return "mm:ss.0";
        case 48:
            return "##0.0E+0";
        case 49:
            return "@";
        default:
            return "";
    }
}

bool IsDateFormat(const AnsiString& Format) {
    // Only the first section decides, so a code is a date code when its positive part is.
    if (Format.empty() || Upper(Format) == "GENERAL") return false;
    // Sections always returns at least one element, so [0] exists even for odd codes.
    return SectionIsDate(Sections(Format)[0]);
}

bool IsCurrencyFormat(const AnsiString& Format) {
    bool found = false;
    const AnsiString first = Sections(Format)[0];
    for (size_t i = 0; i < first.size(); ++i) {
        const char c = first[i];
        // Any '$' byte in the first section counts, quoted or not.
        if (c == '$') found = true;
        if (c == '[' && i + 1 < first.size() && first[i + 1] == '$' && i + 2 < first.size() &&
            first[i + 2] != '-')
            found = true;
    }
    // Euro, pound and yen signs in UTF-8.
    if (first.find("\xE2\x82\xAC") != AnsiString::npos ||
        first.find("\xC2\xA3") != AnsiString::npos || first.find("\xC2\xA5") != AnsiString::npos)
        found = true;
    // Date codes never count as currency, whatever signs they hold.
    return found && !IsDateFormat(Format);
}

AnsiString FormatGeneral(double Value) {
    if (std::isnan(Value) || std::isinf(Value)) return "#NUM!";
    if (Value == 0) return "0";
    const double a = std::fabs(Value);
    char buf[64];
    const auto localise = [](AnsiString s) {
        for (char& c : s)
            if (c == '.') c = FormatSettings.DecimalSeparator;
        return s;
    };
    // Magnitudes of at least 1e11 or below 1e-9 use scientific form, at the highest precision from
    // 5 down that fits in 11 characters: 1.23456789e15 gives "1.23457E+15" at precision 5, while
    // its negative needs precision 4 for "-1.2346E+15".
    if (a >= 1e11 || a < 1e-9) {
        // Scientific with as many digits as fit in 11 characters.
        for (int prec = 5; prec >= 0; --prec) {
            std::snprintf(buf, sizeof buf, "%.*E", prec, Value);
            AnsiString s = buf;
            // Strip trailing zeros of the mantissa.
            const size_t e = s.find('E');
            AnsiString mant = s.substr(0, e), ex = s.substr(e + 1);
            if (mant.find('.') != AnsiString::npos) {
                while (!mant.empty() && mant.back() == '0')
                    mant.pop_back();
                if (!mant.empty() && mant.back() == '.') mant.pop_back();
            }
            const int expo = std::atoi(ex.c_str());
            char eb[16];
            // The exponent always shows a sign and at least two digits.
            std::snprintf(eb, sizeof eb, "E%c%02d", expo < 0 ? '-' : '+', std::abs(expo));
            s = mant + eb;
            if (s.size() <= 11 || prec == 0) return localise(s);
        }
    }
    const int intLen = a >= 1 ? static_cast<int>(std::floor(std::log10(a))) + 1 : 1;
    // Ten characters, less one for a minus sign, are left for digits after the integer part:
    // 1234.56789012 gets 6 decimals and shows "1234.56789" once trailing zeros are trimmed.
    int decimals = 10 - intLen - (Value < 0 ? 1 : 0);
    if (decimals < 0) decimals = 0;
    AnsiString whole, fraction;
    SplitDigits(Value, decimals, whole, fraction);
    AnsiString s;
    if (Value < 0) s += '-';
    s += whole.empty() ? AnsiString("0") : whole;
    if (!fraction.empty()) s += "." + fraction;
    if (s.find('.') != AnsiString::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A small negative that rounds to zero, such as -1e-9 at 8 decimals, would otherwise show
    // "-0".
    if (s == "-0") s = "0";
    return localise(s);
}

AnsiString FormatValue(const Variant& Value, const AnsiString& Format, bool Date1904) {
    // Empty and null values show as empty text.
    if (Value.IsEmpty() || Value.IsNull()) return {};
    if (Value.Type() == varBoolean) return Value.AsBoolean() ? "TRUE" : "FALSE";
    if (Value.Type() == varError) {
        switch (Value.ErrorCode()) {
            case 2000:
                return "#NULL!";
            case 2007:
                return "#DIV/0!";
            case 2015:
                return "#VALUE!";
            case 2023:
                return "#REF!";
            case 2029:
                return "#NAME?";
            case 2036:
                return "#NUM!";
            case 2042:
                return "#N/A";
            default:
                // Error codes without a case show as "#VALUE!".
                return "#VALUE!";
        }
    }
    const TParsedFormat& parsed = ParsedFormat(Format.empty() ? AnsiString("General") : Format);
    const std::vector<AnsiString>& sections = parsed.Sections;
    if (Value.IsString()) {
        // With four sections, a string goes through the fourth: '@' becomes the string, quoted
        // text loses its quotes, and a backslash is dropped so the character after it is copied.
        // With fewer sections, strings show as they are, even under number codes.
        if (sections.size() >= 4) {
            AnsiString out;
            const AnsiString& s = sections[3];
            for (size_t i = 0; i < s.size(); ++i) {
                if (s[i] == '@')
                    out += Value.AsString();
                else if (s[i] == '"') {
                    const size_t end = s.find('"', i + 1);
                    out += s.substr(i + 1, (end == AnsiString::npos ? s.size() : end) - i - 1);
                    i = end == AnsiString::npos ? s.size() : end;
                } else if (s[i] != '\\')
                    out += s[i];
            }
            return out;
        }
        return Value.AsString();
    }
    double v = 0;
    if (Value.Type() == varDate) {
        // In 1904 mode a date value loses 1462 here. Date sections add 1462 back, so they show the
        // date value itself, while plain numbers get the same shift.
        v = Value.AsDouble() - (Date1904 ? 1462 : 0);
    } else {
        try {
            // A value that cannot be read as a double shows as empty text.
            v = Value.AsDouble();
        } catch (const Exception&) {
            return {};
        }
    }
    // Pick the section: positive (and zero), negative, zero.
    size_t idx = 0;
    bool dropSign = false;
    // With two or more sections, negatives use the second without a sign; with three or more, zero
    // uses the third. "0;(0);\"-\"" shows -5 as "(5)" and 0 as "-".
    if (sections.size() >= 2 && v < 0) {
        idx = 1;
        dropSign = true;
    } else if (sections.size() >= 3 && v == 0) {
        idx = 2;
    }
    const AnsiString& sec = sections[idx];
    const TParsedFormat::Kind kind = parsed.Kinds[idx];
    // A number in a text-formatted cell shows as under General.
    if (kind == TParsedFormat::General) {
        // An empty negative or zero section hides the value: under "0;;" only positives show.
        if (sec.empty() && idx > 0) return {};
        return FormatGeneral(dropSign ? -v : v);
    }
    if (kind == TParsedFormat::Date) {
        const double serial = v + (Date1904 ? 1462 : 0);
        // Serials outside this range show as a row of hashes.
        if (serial < -657434 || serial > 2958465.99999) return "########";
        return FormatDateSection(sec, serial);
    }
    TFractionLayout fraction;
    // The value goes in without its sign; the sign is added afterwards.
    AnsiString body = FindFraction(sec, fraction)
                          ? FormatFractionSection(sec, fraction, std::fabs(v))
                          : FormatNumberSection(sec, std::fabs(v));
    // A negative value under a single section keeps its sign, unless it shows as zero.
    if (!dropSign && v < 0) {
        // A value that rounds to zero loses its minus: -0.004 under "0.00" shows "0.00".
        bool nonZero = false;
        for (char c : body)
            if (c >= '1' && c <= '9') nonZero = true;
        if (nonZero) body.insert(body.begin(), '-');
    }
    // "General" inside a section with literals.
    const size_t g = Upper(body).find("GENERAL");
    if (g != AnsiString::npos) body.replace(g, 7, FormatGeneral(std::fabs(v)));
    return body;
}

}  // namespace carrelon::xl
