#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "kit/numbers.h"

namespace vantory {
namespace {

std::string two_digits(double value) {
    char out[32];
    write_two_significant_digits(value, out);
    return out;
}

TEST(numbers, two_significant_digits_in_the_shortest_general_form) {
    struct {
        double value;
        const char* expected;
    } const cases[] = {
        {12.4, "12"},   {7.26, "7.3"},    {0.5, "0.5"},       {59.7, "60"},   {59.5, "60"},
        {5.5, "5.5"},   {5.0, "5"},       {20.75, "21"},      {0.0, "0"},     {40.0, "40"},
        {123.4, "120"}, {999.0, "1000"},  {0.00012, "0.00012"}, {0.0001, "0.0001"},
        {0.00001, "1e-05"}, {0.000015, "1.5e-05"}, {1e-300, "1e-300"}, {-7.26, "-7.3"},
        {std::numeric_limits<double>::quiet_NaN(), "0"}, {std::numeric_limits<double>::infinity(), "0"},
        // Large values keep their magnitude: plain up to 30 digits, then in exponent form.
        {1.2e29, "120000000000000000000000000000"}, {-9.9e29, "-990000000000000000000000000000"},
        {1e30, "1e+30"}, {9.96e29, "1e+30"}, {1.5e30, "1.5e+30"}, {-1.5e300, "-1.5e+300"},
        {std::numeric_limits<double>::max(), "1.8e+308"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(two_digits(row.value), row.expected) << row.value;
        EXPECT_LE(two_digits(row.value).size(), 31u) << row.value;
    }
}

TEST(numbers, exact_ties_round_away_from_zero_and_near_ties_to_the_nearer_value) {
    // The first rows lie exactly halfway between two two-digit values; the host's runtime
    // rounds them away from zero, where rounding to even would give 20, 12, 2.2, 0.12 and 10.
    // The last rows only look like ties: in binary they lie just below or above one.
    struct {
        double value;
        const char* expected;
    } const cases[] = {
        {20.5, "21"},      {12.5, "13"},   {2.25, "2.3"},   {0.125, "0.13"}, {10.5, "11"},
        {1.25, "1.3"},     {-20.5, "-21"}, {-0.125, "-0.13"}, {99.5, "100"},  {0.0009995, "0.001"},
        {0.000125, "0.00013"}, {1.25e-05, "1.3e-05"},
        {0.145, "0.14"},   {1.15, "1.1"},  {9.95, "9.9"},   {0.00125, "0.0013"},
    };
    for (const auto& row : cases) EXPECT_EQ(two_digits(row.value), row.expected) << row.value;
}

TEST(numbers, ignore_the_locale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8") &&
        !std::setlocale(LC_ALL, "German_Germany.1252")) {  // the last one is the Windows name
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    }
    EXPECT_EQ(two_digits(7.26), "7.3");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(numbers, decimal_whole_numbers) {
    struct {
        int64_t value;
        const char* expected;
    } const cases[] = {{0, "0"}, {7, "7"}, {-12, "-12"}, {4294967295LL, "4294967295"},
                       {std::numeric_limits<int64_t>::min(), "-9223372036854775808"}};
    for (const auto& row : cases) {
        char out[24];
        write_decimal(row.value, out);
        EXPECT_STREQ(out, row.expected);
    }
}

}  // namespace
}  // namespace vantory
