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

}  // namespace
}  // namespace carrelon::test
