/*
 * Tests a class that keeps an ini file as text and edits it in place: looking up, writing and
 * deleting values, decoding and encoding bytes, and saving to disk. Most groups are tables whose
 * rows are parsed from memory, changed step by step and compared with the whole resulting text, so
 * that a neighbouring line that moves is noticed too. Many tests parse the result a second time,
 * because what memory answers and what a later load would answer have to agree. The file tests
 * look at the load status first, then at whether UpdateFile succeeds and which bytes are on disk;
 * edits in memory succeed even when saving is refused. The last tests go to the limits on file
 * size and number of names and feed very large input.
 */
#include "platform/IniFile.h"

#include "../support/CaseName.h"
#include "testing/FailingDisk.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <sys/stat.h>

namespace {

// A file that cannot be opened gives a marker text instead of an empty array, so it is not
// mistaken for an empty file in a comparison.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Replaces any earlier content. The file is closed on return, so a TIniFile created afterwards
// sees the complete bytes.
bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// ---------------------------------------------------------------- reading

struct ReadCase {
    // Also becomes the name of the generated test, so it must be unique and consist of letters and
    // digits.
    const char *name;
    const char *text;
    const char *section;
    const char *key;
    const char *expected; // nullptr: the default comes back
};

// GoogleTest finds this overload through the type's namespace and shows the case name in messages;
// without it a case would be printed as raw bytes.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniRead : public testing::TestWithParam<ReadCase>
{
};

// Looks a value up in two ways that must agree. An empty value still exists and is returned as
// empty, while the default stands for a missing key; "<default>" is not a value in any row, so the
// two cannot be confused.
TEST_P(IniRead, FindsValue)
{
    const ReadCase &c = GetParam();
    const TIniFile ini = TIniFile::FromText(QString::fromUtf8(c.text));
    const QString got =
        ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("<default>"));
    EXPECT_EQ(got, c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("<default>"));
    EXPECT_EQ(ini.ValueExists(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), c.expected != nullptr);
}

// Case is ignored letter by letter, so Ö matches ö, but ß is not expanded to SS and GRÖSSE misses
// Größe. Of repeated keys or sections the first one counts, and a key found only in a later [a] is
// not read. A lone CR ends a line just as LF and CRLF do. A value is trimmed first and then loses
// one pair of matching quotes: ""x"" becomes "x", while a single quote or an unequal pair stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    testing::Values(ReadCase{"Plain", "[Room]\nRoomLength=40\n", "Room", "RoomLength", "40"},
                    ReadCase{"SectionCase", "[Room]\nRoomLength=40\n", "ROOM", "RoomLength", "40"},
                    ReadCase{"KeyCase", "[Room]\nRoomLength=40\n", "Room", "roomlength", "40"},
                    ReadCase{"NonAsciiCase", "[Größe]\nÄrger=1\n", "GRÖSSE", "ärger", nullptr},
                    ReadCase{"NonAsciiFold", "[Größe]\nÄrger=1\n", "gRÖße", "äRGER", "1"},
                    ReadCase{"BlanksAroundNames", "  [  Room  ]  \n\t RoomLength \t= 40 \n", "Room", "RoomLength",
                             "40"},
                    ReadCase{"BlanksInQuery", "[Room]\nRoomLength=40\n", " Room ", " RoomLength ", "40"},
                    ReadCase{"BlanksInsideValueKept", "[A]\nk=  a  b  \n", "A", "k", "a  b"},
                    ReadCase{"EqualsInValue", "[A]\nk=a=b\n", "A", "k", "a=b"},
                    ReadCase{"EmptyValueIsNotDefault", "[A]\nk=\n", "A", "k", ""},
                    ReadCase{"BlankValueIsEmpty", "[A]\nk=   \n", "A", "k", ""},
                    ReadCase{"CrLf", "[A]\r\nk=v\r\n", "A", "k", "v"},
                    ReadCase{"NoFinalLineEnd", "[A]\nk=v", "A", "k", "v"},
                    ReadCase{"FirstKeyWins", "[A]\nk=1\nK=2\n", "A", "k", "1"},
                    ReadCase{"FirstSectionWins", "[A]\nk=1\n[B]\n[a]\nk=2\nx=3\n", "A", "k", "1"},
                    ReadCase{"LaterDuplicateSectionUnread", "[A]\nk=1\n[a]\nx=3\n", "A", "x", nullptr},
                    ReadCase{"KeyInOtherSection", "[A]\nk=1\n[B]\n", "B", "k", nullptr},
                    ReadCase{"MissingSection", "[A]\nk=1\n", "C", "k", nullptr},
                    ReadCase{"KeyBeforeAnySection", "k=1\n[A]\n", "A", "k", nullptr},
                    ReadCase{"CommentIsNotKey", "[A]\n;k=1\n", "A", ";k", nullptr},
                    ReadCase{"LineWithoutEquals", "[A]\nk\n", "A", "k", nullptr},
                    ReadCase{"EmptyKeyName", "[A]\n=v\n", "A", "", nullptr},
                    ReadCase{"UnclosedHeaderKeepsSection", "[A]\n[B\nk=1\n", "A", "k", "1"},
                    ReadCase{"LastBracketCloses", "[a]b]\nk=1\n", "a]b", "k", "1"},
                    ReadCase{"TextAfterHeader", "[A] trailing\nk=1\n", "A", "k", "1"},
                    ReadCase{"EmptySectionName", "[]\nk=1\n", "", "k", "1"},
                    ReadCase{"LoneCrEndsTheValue", "[A]\nk=a\rb=c\n", "A", "k", "a"},
                    ReadCase{"LoneCrStartsTheNextKey", "[A]\nk=a\rb=c\n", "A", "b", "c"},
                    ReadCase{"OldMacFileFirstSection", "[A]\rk=1\r[B]\rx=2\r", "A", "k", "1"},
                    ReadCase{"OldMacFileLaterSection", "[A]\rk=1\r[B]\rx=2\r", "B", "x", "2"},
                    ReadCase{"OldMacFileKeyStaysInItsSection", "[A]\rk=1\r[B]\rx=2\r", "A", "x", nullptr},
                    ReadCase{"OldMacHeaderEndsAtCr", "[A]\rk=1", "A", "k", "1"},
                    ReadCase{"LoneCrThenCrLf", "[A]\r\r\nk=v\r\n", "A", "k", "v"},
                    ReadCase{"LoneCrAtEndTrimmed", "[A]\nk=v\r\r\n", "A", "k", "v"},
                    ReadCase{"DoubleQuotesDropped", "[General Option]\nLanguage=\"Deutsch\"\n", "General Option",
                             "Language", "Deutsch"},
                    ReadCase{"SingleQuotesDropped", "[A]\nk='a b'\n", "A", "k", "a b"},
                    ReadCase{"BlanksInsideQuotesKept", "[A]\nk = \"  a  \" \n", "A", "k", "  a  "},
                    ReadCase{"OnlyOnePairDropped", "[A]\nk=\"\"x\"\"\n", "A", "k", "\"x\""},
                    ReadCase{"EmptyQuotes", "[A]\nk=\"\"\n", "A", "k", ""},
                    ReadCase{"MismatchedQuotesKept", "[A]\nk=\"x'\n", "A", "k", "\"x'"},
                    ReadCase{"LoneQuoteKept", "[A]\nk=\"\n", "A", "k", "\""},
                    ReadCase{"QuoteOnOneSideKept", "[A]\nk=\"x\n", "A", "k", "\"x"},
                    ReadCase{"InnerQuotesKept", "[A]\nk=a \"b\" c\n", "A", "k", "a \"b\" c"}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

