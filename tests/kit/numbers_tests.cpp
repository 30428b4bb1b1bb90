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
