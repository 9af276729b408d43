/*
 * Checks the rules for the calculator's input fields: which typed characters are accepted, how
 * delay and distance are corrected, and how the cable length is limited. MaxCableLength is the
 * base: the label text shows its result and the clamp of a cable cell cuts to it. The functions
 * take the field texts as arguments and return a result, so no window is needed.
 */
#include "calculator/InputRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(InputRules, TypedCharacters)
{
    // The text is what the field holds before the key takes effect. Digits, backspace and a first
    // dot pass; signs, exponents and the comma do not, so a typed number is a plain decimal.
    const struct {
        QChar c;
        const char *text;
        bool accepted;
    } cases[] = {
        {QLatin1Char('0'), "", true},
        {QLatin1Char('9'), "12.5", true},
        {QChar(8), "12.5", true}, // backspace
        {QLatin1Char('.'), "12", true},
        {QLatin1Char('.'), "", true},
        // The whole text counts, even where the "." would replace a selected one.
        {QLatin1Char('.'), "3.5", false},
        {QLatin1Char('.'), ".", false},
        {QLatin1Char('a'), "", false},
        {QLatin1Char('E'), "1", false},
        {QLatin1Char('-'), "", false},
        {QLatin1Char('+'), "", false},
        {QLatin1Char(' '), "1", false},
        {QLatin1Char(','), "1", false},
        {QChar(13), "1", false},
        {QChar(22), "1", false},    // Ctrl+V
        {QChar(0x0663), "", false}, // a digit of another script
    };
    // The character is printed as its code, because backspace or Ctrl+V would not be visible in a
    // message.
    for (const auto &c : cases)
        EXPECT_EQ(AcceptTypedChar(c.c, QString::fromLatin1(c.text)), c.accepted)
            << "char " << int(c.c.unicode()) << " into '" << c.text << "'";
}

TEST(InputRules, MaxCableLength)
{
    // The length is 2474 divided by the delay, rounded to a whole number. 2474 / 4 = 618.5 goes to
    // the even 618, where rounding halves up would give 619.
    const struct {
        long double d;
        std::int64_t length;
    } cases[] = {
        {10, 247},   // 247.4
        {3.5L, 707}, // 706.86
        {4, 618},    // 618.5 halves to even
        {5, 495},    // 494.8
        {2474, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MaxCableLength(c.d), c.length) << static_cast<double>(c.d);
    // Zero and negative delays have no maximum, so callers must test the optional before using it.
    EXPECT_FALSE(MaxCableLength(0).has_value());
    EXPECT_FALSE(MaxCableLength(-3).has_value());
}

TEST(InputRules, MaxCableLengthBalancesNinetyNineSteps)
{
    // The maximum length at every delay of the allowed range is 99 steps of 25 ns.
    for (int tenths = 35; tenths <= 100; ++tenths) {
        // Counting in whole tenths avoids the drift of adding 0.1 repeatedly and makes sure that
        // 10.0 is reached.
        const long double d = tenths / 10.0L;
        const long double length = static_cast<long double>(*MaxCableLength(d));
        // Rounding the length moves it by at most half a metre, so at a delay of 10 the product
        // stays within 5 of 2474. That is 98.76 to 99.16 steps, which still rounds to 99.
        EXPECT_EQ(std::llround(d * length / 25.0L), 99) << static_cast<double>(d);
    }
}

TEST(InputRules, LabelText)
{
    const QString key = QStringLiteral("Max Cable Length:");
    EXPECT_EQ(MaxLengthLabelText(key, QString()), key);
    EXPECT_EQ(MaxLengthLabelText(key, QStringLiteral("10")), QStringLiteral("Max Cable Length:247(M)"));
    EXPECT_EQ(MaxLengthLabelText(key, QStringLiteral("3.5")), QStringLiteral("Max Cable Length:707(M)"));
    EXPECT_EQ(MaxLengthLabelText(key, QStringLiteral("4")), QStringLiteral("Max Cable Length:618(M)"));
    // Never divides by a delay of 0.
    EXPECT_EQ(MaxLengthLabelText(key, QStringLiteral("0")), key);
}

TEST(InputRules, DelayCorrectionOnExit)
{
    // Values are held between 3.5 and 10. Text inside the range stays as typed, an empty field
    // stays empty, and text that is no number ends at the lower limit.
    const struct {
        const char *typed;
        const char *corrected;
    } cases[] = {
        {"", ""},        {"25", "10"},   {"10", "10"}, {"10.01", "10"},  {"2", "3.5"},   {".", "3.5"}, {"0", "3.5"},
        {"3.49", "3.5"}, {"3.5", "3.5"}, {"4", "4"},   {"7.25", "7.25"}, {"abc", "3.5"}, // pasted text that is no
                                                                                         // number
    };
    for (const auto &c : cases)
        EXPECT_EQ(CorrectedDelayText(QString::fromLatin1(c.typed)), QString::fromLatin1(c.corrected)) << c.typed;
}

TEST(InputRules, MasterToSlaveBound)
{
    // There is only an upper limit here, so 0 stays, unlike in the delay field.
    const struct {
        const char *typed;
        const char *corrected;
    } cases[] = {
        {"", ""},           {"1000", "1000"}, {"1001", "1000"},  {"999.9", "999.9"},
        {"1000.5", "1000"}, {"0", "0"},       {"50000", "1000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CorrectedMasterToSlaveText(QString::fromLatin1(c.typed)), QString::fromLatin1(c.corrected))
            << c.typed;
}

TEST(InputRules, CableClampOnKeyRelease)
{
    // nullopt means the cell keeps its text, which is not the same as an empty string. The limit
    // is the rounded maximum, so at a delay of 10 even 247.5 is cut to 247.
    const struct {
        const char *cell;
        const char *delay;
        std::optional<QString> clamped;
    } cases[] = {
        {"300", "10", QStringLiteral("247")},
        {"247", "10", std::nullopt},
        {"247.5", "10", QStringLiteral("247")},
        {"300", "", std::nullopt},  // no delay yet: nothing changes
        {"300", "0", std::nullopt}, // a delay of 0 never divides
        {"300", ".", std::nullopt},
        {"800", "3.5", QStringLiteral("707")},
        {"", "10", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClampedCableText(QString::fromLatin1(c.cell), QString::fromLatin1(c.delay)), c.clamped)
            << c.cell << " at " << c.delay;
}

} // namespace