// Lists show names in the spelling and order of the file, with new ones after them.
TEST(IniFile, ListsSectionsAndKeysOnceInFileOrder)
{
    // The text holds three traps for the lists: a key before the first section, b repeating B in
    // another case, and a second [ROOM] whose key c belongs to no readable section.
    TIniFile ini = TIniFile::FromText(QStringLiteral("k=0\n[Room]\nB=1\na=2\nb=3\n[Other]\n[ROOM]\nc=4\n"));
    // "room" matches the existing [Room], so the key joins that section and no new one appears.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("room"), QStringLiteral("New"), QStringLiteral("5")));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Third"), QStringLiteral("x"), QStringLiteral("6")));

    EXPECT_EQ(ini.ReadSections(), (QStringList{"Room", "Other", "Third"}));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("ROOM")), (QStringList{"B", "a", "New"}));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Other")), QStringList());
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Missing")), QStringList());
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("other")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("third")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Missing")));
}

// The first input is UTF-8 without a leading mark, the second UTF-16 with one. The literals are
// split after some escapes because a following A or 1 would be taken as another hex digit. The
// second needs its length of 22 spelled out, as it contains zero bytes that would otherwise end
// it.
TEST(IniFile, NamesBeginningWithByteOrderMarkKeepIt)
{
    // U+FEFF inside the text is content, also at the start of a name.
    for (const QByteArray &bytes : {QByteArray("[\xEF\xBB\xBF"
                                               "A]\n\xEF\xBB\xBF"
                                               "k=\xEF\xBB\xBF"
                                               "1\n"),
                                    QByteArray("\xFF\xFE[\0\xFF\xFE"
                                               "A\0]\0\n\0\xFF\xFEk\0=\0\xFF\xFE"
                                               "1\0",
                                               22)}) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const TIniFile ini = TIniFile::FromBytes(bytes);
        const QString section = QChar(0xFEFF) + QStringLiteral("A");
        EXPECT_EQ(ini.ReadSections(), QStringList{section});
        EXPECT_EQ(ini.ReadSection(section), QStringList{QChar(0xFEFF) + QStringLiteral("k")});
        EXPECT_EQ(ini.ReadString(section, QChar(0xFEFF) + QStringLiteral("k"), QString()),
                  QChar(0xFEFF) + QStringLiteral("1"));
        // The mark is part of the name, so the plain name must not find the section.
        EXPECT_FALSE(ini.SectionExists(QStringLiteral("A")));
        EXPECT_EQ(ini.ToBytes(), bytes);
    }
}

// ---------------------------------------------------------------- integers

struct IntegerCase {
    const char *text;
    // Without a value the text is not an integer: the parser returns nothing and ReadInteger falls
    // back to its default.
    std::optional<std::int32_t> expected;
};

void PrintTo(const IntegerCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class IniInteger : public testing::TestWithParam<IntegerCase>
{
};

// Tries each text on the parser directly and then as a value in a file. The default -77 is not the
// expected result of any row, so getting it back means that the text was refused.
TEST_P(IniInteger, Parses)
{
    const IntegerCase &c = GetParam();
    EXPECT_EQ(ParseIniInteger(QString::fromUtf8(c.text)), c.expected) << "text: " << c.text;

    const TIniFile ini = TIniFile::FromText(QStringLiteral("[S]\nk=") + QString::fromUtf8(c.text) + u'\n');
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), -77), c.expected.value_or(-77));
}

// Hex digits describe the 32 bits themselves, so $FFFFFFFF is -1 and 0x80000000 the smallest
// integer; $100000000 needs a 33rd bit and is refused, while leading zeros do not count. Decimal
// text has to lie in the signed range: -2147483648 passes, 2147483648 does not. Digits of other
// scripts are refused. The texts contain characters that a test name may not, so the names are
// made from the index and the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniInteger,
    testing::Values(IntegerCase{"0", 0}, IntegerCase{"16", 16}, IntegerCase{"-5", -5}, IntegerCase{"+7", 7},
                    IntegerCase{"007", 7}, IntegerCase{" 42 ", 42}, IntegerCase{"$10", 16}, IntegerCase{"0x10", 16},
                    IntegerCase{"0X1f", 31}, IntegerCase{"$aBc", 0xABC}, IntegerCase{"-$10", -16},
                    IntegerCase{"$7FFFFFFF", 2147483647}, IntegerCase{"$FFFFFFFF", -1},
                    IntegerCase{"0x80000000", INT32_MIN}, IntegerCase{"$000000000010", 16},
                    IntegerCase{"2147483647", 2147483647}, IntegerCase{"-2147483648", INT32_MIN},
                    IntegerCase{"2147483648", std::nullopt}, IntegerCase{"-2147483649", std::nullopt},
                    IntegerCase{"$100000000", std::nullopt}, IntegerCase{"99999999999999999999999", std::nullopt},
                    IntegerCase{"", std::nullopt}, IntegerCase{"-", std::nullopt}, IntegerCase{"$", std::nullopt},
                    IntegerCase{"0x", std::nullopt}, IntegerCase{"12a", std::nullopt}, IntegerCase{"1.5", std::nullopt},
                    IntegerCase{"1e3", std::nullopt}, IntegerCase{"$1g", std::nullopt},
                    IntegerCase{"1 2", std::nullopt}, IntegerCase{"--1", std::nullopt},
                    IntegerCase{"x10", std::nullopt}, IntegerCase{"١٢", std::nullopt}),
    [](const testing::TestParamInfo<IntegerCase> &info) { return CaseName(info.index, info.param.text); });

// Matching quotes are gone before the number is parsed, so "12" reads as 12 and '$10' as 16. The
// third value has an opening quote only, keeps it, and therefore gives the default.
TEST(IniFile, QuotedIntegerReads)
{
    const TIniFile ini = TIniFile::FromText(QStringLiteral("[S]\na=\"12\"\nb='$10'\nc=\"12\n"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("a"), -1), 12);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("b"), -1), 16);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("c"), -1), -1);
}

// ---------------------------------------------------------------- writing

struct Write {
    // One call of WriteString, as UTF-8 text. The write, refusal and reread tests share this type.
    const char *section;
    const char *key;
    const char *value;
};

struct WriteCase {
    const char *name;
    const char *before;
    // Applied in this order to one object; some rows depend on a later write meeting the result of
    // an earlier one.
    std::vector<Write> writes;
    const char *after;
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniWrite : public testing::TestWithParam<WriteCase>
{
};

// Applies the writes, compares the whole text and then reads every value that still stands, once
// from the edited object and once from its text parsed anew.
TEST_P(IniWrite, UpdatesText)
{
    const WriteCase &c = GetParam();
    TIniFile ini = TIniFile::FromText(QString::fromUtf8(c.before));
    for (const Write &w : c.writes)
        ASSERT_TRUE(
            ini.WriteString(QString::fromUtf8(w.section), QString::fromUtf8(w.key), QString::fromUtf8(w.value)));
    EXPECT_EQ(ini.ToText().toStdString(), std::string(c.after));

    // Whatever was written reads back, from memory and from the text.
    const TIniFile reread = TIniFile::FromText(ini.ToText());
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
        const Write &w = c.writes[i];
        // Compares names as the class does, trimmed and without regard to case, so " A " and "a"
        // count as the same section.
        const auto sameKey = [&](const Write &later) {
            return QString::fromUtf8(later.section)
                           .trimmed()
                           .compare(QString::fromUtf8(w.section).trimmed(), Qt::CaseInsensitive) == 0 &&
                   QString::fromUtf8(later.key).trimmed().compare(QString::fromUtf8(w.key).trimmed(),
                                                                  Qt::CaseInsensitive) == 0;
        };
        // Looks at the writes after this one. In the row that writes k as 2 and then as 3, the
        // first is skipped, since 3 is what must read back.
        if (std::any_of(c.writes.begin() + std::ptrdiff_t(i) + 1, c.writes.end(), sameKey))
            continue; // overwritten later
        // Blanks around a value are lost when it is read, so the expectation is trimmed as well.
        const QString expected = QString::fromUtf8(w.value).trimmed();
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(w.section), QString::fromUtf8(w.key), "?"), expected);
        EXPECT_EQ(reread.ReadString(QString::fromUtf8(w.section), QString::fromUtf8(w.key), "?"), expected);
    }
}

