/*
 * Turns file bytes into text and back, with validity as UTF-8 alone choosing the decoder, so plain
 * ASCII and empty input report Utf8.
 */
#include "calculator/TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

} // namespace

bool IsValidUtf8(const QByteArray &bytes)
{
    return bytes.isValidUtf8();
}

DecodedText DecodeText(const QByteArray &bytes)
{
    if (IsValidUtf8(bytes)) {
        // The mark is cut off here and put back by EncodeText, so it never becomes a character
        // before the first key.
        if (bytes.startsWith(Utf8Bom))
            return {QString::fromUtf8(bytes.mid(Utf8Bom.size())), TextEncoding::Utf8WithBom};
        return {QString::fromUtf8(bytes), TextEncoding::Utf8};
    }
    QStringDecoder gbk("GBK", QStringDecoder::Flag::Stateless);
    if (gbk.isValid())
        return {gbk.decode(bytes), TextEncoding::Gbk};
    // Without a GBK codec the ASCII part (keys, English texts) still reads.
    return {QString::fromLatin1(bytes), TextEncoding::Gbk};
}

QByteArray EncodeText(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8WithBom:
        return Utf8Bom + text.toUtf8();
    case TextEncoding::Gbk: {
        QStringEncoder gbk("GBK", QStringEncoder::Flag::Stateless);
        if (gbk.isValid())
            return gbk.encode(text);
        // Mirrors the Latin-1 fallback in DecodeText, so text read that way returns to its
        // original bytes.
        return text.toLatin1();
    }
    }
    return text.toUtf8();
}
