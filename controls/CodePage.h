#pragma once
// The code page of the library's 8-bit texts (captions, sub-page links, font
// names in records). A record's bytes are kept as read; the code page only
// decides how they are shown and how a text the program sets is stored.

#include <QByteArray>
#include <QString>

enum class TCodePage { Windows1252, GBK };

TCodePage TextCodePage();
void SetTextCodePage(TCodePage codePage);

// Every byte sequence decodes; in Windows-1252 every byte has its own
// character, so decoding and encoding back gives the same bytes.
QString FromCodePage(const QByteArray &bytes);
QString FromCodePage(const QByteArray &bytes, TCodePage codePage);
// A character the code page lacks becomes "?".
QByteArray ToCodePage(const QString &text);
QByteArray ToCodePage(const QString &text, TCodePage codePage);

// The bytes to store for text: the bytes it was read from while it still
// shows as read, so an untouched text goes back byte for byte; otherwise the
// text in the current code page.
QByteArray StoredText(const QString &text, const QByteArray &asRead);

// A text together with the bytes it was read from (null when set by the program).
struct TRecordText {
    QString Text;
    QByteArray AsRead;

    QByteArray Bytes() const { return StoredText(Text, AsRead); }
};