// An update replaces the value and leaves the blanks around it: "  RoomLength = 1 ; x  " becomes "
// RoomLength = 2  ", as "; x" belongs to the value. A new key goes behind the last key of the
// first section with that name, ahead of blank lines, comments and lines that are no keys; a
// section without keys gets it right below its header. A new section goes to the end. Added lines
// use the file's line break, and a last line without one receives it before anything follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    testing::Values(
        WriteCase{"NewFile",
                  "",
                  {{"Room", "RoomLength", "40"}, {"Room", "RoomWidth", "30"}, {"Radiators", "RType1", "1"}},
                  "[Room]\nRoomLength=40\nRoomWidth=30\n[Radiators]\nRType1=1\n"},
        WriteCase{"UpdateWhereItStands", "[A]\na=1\nb=2\nc=3\n", {{"A", "b", "20"}}, "[A]\na=1\nb=20\nc=3\n"},
        WriteCase{"UpdateKeepsSpellingAndSpacing",
                  "[Room]\n  RoomLength = 1 ; x  \n",
                  {{"ROOM", "roomlength", "2"}},
                  "[Room]\n  RoomLength = 2  \n"},
        WriteCase{"UpdateEmptyValue", "[A]\nk=\nj=   \n", {{"A", "k", "v"}, {"A", "j", "w"}}, "[A]\nk=v\nj=w   \n"},
        WriteCase{"UpdateToEmpty", "[A]\nk=v\n", {{"A", "k", ""}}, "[A]\nk=\n"},
        WriteCase{"UpdateFirstOfDuplicates", "[A]\nk=1\nk=2\n", {{"A", "k", "3"}}, "[A]\nk=3\nk=2\n"},
        WriteCase{"UpdateTwice", "[A]\nk=1\n", {{"A", "k", "2"}, {"A", "k", "3"}}, "[A]\nk=3\n"},
        WriteCase{"SameValueLeavesText", "[A]\nk = 1\n", {{"A", "k", "1"}}, "[A]\nk = 1\n"},
        WriteCase{"AppendAfterLastKeyBeforeBlankLines",
                  "[A]\na=1\n\n; note\n\n[B]\nb=1\n",
                  {{"A", "c", "3"}},
                  "[A]\na=1\nc=3\n\n; note\n\n[B]\nb=1\n"},
        WriteCase{"AppendKeepsOrderOfNewKeys",
                  "[A]\na=1\n[B]\n",
                  {{"A", "x", "1"}, {"A", "y", "2"}, {"a", "z", "3"}},
                  "[A]\na=1\nx=1\ny=2\nz=3\n[B]\n"},
        WriteCase{"AppendAfterLastKeyNotAfterGarbage",
                  "[A]\na=1\nnot a key\n[B]\n",
                  {{"A", "c", "3"}},
                  "[A]\na=1\nc=3\nnot a key\n[B]\n"},
        WriteCase{"AppendToSectionWithoutKeys",
                  "; head\n[A]\n\n[B]\nb=1\n",
                  {{"A", "k", "1"}},
                  "; head\n[A]\nk=1\n\n[B]\nb=1\n"},
        WriteCase{"AppendToFirstOfDuplicateSections",
                  "[A]\na=1\n[B]\n[a]\nx=1\n",
                  {{"A", "x", "2"}},
                  "[A]\na=1\nx=2\n[B]\n[a]\nx=1\n"},
        WriteCase{"NewSectionAtEnd", "[A]\na=1\n\n; end\n", {{"B", "b", "2"}}, "[A]\na=1\n\n; end\n[B]\nb=2\n"},
        WriteCase{"NewSectionAfterLineWithoutEnd", "[A]\na=1", {{"B", "b", "2"}}, "[A]\na=1\n[B]\nb=2\n"},
        WriteCase{"NewKeyAfterLineWithoutEnd", "[A]\na=1", {{"A", "b", "2"}}, "[A]\na=1\nb=2\n"},
        WriteCase{
            "UpdatedLastLineThenNewSection", "[A]\na=1", {{"A", "a", "5"}, {"B", "b", "2"}}, "[A]\na=5\n[B]\nb=2\n"},
        WriteCase{"EmptyLastValueThenNewKey", "[A]\na=", {{"A", "b", "2"}, {"A", "a", "5"}}, "[A]\na=5\nb=2\n"},
        WriteCase{"CrLfFileGetsCrLfLines",
                  "[A]\r\na=1\r\n",
                  {{"A", "b", "2"}, {"C", "c", "3"}, {"A", "a", "9"}},
                  "[A]\r\na=9\r\nb=2\r\n[C]\r\nc=3\r\n"},
        WriteCase{"MixedLineEndsKept", "[A]\r\na=1\nb=2\r\n", {{"A", "c", "3"}}, "[A]\r\na=1\nb=2\r\nc=3\r\n"},
        WriteCase{"OldMacFileGetsCrLines",
                  "[A]\ra=1\r[B]\rb=1\r",
                  {{"A", "c", "3"}, {"C", "d", "4"}, {"A", "a", "9"}},
                  "[A]\ra=9\rc=3\r[B]\rb=1\r[C]\rd=4\r"},
        WriteCase{"OldMacFileWithoutFinalBreak", "[A]\ra=1", {{"A", "b", "2"}}, "[A]\ra=1\rb=2\r"},
        WriteCase{"NothingDeleted",
                  "k=0\n[A]\n=x\ngarbage\n[broken\n;c=1\na=1\n",
                  {{"A", "k", "1"}, {"A", "c", "2"}},
                  "k=0\n[A]\n=x\ngarbage\n[broken\n;c=1\na=1\nk=1\nc=2\n"},
        WriteCase{"TrimmedNames", "[A]\nk=1\n", {{" A ", " k ", "2"}, {" B ", " n ", "3"}}, "[A]\nk=2\n[B]\nn=3\n"},
        WriteCase{"BracketInSectionName", "", {{"a]b", "k", "1"}}, "[a]b]\nk=1\n"}),
    [](const testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- removing

struct EraseStep {
    // Inside this struct, Write means the enumerator and hides the struct of that name above.
    enum Kind { Write, DeleteKey, EraseSection } kind;
    const char *section;
    // The defaults let a row leave out what its step does not use: deleting needs no value, and
    // erasing a section needs no key either.
    const char *key = "";
    const char *value = "";
    bool found = true; // what DeleteKey or EraseSection returns
};

// The steps run in order on one object. The row compares the text only after the last of them,
// while each deletion is checked at once.
struct EraseCase {
    const char *name;
    const char *before;
    std::vector<EraseStep> steps;
    const char *after;
};

void PrintTo(const EraseCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniErase : public testing::TestWithParam<EraseCase>
{
};

// The text, and what reads from memory and from the text written, are the same.
TEST_P(IniErase, RemovesTheLinesAndReadsAsWritten)
{
    const EraseCase &c = GetParam();
    TIniFile ini = TIniFile::FromText(QString::fromUtf8(c.before));
    for (const EraseStep &step : c.steps) {
        const QString section = QString::fromUtf8(step.section);
        const QString key = QString::fromUtf8(step.key);
        switch (step.kind) {
        case EraseStep::Write:
            ASSERT_TRUE(ini.WriteString(section, key, QString::fromUtf8(step.value)));
            break;
        case EraseStep::DeleteKey:
            EXPECT_EQ(ini.DeleteKey(section, key), step.found) << step.section << "/" << step.key;
            // Must hold even when the key stood in the section more than once or was not there at
            // all.
            EXPECT_FALSE(ini.ValueExists(section, key));
            break;
        case EraseStep::EraseSection:
            EXPECT_EQ(ini.EraseSection(section), step.found) << step.section;
            EXPECT_FALSE(ini.SectionExists(section));
            // A section that is gone lists no keys, and asking for them is allowed.
            EXPECT_TRUE(ini.ReadSection(section).isEmpty());
            break;
        }
    }
    EXPECT_EQ(ini.ToText().toStdString(), std::string(c.after));

    // Goes through bytes and not just text, so the choice of encoding takes part in the
    // comparison.
    const TIniFile reread = TIniFile::FromBytes(ini.ToBytes());
    EXPECT_EQ(reread.ReadSections(), ini.ReadSections());
    for (const QString &section : ini.ReadSections()) {
        SCOPED_TRACE(section.toStdString());
        EXPECT_EQ(reread.ReadSection(section), ini.ReadSection(section));
        // The two lookups have different defaults, so a key that were missing on both sides would
        // still fail the comparison.
        for (const QString &key : ini.ReadSection(section))
            EXPECT_EQ(reread.ReadString(section, key, "?"), ini.ReadString(section, key, "!"));
    }
}

// Deleting a key removes its repetitions in the section too. Since the first one counts when
// reading, removing it alone would bring the second value to light; sections of the same name go
// together for the same reason. Erasing takes the lines from the header up to the next header,
// including "; about A", but leaves a comment above the header. What is written again after a
// deletion counts as new: a moves behind b, and section A goes to the end of the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniErase,
    testing::Values(
        EraseCase{"KeyLine", "[A]\na=1\nb=2\nc=3\n", {{EraseStep::DeleteKey, "A", "b"}}, "[A]\na=1\nc=3\n"},
        EraseCase{"KeyAnySpelling", "[A]\n  B = 2 \nc=3\n", {{EraseStep::DeleteKey, " a ", "b"}}, "[A]\nc=3\n"},
        EraseCase{"KeyWithLaterDuplicates",
                  "[A]\nk=1\nx=0\nK = 2\n[B]\nk=3\n",
                  {{EraseStep::DeleteKey, "A", "k"}},
                  "[A]\nx=0\n[B]\nk=3\n"},
        EraseCase{"ChangedKey",
                  "[A]\nk=1\nj=2\n",
                  {{EraseStep::Write, "A", "k", "5"}, {EraseStep::DeleteKey, "A", "k"}},
                  "[A]\nj=2\n"},
        EraseCase{"AddedKey",
                  "[A]\na=1\n",
                  {{EraseStep::Write, "A", "b", "2"}, {EraseStep::DeleteKey, "A", "b"}},
                  "[A]\na=1\n"},
        EraseCase{"KeyWrittenAgain",
                  "[A]\na=1\nb=2\n",
                  {{EraseStep::DeleteKey, "A", "a"}, {EraseStep::Write, "A", "a", "3"}},
                  "[A]\nb=2\na=3\n"},
        EraseCase{"LastKeyThenNewKey",
                  "[A]\na=1\nb=2\n[B]\n",
                  {{EraseStep::DeleteKey, "A", "b"}, {EraseStep::Write, "A", "c", "3"}},
                  "[A]\na=1\nc=3\n[B]\n"},
        EraseCase{"LastLineWithoutBreak", "[A]\na=1\nb=2", {{EraseStep::DeleteKey, "A", "b"}}, "[A]\na=1\n"},
        EraseCase{"MissingKeyOrSection",
                  "[A]\na=1\n",
                  {{EraseStep::DeleteKey, "A", "x", "", false},
                   {EraseStep::DeleteKey, "B", "a", "", false},
                   {EraseStep::EraseSection, "B", "", "", false}},
                  "[A]\na=1\n"},
        EraseCase{"Section",
                  "; head\n[A]\na=1\n; about A\n\n[B]\nb=1\n",
                  {{EraseStep::EraseSection, "a"}},
                  "; head\n[B]\nb=1\n"},
        EraseCase{"SectionWithLaterDuplicates",
                  "[A]\na=1\n[B]\nb=1\n[ a ]\nx=2\n[C]\n",
                  {{EraseStep::EraseSection, "A"}},
                  "[B]\nb=1\n[C]\n"},
        EraseCase{"LastSectionWithoutBreak", "[A]\na=1\n[B]\nb=1", {{EraseStep::EraseSection, "B"}}, "[A]\na=1\n"},
        EraseCase{"SectionWithItsNewAndChangedKeys",
                  "[A]\na=1\n[B]\n",
                  {{EraseStep::Write, "A", "a", "7"},
                   {EraseStep::Write, "A", "c", "3"},
                   {EraseStep::Write, "B", "x", "1"},
                   {EraseStep::EraseSection, "A"}},
                  "[B]\nx=1\n"},
        EraseCase{"SectionWrittenAgainGoesToTheEnd",
                  "[A]\na=1\n[B]\nb=1\n",
                  {{EraseStep::EraseSection, "A"}, {EraseStep::Write, "A", "z", "1"}},
                  "[B]\nb=1\n[A]\nz=1\n"},
        EraseCase{
            "AddedSection", "[A]\n", {{EraseStep::Write, "N", "k", "1"}, {EraseStep::EraseSection, "N"}}, "[A]\n"},
        EraseCase{"KeyOfAnErasedSectionIsGone",
                  "[A]\na=1\n",
                  {{EraseStep::EraseSection, "A"}, {EraseStep::DeleteKey, "A", "a", "", false}},
                  ""},
        EraseCase{"OldMacFile",
                  "[A]\ra=1\rb=2\r[B]\rc=3\r",
                  {{EraseStep::DeleteKey, "A", "a"}, {EraseStep::EraseSection, "B"}},
                  "[A]\rb=2\r"},
        EraseCase{"CrLfFile",
                  "[A]\r\na=1\r\n[B]\r\nb=2\r\n",
                  {{EraseStep::DeleteKey, "B", "b"}, {EraseStep::Write, "B", "c", "3"}},
                  "[A]\r\na=1\r\n[B]\r\nc=3\r\n"}),
    [](const testing::TestParamInfo<EraseCase> &info) { return std::string(info.param.name); });

// Lone CRs after a first line that ends in LF: more names than the first
// guess of the tables made room for, every one found.
TEST(IniFile, ManyLoneCrLinesAfterAnLfLineAllRead)
{
    // The text contains a single LF, at the end of its first line; the thousands of line ends
    // behind it are lone CRs. A count of LFs would therefore say almost nothing about how many
    // names follow.
    QString text = QStringLiteral("[A]\n");
    for (int n = 0; n < 500; ++n)
        text += QStringLiteral("k%1=%1\r").arg(n);
    // One arg call replaces both places of %1, so section S7 holds v=7 and each value can be
    // checked against its name.
    for (int n = 0; n < 500; ++n)
        text += QStringLiteral("[S%1]\rv=%1\r").arg(n);
    const TIniFile ini = TIniFile::FromText(text);
    // Section A and the 500 numbered ones. The checks in the loop are ASSERT so that a failure
    // stops at the first wrong name and does not report hundreds.
    ASSERT_EQ(ini.ReadSections().size(), 501);
    for (int n = 0; n < 500; ++n) {
        ASSERT_EQ(ini.ReadInteger("A", QStringLiteral("k%1").arg(n), -1), n);
        ASSERT_EQ(ini.ReadInteger(QStringLiteral("S%1").arg(n), "v", -1), n);
    }
}

// Bytes that were Latin-1 only because of what was removed must not be read
// as UTF-8 afterwards.
TEST(IniFile, RemovingTheOnlyNonUtf8ByteKeepsWhatReads)
{
    // C3 A9 taken alone is the UTF-8 form of é, but FF occurs in no UTF-8 text. The whole input is
    // therefore read as Latin-1, and x has two characters.
    TIniFile ini = TIniFile::FromBytes(QByteArray("[A]\nx=\xC3\xA9\ny=\xFF\n"));
    ASSERT_EQ(ini.ReadString("A", "x", {}), QString::fromLatin1("\xC3\xA9"));
    ASSERT_TRUE(ini.DeleteKey("A", "y"));
    // With y gone, the remaining old bytes would be valid UTF-8 and x would shrink to one
    // character. The bytes written must still decode to two.
    const TIniFile reread = TIniFile::FromBytes(ini.ToBytes());
    EXPECT_EQ(reread.ReadString("A", "x", {}), QString::fromLatin1("\xC3\xA9"));
    EXPECT_FALSE(reread.ValueExists("A", "y"));
}

// WriteString returns false for names and values that would not come back as written, and leaves
// the object as it was.
TEST(IniFile, RefusesWhatCannotStandOnOneLine)
{
    const QString before = QStringLiteral("[A]\nk=1\n");
    // Each row would parse as something else: a=b splits at its first equals sign, ;k is a
    // comment, [k looks like a header, and a line break starts another line. Section and key names
    // that are empty after trimming are refused as well.
    const std::vector<Write> refused = {
        {"", "k", "v"},     {"  ", "k", "v"},          {"A\nB", "k", "v"}, {"A", "", "v"},
        {"A", " ", "v"},    {"A", "a=b", "v"},         {"A", ";k", "v"},   {"A", "[k", "v"},
        {"A", "k\rx", "v"}, {"A", "k", "line\nbreak"}, {"A", "k", "cr\r"}, {"New", "k", "a\nb"},
    };
    for (const Write &w : refused) {
        SCOPED_TRACE(std::string(w.section) + "/" + w.key + "/" + w.value);
        TIniFile ini = TIniFile::FromText(before);
        EXPECT_FALSE(
            ini.WriteString(QString::fromUtf8(w.section), QString::fromUtf8(w.key), QString::fromUtf8(w.value)));
        EXPECT_EQ(ini.ToText(), before);
        // Matters for the last row, where the section name is fine and the value is not: the
        // section must not be created before the value has been checked.
        EXPECT_EQ(ini.ReadSections(), QStringList{"A"});
    }
}

// ---------------------------------------------------------------- bytes and files

TEST(IniFile, ByteOrderMarkReadAndKept)
{
    // The three bytes in front are the UTF-8 byte order mark. They must not become part of the
    // first line, or [Room] would not be recognised as a header.
    const QByteArray withBom("\xEF\xBB\xBF[Room]\r\nChannels=8\r\n");
    TIniFile ini = TIniFile::FromBytes(withBom);
    EXPECT_TRUE(ini.HasByteOrderMark());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Room"), QStringLiteral("Channels"), 0), 8);
    EXPECT_EQ(ini.ReadSections(), QStringList{"Room"});
    ASSERT_TRUE(ini.WriteInteger(QStringLiteral("Room"), QStringLiteral("Channels"), 9));
    EXPECT_EQ(ini.ToBytes(), QByteArray("\xEF\xBB\xBF[Room]\r\nChannels=9\r\n"));

    // A second mark is content, written back as it was.
    const QByteArray twoMarks("\xEF\xBB\xBF\xEF\xBB\xBF;x\n");
    EXPECT_EQ(TIniFile::FromBytes(twoMarks).ToBytes(), twoMarks);

    const QByteArray withoutBom("[Room]\nChannels=8\n");
    EXPECT_FALSE(TIniFile::FromBytes(withoutBom).HasByteOrderMark());
    EXPECT_EQ(TIniFile::FromBytes(withoutBom).ToBytes(), withoutBom);

    // Text that was decoded elsewhere may still begin with the mark as a character; it is taken as
    // the mark here too, and section A is found.
    TIniFile fromText = TIniFile::FromText(QString(QChar(0xFEFF)) + QStringLiteral("[A]\nk=1\n"));
    EXPECT_TRUE(fromText.HasByteOrderMark());
    EXPECT_EQ(fromText.ReadString(QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("1"));
}

TEST(IniFile, BytesSurviveAnUpdateUnchanged)
{
    // Not UTF-8 (a Latin-1 comment from an 8-bit code page): kept byte for byte.
    const QByteArray latin1("; Gr\xF6\xDF"
                            "e\r\n[Room]\r\nName=K\xFC"
                            "che\r\n");
    // F6, DF and FC are single Latin-1 letters and do not form valid UTF-8, so the text is read as
    // Latin-1 and FC comes out as ü.
    TIniFile ini = TIniFile::FromBytes(latin1);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Room"), QStringLiteral("Name"), QString()), QStringLiteral("Küche"));
    // The added line is plain ASCII and fits the encoding in use, so the old bytes can stay
    // exactly as they are.
    ASSERT_TRUE(ini.WriteInteger(QStringLiteral("Room"), QStringLiteral("Channels"), 4));
    EXPECT_EQ(ini.ToBytes(), QByteArray("; Gr\xF6\xDF"
                                        "e\r\n[Room]\r\nName=K\xFC"
                                        "che\r\nChannels=4\r\n"));

    // A sequence cut off at the end of the file is no UTF-8 either.
    for (const QByteArray &cut : {QByteArray("[A]\nk=1\xD0"), QByteArray("[A]\nk=\xE2\x82"), QByteArray("\xEF\xBB")}) {
        // The inputs end in D0 without its second byte, in two of three bytes of a character, and
        // in two of three bytes of the mark. Decoding them as UTF-8 with replacement characters
        // would lose the bytes.
        SCOPED_TRACE(cut.toHex().toStdString());
        EXPECT_EQ(TIniFile::FromBytes(cut).ToBytes(), cut);
    }

    const QByteArray utf8("[Raum]\nName=Küche\n");
    TIniFile u = TIniFile::FromBytes(utf8);
    EXPECT_EQ(u.ReadString(QStringLiteral("raum"), QStringLiteral("name"), QString()), QStringLiteral("Küche"));
    // A file that was valid UTF-8 stays UTF-8, so the ß in the new value takes two bytes.
    ASSERT_TRUE(u.WriteString(QStringLiteral("Raum"), QStringLiteral("Ort"), QStringLiteral("Straße")));
    EXPECT_EQ(u.ToBytes(), QByteArray("[Raum]\nName=Küche\nOrt=Straße\n"));
}

TEST(IniFile, CallerCodecDecodesAndEncodes)
{
    // A stand-in code page that swaps the case of ASCII letters shows that both hooks are used.
    const auto swap = [](QString s) {
        // Swapping twice gives the original back for ASCII letters, so the same function serves
        // for decoding and encoding.
        for (QChar &c : s)
            c = c.isUpper() ? c.toLower() : c.toUpper();
        return s;
    };
    TIniFile::Codec codec{[&](const QByteArray &b) { return swap(QString::fromLatin1(b)); },
                          [&](const QString &s) { return swap(s).toLatin1(); }};
    TIniFile ini = TIniFile::FromBytes(QByteArray("[cOMMON]\nkEY=vALUE\n"), codec);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Common"), QStringLiteral("Key"), QString()), QStringLiteral("Value"));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Common"), QStringLiteral("Key"), QStringLiteral("New")));
    // The new value was given as New and is stored as nEW, which shows that encoding covers added
    // text as well; the untouched names return to their old bytes.
    EXPECT_EQ(ini.ToBytes(), QByteArray("[cOMMON]\nkEY=nEW\n"));
}

TEST(IniFile, FileRoundTripAndMissingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Config.ini"));

    TIniFile missing(path);
    // A missing file is no failure: lookups give their defaults, and UpdateFile creates the file.
    EXPECT_EQ(missing.Status(), TIniFile::LoadStatus::Missing);
    EXPECT_EQ(missing.ReadString(QStringLiteral("General Option"), QStringLiteral("Language"), QStringLiteral("x")),
              QStringLiteral("x"));
    // Writing an empty value still makes a line, so the file shows the key for someone to fill in.
    ASSERT_TRUE(missing.WriteString(QStringLiteral("General Option"), QStringLiteral("Language"), QString()));
    QString error;
    ASSERT_TRUE(missing.UpdateFile(&error)) << error.toStdString();
    EXPECT_EQ(ReadBytes(path), QByteArray("[General Option]\nLanguage=\n"));

    // Puts a file with CRLF breaks, a comment and an unrelated section in place of the one just
    // saved, so that the next object has something to preserve.
    ASSERT_TRUE(WriteBytes(path, QByteArray("; mine\r\n[General Option]\r\nLanguage=\r\n[Other]\r\nx=1\r\n")));
    TIniFile existing(path);
    EXPECT_EQ(existing.Status(), TIniFile::LoadStatus::Loaded);
    EXPECT_EQ(existing.LineEnd(), QStringLiteral("\r\n"));
    // The names are given in lower case; the saved file must keep the spelling it had.
    ASSERT_TRUE(
        existing.WriteString(QStringLiteral("general option"), QStringLiteral("language"), QStringLiteral("Deutsch")));
    ASSERT_TRUE(existing.UpdateFile(&error)) << error.toStdString();
    EXPECT_EQ(ReadBytes(path), QByteArray("; mine\r\n[General Option]\r\nLanguage=Deutsch\r\n[Other]\r\nx=1\r\n"));
}

