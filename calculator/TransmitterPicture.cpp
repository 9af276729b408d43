/*
 * Reads the JPEG from the program's resources and decodes it; a resource that cannot be opened
 * yields empty bytes.
 */
#include "calculator/TransmitterPicture.h"

#include "calculator/JpegDecoder.h"

#include <QFile>

QByteArray TransmitterPictureBytes()
{
    QFile file(QStringLiteral(":/calculator/transmitter.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QImage TransmitterPicture()
{
    return DecodeJpeg(TransmitterPictureBytes());
}
