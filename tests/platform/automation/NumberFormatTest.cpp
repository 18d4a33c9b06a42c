// The text a number shows under a format: the sheet's rounding (the value as held to 15
// significant digits, then halves away from zero) and numbers in text-formatted cells.
#include <gtest/gtest.h>

#include "platform/automation/NumberFormat.h"

namespace carrelon::test {
namespace {

TEST(NumberFormat, NumbersRoundAsTheSheetShowsThem) {
    struct Case {
        double Value;
        const char* Format;
        const char* Text;
    } cases[] = {
        {0.125, "0.00", "0.13"},  // a tie held exactly: away from zero, not to even
        {-0.125, "0.00", "-0.13"},
        {2.675, "0.00", "2.68"},  // held as 2.67499999999999982236431605997495353221893310546875
        {1.005, "0.00", "1.01"},
        {166330.775, "#,##0.00", "166,330.78"},
        {0.5, "0", "1"},
        {2.5, "0", "3"},
        {9.995, "0.00", "10.00"},
        {0.0001, "0.00", "0.00"},
        {0, "0.00", "0.00"},
        {0.045, "0.0%", "4.5%"},
        {1e20, "0", "100000000000000000000"},  // no binary digits beyond the fifteenth
        {12345.675, "0.00E+00", "1.23E+04"},
        {0.1 + 0.2, "General", "0.3"},
        {2.0000000005, "General", "2.000000001"},
        {42, "@", "42"},  // a number in a text cell shows as under General
        {-2.5, "@", "-2.5"},
        {1234567.5, "\"n \"@", "1234567.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xl::FormatValue(Variant(c.Value), c.Format, false), c.Text)
            << c.Value << " " << c.Format;
}

// Fractions as LibreOffice shows them: the closest fraction with at most as many denominator
// digits as placeholders, or the numerator over a written denominator (of two as near, the lower);
// a mixed number without a fraction leaves the fraction's places blank.
TEST(NumberFormat, FractionsShowAsTheSheetShowsThem) {
    const double pi = 3.14159265;
    struct Case {
        double Value;
        const char* Format;
        const char* Text;
    } cases[] = {
        {0.5, "# ?/?", " 1/2"},
        {1.25, "# ?/?", "1 1/4"},
        {3, "# ?/?", "3    "},
        {0, "# ?/?", "0    "},
        {-1.25, "# ?/?", "-1 1/4"},
        {-0.5, "# ?/?", "- 1/2"},
        {123.456, "# ?/?", "123 4/9"},
        {0.05, "# ?/?", "0    "},  // 1/9 is further off than 0
        {0.9999, "# ?/?", "1    "},
        {pi, "# ?\?/?\?", "3 14/99"},  // closer than 1/7
        {0.5, "# ?\?/?\?", "  1/2 "},
        {3, "# ?\?/?\?", "3      "},
        {0.04, "# ?\?/?\?", "  1/25"},
        {pi, "# ?\?\?/?\?\?", "3  16/113"},
        {0.001, "# ?\?\?/?\?\?", "   1/999"},
        {2.999, "# ?\?\?/?\?\?", "2 998/999"},
        {99.99, "# ?/?\?", "99 98/99"},
        {0.5, "# ?/4", " 2/4"},
        {1.0 / 7, "# ?/4", " 1/4"},
        {0, "# ?/4", "0   "},
        {0.125, "# ?/4", "0   "},  // halfway: the lower numerator
        {0.875, "# ?/4", " 3/4"},
        {1.25, "# ?/8", "1 2/8"},
        {1.25, "# ?/10", "1 2/10"},
        {0.65, "# ?/10", " 7/10"},  // held a little above 0.65
        {0.95, "# ?/10", " 9/10"},  // held a little below 0.95
        {0.5, "?/16", "8/16"},
        {0, "?/16", "0/16"},
        {-1.25, "?/16", "-20/16"},
        {0.04, "# ?\?/100", "  4/100"},
        {0, "# ?\?/100", "0    "},
        {pi, "?/?", "22/7"},
        {0, "?/?", "0/1"},
        {3, "?/?", "3/1"},
        {1234.5, "?/?", "2469/2"},
        {-1.25, "?\?/?\?", "- 5/4 "},
        {pi, "?\?/?\?", "311/99"},
        {0.5, "0 ?/?", "0 1/2"},
        {-0.5, "0 ?/?", "-0 1/2"},
        {-0.5, "# ?/?;(# ?/?)", "( 1/2)"},
        {-3, "# ?/?;(# ?/?)", "(3    )"},
        {0, "# ?/?;-# ?/?;\"zero\"", "zero"},
        {0, "\"x \"# ?/?\" u\"", "x 0     u"},
        {-1.25, "\"x \"# ?/?\" u\"", "-x 1 1/4 u"},
        {0, "0\" and \"?/?", "0        "},
        {0.5, "0\" and \"?/?", "0 and 1/2"},
        {1234.5, "#,##0 ?/?", "1,234 1/2"},
        {1234.04, "#,##0 ?\?/100_)", "1,234  4/100 "},
        {0.5, "# ?/?_)", " 1/2 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xl::FormatValue(Variant(c.Value), c.Format, false), c.Text)
            << c.Value << " " << c.Format;
}

}  // namespace
}  // namespace carrelon::test