TEST(IniFile, FailedWriteReportsReasonAndKeepsOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    TIniFile noFolder(dir.filePath(QStringLiteral("no/such/folder/x.ini")));
    // A write changes memory alone and succeeds whatever the path is like; the missing folder
    // comes up in UpdateFile.
    ASSERT_TRUE(noFolder.WriteInteger(QStringLiteral("A"), QStringLiteral("k"), 1));
    QString error;
    EXPECT_FALSE(noFolder.UpdateFile(&error));
    EXPECT_FALSE(error.isEmpty());

    // A folder in place of the file cannot be read, so it is never written over.
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkdir(folder));
    TIniFile unreadable(folder);
    EXPECT_EQ(unreadable.Status(), TIniFile::LoadStatus::Failed);
    EXPECT_FALSE(unreadable.LoadError().isEmpty());
    ASSERT_TRUE(unreadable.WriteInteger(QStringLiteral("A"), QStringLiteral("k"), 1));
    // Emptied so that the check after the call proves that this call gave a reason, not the one
    // before.
    error.clear();
    EXPECT_FALSE(unreadable.UpdateFile(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // An object made from text has no path, so there is nowhere to save it.
    EXPECT_FALSE(TIniFile::FromText(QStringLiteral("[A]\n")).UpdateFile(&error));
}

struct Utf16Case {
    const char *name;
    QStringConverter::Encoding encoding;
    // The two bytes that open the file and tell the byte order.
    QByteArray mark;
};

class IniUtf16 : public testing::TestWithParam<Utf16Case>
{
};

TEST_P(IniUtf16, ReadAndUpdatedInItsOwnEncoding)
{
    const Utf16Case &c = GetParam();
    // Builds both the input and the expected file. The mark is put in front by hand, because
    // QStringEncoder writes none by default.
    const auto encode = [&](const QString &text) {
        QStringEncoder encoder(c.encoding);
        return c.mark + QByteArray(encoder.encode(text));
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("room.ini"));
    ASSERT_TRUE(
        WriteBytes(path, encode(QStringLiteral("; Küche\r\n[Room]\r\nRoomLength=40,5\r\nName=\"Saal 1\"\r\n"))));

    TIniFile ini(path);
    ASSERT_EQ(ini.Status(), TIniFile::LoadStatus::Loaded);
    EXPECT_TRUE(ini.HasByteOrderMark());
    EXPECT_EQ(ini.ReadString(QStringLiteral("room"), QStringLiteral("RoomLength"), QString()), QStringLiteral("40,5"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Room"), QStringLiteral("Name"), QString()), QStringLiteral("Saal 1"));

    ASSERT_TRUE(ini.WriteString(QStringLiteral("Room"), QStringLiteral("RoomLength"), QStringLiteral("12")));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("Radiators"), QStringLiteral("RType1"), QStringLiteral("2")));
    QString error;
    ASSERT_TRUE(ini.UpdateFile(&error)) << error.toStdString();
    // Apart from the new number and the new section, everything has to be the same: mark, byte
    // order, CRLF breaks, the comment and the quotes around the name that was only read.
    EXPECT_EQ(
        ReadBytes(path),
        encode(QStringLiteral("; Küche\r\n[Room]\r\nRoomLength=12\r\nName=\"Saal 1\"\r\n[Radiators]\r\nRType1=2\r\n")));

    // A new object reads from disk, so this value went through the encoded file and not just
    // through memory.
    EXPECT_EQ(TIniFile(path).ReadInteger(QStringLiteral("Radiators"), QStringLiteral("RType1"), 0), 2);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, IniUtf16,
                         testing::Values(Utf16Case{"LittleEndian", QStringConverter::Utf16LE, "\xFF\xFE"},
                                         Utf16Case{"BigEndian", QStringConverter::Utf16BE, "\xFE\xFF"}),
                         [](const testing::TestParamInfo<Utf16Case> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- 8-bit text that a write makes look otherwise

struct RereadCase {
    const char *name;
    QByteArray bytes;
    std::vector<Write> writes;
    // False where the new text forces another encoding or where a write replaces one of the old
    // bytes.
    bool keepsBytes; // the written bytes begin with the old ones
};

void PrintTo(const RereadCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniReread : public testing::TestWithParam<RereadCase>
{
};

// The macro must expand to a string literal, as the compiler joins it to the slash. The file is
// read when the table of cases is set up, before the test bodies run.
QByteArray FuzzSeed(const char *name)
{
    return ReadBytes(QStringLiteral(SUITE_FUZZ_SEEDS "/") + QString::fromLatin1(name));
}

TEST_P(IniReread, WrittenTextReadsBackAsItWasRead)
{
    // Bytes that are neither UTF-8 nor UTF-16 read as 8-bit text. A write may
    // make them valid UTF-16 (an even length after a byte-order mark) or
    // valid UTF-8; rereading must still give the text that was read.
    const RereadCase &c = GetParam();
    ASSERT_FALSE(c.bytes.isEmpty());
    TIniFile ini = TIniFile::FromBytes(c.bytes);
    // Before any write the object must give back its input unchanged, even if the input is half a
    // character short.
    EXPECT_EQ(ini.ToBytes(), c.bytes);
    // Remembers which keys were readable before the writes. They are checked again at the end,
    // since a change of encoding could alter values that no write touched.
    std::vector<std::pair<QString, QString>> before;
    for (const QString &section : ini.ReadSections()) {
        for (const QString &key : ini.ReadSection(section))
            before.emplace_back(section, key);
    }
    for (const Write &w : c.writes)
        ASSERT_TRUE(
            ini.WriteString(QString::fromUtf8(w.section), QString::fromUtf8(w.key), QString::fromUtf8(w.value)));

    const QByteArray written = ini.ToBytes();
    EXPECT_EQ(written.startsWith(c.bytes), c.keepsBytes) << written.toHex().toStdString();
    const TIniFile reread = TIniFile::FromBytes(written);
    EXPECT_EQ(reread.ToText(), ini.ToText());
    EXPECT_EQ(reread.ReadSections(), ini.ReadSections());
    // Different defaults on the two sides make a key that vanished fail and not pass as equal.
    for (const auto &[section, key] : before)
        EXPECT_EQ(reread.ReadString(section, key, QStringLiteral("<missing>")),
                  ini.ReadString(section, key, QString()));
    for (const Write &w : c.writes)
        EXPECT_EQ(reread.ReadString(QString::fromUtf8(w.section), QString::fromUtf8(w.key), QString()),
                  QString::fromUtf8(w.value));
}

// The first input has 9 bytes, an odd number, so it cannot be UTF-16 despite its mark. Adding [B]
// and k=1 with their line breaks takes 8 bytes: 17 is still odd, and the old bytes may stay. With
// k=12 it takes 9, and 18 bytes after that mark could be read as UTF-16, so the file must be
// written differently. The euro sign does not exist in Latin-1 and also forces another encoding
// for the old é.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReread,
    testing::Values(
        RereadCase{"OddUtf16StaysOdd", QByteArray("\xFF\xFE[\0A\0]\0\n", 9), {{"B", "k", "1"}}, true},
        RereadCase{"OddUtf16BecomesEven", QByteArray("\xFF\xFE[\0A\0]\0\n", 9), {{"B", "k", "12"}}, false},
        RereadCase{"LoneSurrogateBecomesEven", QByteArray("\xFF\xFE[\0\x00\xD8]\0", 7), {{"B", "k", "1"}}, false},
        RereadCase{"BigEndianMarkBecomesEven", QByteArray("\xFE\xFF\n[A]\nk=\xE9\n"), {{"A", "k", "xy"}}, false},
        // The only byte that was no UTF-8 is replaced: what stays must not turn into other letters.
        RereadCase{"Latin1BecomesUtf8", QByteArray("[A]\nx=\xC3\xA9\nk=\xFF\n"), {{"A", "k", "1"}}, false},
        RereadCase{"Latin1StaysLatin1", QByteArray("[A]\nx=\xE9\nk=\xFF\n"), {{"A", "n", "1"}}, true},
        RereadCase{"Latin1BecomesAscii", QByteArray("[A]\nx=1\nk=\xFF\n"), {{"A", "k", "1"}}, false},
        RereadCase{"NotInLatin1", QByteArray("[A]\nx=\xE9\n"), {{"A", "k", "\xE2\x82\xAC"}}, false},
        RereadCase{"FuzzFinding",
                   FuzzSeed("project/save-reread-differs.bin"),
                   {{"Room", "RoomLength", "40.5"}, {"Room", "RadiatorCnt", "2"}, {"Radiators", "PosX2", "1"}},
                   false}),
    [](const testing::TestParamInfo<RereadCase> &info) { return std::string(info.param.name); });

// The parameter is the step of saving that fails, so that each one is tried on its own.
class IniFailedUpdate : public testing::TestWithParam<FailingDisk::Step>
{
};

TEST_P(IniFailedUpdate, KeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    const QByteArray old("[General Option]\r\nLanguage=English\r\n");
    ASSERT_TRUE(WriteBytes(path, old));

    TIniFile ini(path);
    ASSERT_TRUE(
        ini.WriteString(QStringLiteral("General Option"), QStringLiteral("Language"), QStringLiteral("Deutsch")));
    // Created after the old file is written and loaded, so that the failure meets UpdateFile and
    // not the preparation.
    FailingDisk disk(GetParam());
    QString error;
    EXPECT_FALSE(ini.UpdateFile(&error));
    // The system's own wording for a full disk must reach the caller, whichever step failed.
    EXPECT_EQ(error, QStringLiteral("No space left on device"));
    EXPECT_EQ(ReadBytes(path), old);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, IniFailedUpdate, testing::ValuesIn(AllFailingSteps),
                         [](const testing::TestParamInfo<FailingDisk::Step> &info) {
                             return std::string(FailingDisk::Name(info.param));
                         });

// Three paths that must be refused at loading: a pipe, where opening for reading would wait for a
// writer; a link to a device that delivers bytes without end; and a regular file one byte over the
// limit.
TEST(IniFile, OnlyRegularFilesWithinTheLimitAreRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("x.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.ini"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString large = dir.filePath(QStringLiteral("large.ini"));
    {
        // The inner block closes the file before the loop below opens it.
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(TIniFile::MaxFileBytes + 1)); // sparse: no disk space taken
    }
    for (const QString &path : {fifo, zero, large}) {
        SCOPED_TRACE(path.toStdString());
        TIniFile ini(path);
        EXPECT_EQ(ini.Status(), TIniFile::LoadStatus::Failed);
        EXPECT_FALSE(ini.LoadError().isEmpty());
        // What could not be read is never written over.
        ASSERT_TRUE(ini.WriteInteger(QStringLiteral("A"), QStringLiteral("k"), 1));
        // The error argument may be left out.
        EXPECT_FALSE(ini.UpdateFile());
    }
    EXPECT_EQ(QFileInfo(large).size(), TIniFile::MaxFileBytes + 1);
    // Saving by renaming a new file over the path would have turned the pipe into a regular file.
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

// A save never makes a file that this class would refuse to open.
TEST(IniFile, NothingIsWrittenThatWouldNotOpenAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qsizetype limit = TIniFile::MaxFileBytes;
    // Returns exactly size bytes of valid ini text: 6 for the header line and "k=", size - 7 of
    // the filler, and 1 for the line break.
    const auto filled = [](qsizetype size, char fill) {
        QByteArray bytes("[A]\nk=");
        bytes += QByteArray(size - bytes.size() - 1, fill);
        bytes += '\n';
        return bytes;
    };
    struct Case {
        const char *name;
        QByteArray before;
        const char *value; // written to A/t
        bool written;
    };
    // The first and last rows have 20 bytes to spare. The line t= with 30 characters and its break
    // takes 33 and is too long; with 9 characters it takes 12 and fits. In the middle row the euro
    // sign rules out Latin-1, and in UTF-8 each of the roughly 40 million é takes two bytes
    // instead of one, which goes past the limit although the new line is tiny.
    const Case cases[] = {
        {"GrownPastTheLimit", filled(limit - 20, 'x'), "a title of thirty characters..", false},
        {"Latin1GrownPastTheLimitAsUtf8", filled(40 << 20, '\xE9'), "\xE2\x82\xAC", false},
        {"JustWithinTheLimit", filled(limit - 20, 'x'), "ten chars", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".ini");
        ASSERT_TRUE(WriteBytes(path, c.before));
        TIniFile ini(path);
        ASSERT_EQ(ini.Status(), TIniFile::LoadStatus::Loaded);
        // The write itself passes in all three rows; the size is judged when the file is saved,
        // where the final encoding is known.
        ASSERT_TRUE(ini.WriteString("A", "t", QString::fromUtf8(c.value)));
        QString error;
        EXPECT_EQ(ini.UpdateFile(&error), c.written) << error.toStdString();
        if (c.written) {
            const TIniFile reopened(path);
            EXPECT_EQ(reopened.Status(), TIniFile::LoadStatus::Loaded) << reopened.LoadError().toStdString();
            EXPECT_EQ(reopened.ReadString("A", "t", {}), QString::fromUtf8(c.value));
        } else {
            EXPECT_TRUE(error.contains(QStringLiteral("64 MB"))) << error.toStdString();
            EXPECT_EQ(error.count(u'.'), 1) << "one sentence";
            // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both arrays, tens of
            // megabytes, on a failure.
            EXPECT_TRUE(ReadBytes(path) == c.before) << "the old file is kept";
        }
    }
}

// ---------------------------------------------------------------- hostile input

TEST(IniFile, NamesBeyondTheLimitAreRefusedWhole)
{
    // One section and keys up to the limit open; one key more and the file is
    // refused, so nothing is read from it and it is never written over.
    QByteArray bytes("[S]\n");
    // The longest line, k1048575= with its break, has 10 bytes, so 12 per name leaves enough room
    // for the lines added later.
    bytes.reserve(qsizetype(TIniFile::MaxNames) * 12);
    // Stops one short of MaxNames because section S counts as a name too; together they reach the
    // limit exactly.
    for (std::int32_t n = 1; n < TIniFile::MaxNames; ++n)
        bytes += "k" + QByteArray::number(n) + "=\n";
    // Repeated names count once.
    bytes += "K1=again\n[s]\nk2=again\n";

    TIniFile full = TIniFile::FromBytes(bytes);
    ASSERT_EQ(full.Status(), TIniFile::LoadStatus::Loaded) << full.LoadError().toStdString();
    EXPECT_TRUE(full.ValueExists(QStringLiteral("S"), QStringLiteral("k%1").arg(TIniFile::MaxNames - 1)));
    // The first k1 is empty and wins over the later K1=again, so the result is the empty value and
    // not the default x.
    EXPECT_EQ(full.ReadString(QStringLiteral("S"), QStringLiteral("k1"), QStringLiteral("x")), QString());
    // At the limit an existing key can still be changed, while a new key or a new section is
    // refused.
    EXPECT_TRUE(full.WriteString(QStringLiteral("S"), QStringLiteral("k1"), QStringLiteral("1")));
    EXPECT_FALSE(full.WriteString(QStringLiteral("S"), QStringLiteral("new"), QStringLiteral("1")));
    EXPECT_FALSE(full.WriteString(QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("1")));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("many.ini"));
    // One more section name takes the count over the limit.
    bytes += "[T]\n";
    ASSERT_TRUE(WriteBytes(path, bytes));
    TIniFile refused(path);
    EXPECT_EQ(refused.Status(), TIniFile::LoadStatus::Failed);
    EXPECT_EQ(refused.LoadError(), QStringLiteral("The file holds more than 1048576 sections and keys"));
    // A refused file is not half read: even the section at its very beginning is absent.
    EXPECT_FALSE(refused.SectionExists(QStringLiteral("S")));
    ASSERT_TRUE(refused.WriteInteger(QStringLiteral("A"), QStringLiteral("k"), 1));
    EXPECT_FALSE(refused.UpdateFile());
    EXPECT_EQ(ReadBytes(path), bytes);
}

// The shapes are large numbers of keys, sections and repetitions, and very long runs of a single
// character. Each is parsed, changed and checked for its result; the test measures no time, but
// work growing with the square of the size would keep it from ending.
TEST(IniFile, HostileShapesStayLinear)
{
    // Each shape is large enough that quadratic work would not finish.
    const int n = 200000;
    QString manyKeys = QStringLiteral("[S]\n");
    QString manySections;
    QString manyDuplicates;
    for (int i = 0; i < n; ++i) {
        manyKeys += QStringLiteral("k%1=%1\n").arg(i);
        manySections += QStringLiteral("[s%1]\n").arg(i);
        manyDuplicates += QStringLiteral("[S]\nk=%1\n").arg(i);
    }
    const QString blankLines(2 * n, u'\n');
    const QString oneLongLine = QString(4 * n, u'x') + QStringLiteral("=") + QString(4 * n, u'y');
    const QString brackets(8 * n, u'[');
    // Each line break is missing here on purpose of shape: below the header stands a single line
    // of equals signs, whose key name is empty, so the section has no key.
    const QString equals = QStringLiteral("[S]\n") + QString(8 * n, u'=');

    TIniFile keys = TIniFile::FromText(manyKeys);
    EXPECT_EQ(keys.ReadInteger(QStringLiteral("s"), QStringLiteral("K199999"), -1), 199999);
    // Adds as many keys as the file already had, one at a time, so a search or a move through all
    // lines per write would show.
    for (int i = 0; i < n; ++i)
        keys.WriteInteger(QStringLiteral("S"), QStringLiteral("new%1").arg(i), i);
    EXPECT_EQ(keys.ReadSection(QStringLiteral("S")).size(), 2 * n);
    EXPECT_EQ(TIniFile::FromText(keys.ToText()).ReadInteger(QStringLiteral("S"), QStringLiteral("new199999"), -1),
              199999);

    TIniFile sections = TIniFile::FromText(manySections);
    EXPECT_TRUE(sections.SectionExists(QStringLiteral("S123456")));
    // Writes into each section in turn, which places new lines throughout the text and not just at
    // its end.
    for (int i = 0; i < n; ++i)
        sections.WriteInteger(QStringLiteral("s%1").arg(i), QStringLiteral("k"), i);
    EXPECT_EQ(sections.ReadInteger(QStringLiteral("s199999"), QStringLiteral("k"), -1), 199999);

    const TIniFile duplicates = TIniFile::FromText(manyDuplicates);
    EXPECT_EQ(duplicates.ReadSections().size(), 1);
    // The section is repeated 200000 times, and the first k, with value 0, is the one that is
    // read.
    EXPECT_EQ(duplicates.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), -1), 0);

    // Pairs of input and expected text after writing S/k. The blank lines already end in a break,
    // so the section follows directly; the long line and the brackets need one first. In the last
    // shape mid(4) drops the header and its break, as the new key belongs between the header and
    // the equals signs.
    const std::vector<std::pair<QString, QString>> shapes = {
        {blankLines, blankLines + QStringLiteral("[S]\nk=1\n")},
        {oneLongLine, oneLongLine + QStringLiteral("\n[S]\nk=1\n")},
        {brackets, brackets + QStringLiteral("\n[S]\nk=1\n")},
        {equals, QStringLiteral("[S]\nk=1\n") + equals.mid(4)},
    };
    for (const auto &[text, expected] : shapes) {
        TIniFile ini = TIniFile::FromText(text);
        ASSERT_TRUE(ini.WriteInteger(QStringLiteral("S"), QStringLiteral("k"), 1));
        // Compared as a truth value, so that a failure does not print texts of a million
        // characters.
        EXPECT_TRUE(ini.ToText() == expected);
        EXPECT_EQ(TIniFile::FromText(ini.ToText()).ReadInteger(QStringLiteral("S"), QStringLiteral("k"), -1), 1);
    }
}

} // namespace
