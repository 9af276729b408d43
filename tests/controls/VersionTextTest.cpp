/*
 * Checks three layers of version handling: decimal text to an integer, four dotted parts to one
 * packed integer, and the comparison of two such texts. The parsers report success by their return
 * value and write the result through a reference, which they also change on failure. The
 * comparison has a separate result for text that does not parse.
 */
#include <gtest/gtest.h>

#include "controls/VersionText.h"

TEST(TryParseInt, DecimalTextOnly)
{
    struct Case {
        const char *text;
        bool ok;
        std::int32_t value;
    };
    for (const Case &c : {Case{"0", true, 0}, Case{"42", true, 42}, Case{"-7", true, -7}, Case{"+7", true, 7},
                          Case{"007", true, 7}, Case{"2147483647", true, 2147483647},
                          Case{"-2147483648", true, -2147483647 - 1}, Case{"2147483648", false, 0}, Case{"", false, 0},
                          Case{"-", false, 0}, Case{"1a", false, 0}, Case{" 1", false, 0}, Case{"1.0", false, 0}}) {
        // No case expects 99, so a failed parse must overwrite it with 0 rather than leave it
        // alone.
        std::int32_t value = 99;
        EXPECT_EQ(TryParseInt(QString::fromLatin1(c.text), value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ParseVersion, PartsAreAddedByteByByte)
{
    struct Case {
        const char *text;
        bool ok;
        std::int32_t value;
    };
    for (const Case &c :
         {Case{"1.0.1.0", true, 0x01000100}, Case{"1.2.3.4", true, 0x01020304}, Case{"1.0.256.0", true, 0x01010000},
          Case{"1.1.0.0", true, 0x01010000}, Case{"0.0.0.300", true, 300},
          Case{"255.0.0.0", true, std::int32_t(0xFF000000u)}, Case{"1.0.1", false, 0}, Case{"1.0.1.0a", false, 0},
          Case{"", false, 0}, Case{"1.0.1.0.0", false, 0}, Case{"-1.0.1.0", false, 0}}) {
        std::int32_t value = 99;
        EXPECT_EQ(ParseVersion(QString::fromLatin1(c.text), value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ParseVersion, AnEmptyPartStopsWithWhatWasAddedSoFar)
{
    std::int32_t value = 0;
    // The leading 1 is already added as 0x01000000 when the empty part ends the parse, so a
    // non-zero value does not mean success.
    EXPECT_FALSE(ParseVersion(QStringLiteral("1..2.3"), value));
    EXPECT_EQ(value, 0x01000000);
    EXPECT_FALSE(ParseVersion(QStringLiteral(".1.2.3"), value));
    EXPECT_EQ(value, 0);
}

TEST(CompareVersions, Cases)
{
    struct Case {
        const char *a;
        const char *b;
        std::uint8_t result;
    };
    // The result describes the first text relative to the second, and either one failing to parse
    // is enough for VersionUnparsable. In the last case 128 packs to 0x80000000, which is negative
    // and so sorts below 1.0.0.0.
    for (const Case &c : {Case{"1.0.0.9", "1.0.1.0", VersionOlder}, Case{"1.0.1.0", "1.0.1.0", VersionEqual},
                          Case{"1.0.1.1", "1.0.1.0", VersionNewer}, Case{"1.0.256.0", "1.1.0.0", VersionEqual},
                          Case{"1.0.1", "1.0.1.0", VersionUnparsable}, Case{"1.0.1.0a", "1.0.1.0", VersionUnparsable},
                          Case{"", "1.0.1.0", VersionUnparsable}, Case{"1..2.3", "1.0.1.0", VersionUnparsable},
                          Case{"1.0.1.0", "", VersionUnparsable},
                          // Packed values compare as signed 32-bit integers.
                          Case{"128.0.0.0", "1.0.0.0", VersionOlder}}) {
        EXPECT_EQ(CompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.result)
            << c.a << " vs " << c.b;
    }
}
