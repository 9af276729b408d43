#pragma once
// File names as the system holds them (bytes) and as the windows show them
// (text), both ways without loss. Names are decoded as UTF-8; a byte that is
// no part of valid UTF-8 (a name written in Latin-1, say) becomes the lone
// surrogate U+DC80 + (byte - 0x80) and turns back into that byte, so such a
// file can still be opened and saved. Qt's own QFile::encodeName/decodeName
// replace those bytes, and the name then points nowhere.

#include <QByteArray>
#include <QString>

QString DecodeFileName(const QByteArray &bytes);
QByteArray EncodeFileName(const QString &name);

// A name as Qt's file dialog hands it back: the dialog lists folders through
// Qt's lossy decoding, so a name with bytes that are no UTF-8 comes back with
// U+FFFD in their place and points nowhere. Each such part of the path is
// matched against the folder's real entries; the one entry that decodes to
// it gives the lossless name. A name that exists, or matches no entry or
// several, is returned unchanged.
QString RecoverFileName(const QString &chosen);
