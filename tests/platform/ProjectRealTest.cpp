/*
 * Checks how doubles are written as text of up to fifteen significant digits and read back. Two
 * tables drive FormatProjectReal with a fixed point and ParseProjectReal with point or comma;
 * further tests cover NaN, separators taken from the default QLocale, and a write-read-write cycle
 * over random values. The tests that change the process-wide Qt default end by setting it to the C
 * locale, so later tests do not inherit a foreign separator.
 */
#include "platform/NumberText.h"

#include "../support/CaseName.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

struct FormatCase {
    double value;
    const char *expected; // with "." as the separator
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase; failures then show the expected text instead of raw bytes.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.expected;
}

class ProjectRealFormat : public testing::TestWithParam<FormatCase>
{
};

TEST_P(ProjectRealFormat, GeneralFormatFifteenDigits)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(FormatProjectReal(c.value, u'.').toStdString(), c.expected);
}

// Fifteen digits hide rounding noise: 0.1 + 0.2 is stored as 0.30000000000000004 and comes out as
// "0.3". Plain notation runs from 0.0001 to just below 1e15; outside that the exponent form is
// used, without plus sign or padding, as in "1E15" and "1E-5". Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectRealFormat,
    testing::Values(
        FormatCase{40, "40"}, FormatCase{12.5, "12.5"}, FormatCase{-45, "-45"}, FormatCase{0, "0"},
        FormatCase{-0.0, "0"}, FormatCase{0.1, "0.1"}, FormatCase{0.1 + 0.2, "0.3"},
        FormatCase{1.0 / 3, "0.333333333333333"}, FormatCase{2.0 / 3, "0.666666666666667"},
        FormatCase{0.0001, "0.0001"}, FormatCase{0.00012345, "0.00012345"}, FormatCase{0.00009999, "9.999E-5"},
        FormatCase{1e-5, "1E-5"}, FormatCase{-2.5e-7, "-2.5E-7"}, FormatCase{999999999999999.0, "999999999999999"},
        FormatCase{1e15, "1E15"}, FormatCase{1.5e15, "1.5E15"}, FormatCase{9999999999999999.0, "1E16"},
        FormatCase{123456789012345678.0, "1.23456789012346E17"}, FormatCase{1e308, "1E308"},
        FormatCase{-1.7976931348623157e308, "-1.79769313486232E308"}, FormatCase{5e-324, "4.94065645841247E-324"},
        FormatCase{1e100, "1E100"}, FormatCase{29.999999999999996, "30"},
        FormatCase{30 * std::numbers::pi / 180 * 180 / std::numbers::pi, "30"},
        FormatCase{std::numeric_limits<double>::quiet_NaN(), "NAN"}, FormatCase{Inf, "INF"}, FormatCase{-Inf, "-INF"}),
    [](const testing::TestParamInfo<FormatCase> &info) { return CaseName(info.index, info.param.expected); });

struct ParseCase {
    const char *text;
    std::optional<double> expected;
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class ProjectRealParse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ProjectRealParse, EitherSeparator)
{
    const ParseCase &c = GetParam();
    EXPECT_EQ(ParseProjectReal(QString::fromUtf8(c.text)), c.expected) << "text: " << c.text;
}

// A comma counts as a decimal separator, not as grouping, so "1,000.5" has two separators and is
// refused. Numbers outside the double range, such as "1E309" and "1E-400", give nothing, while
// infinity spelled out is a value. "-0" is compared with 0 by ==, which ignores the sign of zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectRealParse,
    testing::Values(ParseCase{"40", 40}, ParseCase{"12.5", 12.5}, ParseCase{"12,5", 12.5}, ParseCase{"-45", -45},
                    ParseCase{"+7", 7}, ParseCase{" 3.25 ", 3.25}, ParseCase{".5", 0.5}, ParseCase{",5", 0.5},
                    ParseCase{"5.", 5}, ParseCase{"1E-5", 1e-5}, ParseCase{"1e-5", 1e-5}, ParseCase{"1,5E15", 1.5e15},
                    ParseCase{"2e+3", 2000}, ParseCase{"1E308", 1e308}, ParseCase{"-0", 0},
                    ParseCase{"0.333333333333333", 0.333333333333333}, ParseCase{"1E309", std::nullopt},
                    ParseCase{"1E-400", std::nullopt}, ParseCase{"", std::nullopt}, ParseCase{" ", std::nullopt},
                    ParseCase{"-", std::nullopt}, ParseCase{".", std::nullopt}, ParseCase{",", std::nullopt},
                    ParseCase{"e5", std::nullopt}, ParseCase{"1e", std::nullopt}, ParseCase{"1e+", std::nullopt},
                    ParseCase{"1.2.3", std::nullopt}, ParseCase{"1,2,3", std::nullopt},
                    ParseCase{"1,000.5", std::nullopt}, ParseCase{"1 000", std::nullopt},
                    ParseCase{"12abc", std::nullopt}, ParseCase{"0x10", std::nullopt}, ParseCase{"$10", std::nullopt},
                    ParseCase{"--1", std::nullopt}, ParseCase{"1_0", std::nullopt}, ParseCase{"١٢", std::nullopt},
                    ParseCase{"infinite", std::nullopt}, ParseCase{"INF", Inf}, ParseCase{"-INF", -Inf},
                    ParseCase{"+inf", Inf}, ParseCase{"Infinity", Inf}, ParseCase{"-infinity", -Inf}),
    [](const testing::TestParamInfo<ParseCase> &info) { return CaseName(info.index, info.param.text); });

