#pragma once
// Settings and language files come from two worlds: older ones in GBK (the
// code page of simplified-Chinese systems), newer ones in UTF-8. Bytes that
// are valid UTF-8 (with or without a byte-order mark) are UTF-8, all others GBK.

#include <QByteArray>
#include <QString>

enum class TextEncoding { Utf8, Utf8WithBom, Gbk };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

bool IsValidUtf8(const QByteArray &bytes);

DecodedText DecodeText(const QByteArray &bytes);

// Back into the encoding a file was read in, so that a rewrite keeps it.
QByteArray EncodeText(const QString &text, TextEncoding encoding);
