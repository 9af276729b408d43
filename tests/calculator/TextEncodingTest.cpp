/*
 * Checks DecodeText, IsValidUtf8 and EncodeText against fixed byte strings. Decoding chooses the
 * encoding from the bytes alone, and the encoding it reports is what EncodeText takes to write the
 * text back in the same form.
 */
#include "calculator/TextEncoding.h"

#include <gtest/gtest.h>

namespace {

const QString Chinese = QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"); // 中文

TEST(TextEncoding, DecodesByTheBytes)
{
    const struct {
        QByteArray bytes;
        QString text;
        TextEncoding encoding;
    } cases[] = {
        {QByteArray("Language=Deutsch"), QStringLiteral("Language=Deutsch"), TextEncoding::Utf8},
        {QByteArray("\xE4\xB8\xAD\xE6\x96\x87"), Chinese, TextEncoding::Utf8},
        {QByteArray("\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87"), Chinese, TextEncoding::Utf8WithBom},
        {QByteArray("\xD6\xD0\xCE\xC4"), Chinese, TextEncoding::Gbk},
        {QByteArray("Language=\xD6\xD0\xCE\xC4\r\n"), QStringLiteral("Language=") + Chinese + QStringLiteral("\r\n"),
         TextEncoding::Gbk},
        {QByteArray(), QString(), TextEncoding::Utf8},
    };
    // Pure ASCII and empty input read the same in either encoding and report Utf8. A byte order
    // mark is dropped from the text and shows only in the reported encoding.
    for (const auto &c : cases) {
        const DecodedText decoded = DecodeText(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(decoded.encoding, c.encoding) << c.bytes.toHex().constData();
    }
}

TEST(TextEncoding, InvalidUtf8IsNotUtf8)
{
    EXPECT_TRUE(IsValidUtf8(QByteArray("plain")));
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xC0\xAF")));         // overlong "/"
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xED\xA0\x80")));     // a surrogate
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xE4\xB8")));         // cut short
    EXPECT_FALSE(IsValidUtf8(QByteArray("\xD6\xD0\xCE\xC4"))); // GBK
}

TEST(TextEncoding, EncodesBackAsRead)
{
    // The text must hold the two Chinese characters: pure ASCII gives the same bytes in GBK and
    // UTF-8, so the Gbk round would come back as Utf8.
    for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf8WithBom, TextEncoding::Gbk}) {
        const QString text = QStringLiteral("[General Option]\r\nLanguage=") + Chinese + QStringLiteral("\r\n");
        const QByteArray bytes = EncodeText(text, encoding);
        const DecodedText decoded = DecodeText(bytes);
        EXPECT_EQ(decoded.text, text);
        EXPECT_EQ(decoded.encoding, encoding);
    }
    EXPECT_EQ(EncodeText(Chinese, TextEncoding::Gbk), QByteArray("\xD6\xD0\xCE\xC4"));
}

} // namespace