// Kept out of the ParseCase table because NaN is unequal to itself, so the EXPECT_EQ there would
// fail even for a right result.
TEST(ProjectReal, NotANumberReadsAsNaN)
{
    for (const char *text : {"NAN", "nan", "-NaN", "+nan"}) {
        const auto value = ParseProjectReal(QString::fromLatin1(text));
        ASSERT_TRUE(value.has_value()) << text;
        EXPECT_TRUE(std::isnan(*value)) << text;
    }
}

TEST(ProjectReal, RegionalSeparatorOnWriting)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatProjectReal(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(FormatProjectReal(-2.5e-7), QStringLiteral("-2,5E-7"));
    EXPECT_EQ(FormatProjectReal(1234567.25), QStringLiteral("1234567,25")); // no thousands separator
    // Separators other than "." and "," would not read back in other regions.
    for (const char *region : {"ar_EG", "fa_IR", "C", "en_US"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(region)));
        EXPECT_EQ(FormatProjectReal(12.5), QStringLiteral("12.5")) << region;
        EXPECT_EQ(FormatProjectReal(1234567.25), QStringLiteral("1234567.25")) << region;
    }
    QLocale::setDefault(QLocale::c());
}

TEST(ProjectReal, RegionalSeparatorOnReading)
{
    const QString arabic(QChar(0x066B));
    EXPECT_EQ(ParseProjectReal(u"40\u066B5", arabic), 40.5);
    EXPECT_EQ(ParseProjectReal(u"-\u066B5E1", arabic), -5);
    EXPECT_EQ(ParseProjectReal(u"40.5", arabic), 40.5);
    EXPECT_EQ(ParseProjectReal(u"40,5", arabic), 40.5);
    EXPECT_EQ(ParseProjectReal(u"40\u066B5", QStringLiteral(".")), std::nullopt);
    EXPECT_EQ(ParseProjectReal(u"40\u066B5\u066B1", arabic), std::nullopt);
    EXPECT_EQ(ParseProjectReal(u"\u066B", arabic), std::nullopt);
    EXPECT_EQ(ParseProjectReal(u"40\u066B5", QString()), std::nullopt);

    // Without a separator given, the running region's is taken.
    QLocale::setDefault(QLocale(QStringLiteral("fa_IR")));
    EXPECT_EQ(ParseProjectReal(u"40\u066B5"), 40.5);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(ParseProjectReal(u"40\u066B5"), std::nullopt);
}

TEST(ProjectReal, RoundTripKeepsFifteenSignificantDigits)
{
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 20000; ++i) {
        // Exponents from -30 to 30 reach both sides of the plain range, so both notations get
        // exercised.
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
            const QString text = FormatProjectReal(value, separator);
            const auto back = ParseProjectReal(text);
            ASSERT_TRUE(back.has_value()) << text.toStdString();
            // Rounding to fifteen digits moves a value by at most half a unit in the last digit.
            // Relative to the value this is largest just above a leading 1: 0.5e-14 / 1 = 5e-15,
            // the tolerance used.
            EXPECT_NEAR(*back, value, std::fabs(value) * 5e-15) << text.toStdString();
            // Writing what was read gives the same text again.
            EXPECT_EQ(FormatProjectReal(*back, separator), text);
        }
    }
}

} // namespace
