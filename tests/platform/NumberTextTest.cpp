/*
 * Checks that decimal text is read with a point as the separator, whatever the locale. A table of
 * texts goes through both readers: ParsePointDecimal must give the exact value or nothing, and
 * ReadNumberText the same value or zero. A separate test switches the C and Qt locales to German,
 * reads again, then resets both.
 */
#include "platform/NumberText.h"

#include "../support/CaseName.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>

namespace {

struct NumberCase {
    const char *text;
    std::optional<long double> expected;
};

class NumberTextTest : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(NumberTextTest, ReadsDecimalTextOrNothing)
{
    const NumberCase &c = GetParam();
    const auto parsed = ParsePointDecimal(QString::fromUtf8(c.text));
    // Fatal, because *parsed below needs a value whenever one is expected.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
    if (c.expected) {
        EXPECT_EQ(*parsed, *c.expected) << c.text;
    }
    // Refused text reads as zero here, so "abc" and "0" give the same result; only the optional
    // above tells them apart.
    EXPECT_EQ(ReadNumberText(QString::fromUtf8(c.text)), c.expected.value_or(0.0L)) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberTextTest,
    ::testing::Values(NumberCase{"3.5", 3.5L}, NumberCase{"10", 10.0L}, NumberCase{"0", 0.0L},
                      NumberCase{"37.5", 37.5L}, NumberCase{"5.", 5.0L}, NumberCase{".5", 0.5L},
                      NumberCase{" 12 ", 12.0L}, NumberCase{"-4", -4.0L}, NumberCase{"+4", 4.0L},
                      NumberCase{"1e3", 1000.0L}, NumberCase{"2.5E-1", 0.25L},
                      // Extended precision: this value is no double.
                      NumberCase{"0.1", 0.1L}, NumberCase{"", std::nullopt}, NumberCase{".", std::nullopt},
                      NumberCase{"3,5", std::nullopt}, NumberCase{"3.5.1", std::nullopt},
                      NumberCase{"abc", std::nullopt}, NumberCase{"12a", std::nullopt}, NumberCase{"- 4", std::nullopt},
                      NumberCase{"1e", std::nullopt}, NumberCase{"inf", std::nullopt}, NumberCase{"nan", std::nullopt},
                      NumberCase{"0x10", std::nullopt}, NumberCase{"1e99999", std::nullopt},
                      NumberCase{"\xd9\xa3", std::nullopt} /* Arabic-Indic three */),
    [](const testing::TestParamInfo<NumberCase> &info) { return CaseName(info.index, info.param.text); });

TEST(NumberText, IgnoresTheLocaleDecimalComma)
{
    // A German C library locale would read "3,5" and refuse "3.5" if the reader used it.
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied before the next setlocale call, which may overwrite the string behind the returned
    // pointer.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // may be missing; Qt's default still changes
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // These checks are non-fatal so that a failure still reaches the two resets below.
    EXPECT_EQ(ReadNumberText(QStringLiteral("3.5")), 3.5L);
    EXPECT_EQ(ReadNumberText(QStringLiteral("3,5")), 0.0L);
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
