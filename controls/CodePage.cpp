/*
 * Converts the library's 8-bit texts to and from QString, in Windows-1252 through the table below
 * or in GBK through Qt's converters. The forms without a code page argument use one process-wide
 * setting, so changing it affects later conversions but not a QString already decoded. StoredText
 * ties both directions together by decoding the old bytes again to see whether they still stand
 * for the text.
 */
#include "controls/CodePage.h"

#include <cstdint>

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

TCodePage CurrentCodePage = TCodePage::Windows1252;

// 0x80..0x9F of Windows-1252; the five unassigned bytes keep their C1
// control characters, as the platform's own conversion does.
constexpr char16_t High1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString Decode1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = std::uint8_t(bytes[i]);
        // Byte 0x80 takes High1252[0], U+20AC; a byte outside the table, such as 0xE9, is its own
        // code point.
        text[i] = QChar(b >= 0x80 && b < 0xA0 ? High1252[b - 0x80] : char16_t(b));
    }
    return text;
}

QByteArray Encode1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // c still holds the high half, which matches nothing below, so the pair leaves one "?".
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // a character beyond 16 bits is one "?" too
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = char(c);
        } else {
            // The index is the byte's distance from 0x80: U+2122 is found at k = 25 and becomes
            // 0x99.
            for (int k = 0; k < 32; ++k) {
                if (High1252[k] == c) {
                    b = char(0x80 + k);
                    break;
                }
            }
        }
        bytes.append(b);
    }
    return bytes;
}

} // namespace

TCodePage TextCodePage()
{
    return CurrentCodePage;
}

void SetTextCodePage(TCodePage codePage)
{
    CurrentCodePage = codePage;
}

QString FromCodePage(const QByteArray &bytes)
{
    return FromCodePage(bytes, CurrentCodePage);
}

QString FromCodePage(const QByteArray &bytes, TCodePage codePage)
{
    if (codePage == TCodePage::Windows1252)
        return Decode1252(bytes);
    QStringDecoder decoder("GBK");
    // Without a GBK converter in Qt, both directions fall back to Windows-1252, so they still
    // agree.
    if (!decoder.isValid())
        return Decode1252(bytes);
    return decoder.decode(bytes);
}

QByteArray ToCodePage(const QString &text)
{
    return ToCodePage(text, CurrentCodePage);
}

QByteArray ToCodePage(const QString &text, TCodePage codePage)
{
    if (codePage == TCodePage::Windows1252)
        return Encode1252(text);
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return Encode1252(text);
    return encoder.encode(text);
}

QByteArray StoredText(const QString &text, const QByteArray &asRead)
{
    // Null means there are no source bytes; an empty array that is not null still counts as read.
    if (!asRead.isNull() && FromCodePage(asRead) == text)
        return asRead;
    return ToCodePage(text);
}
