#include "platform/WindowBitmap.h"

#include "platform/FileAccess.h"
#include "platform/Prompts.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPixmap>
#include <QWidget>

#include <cerrno>
#include <cstring>

QImage GrabClientArea(QWidget *window)
{
    if (!window)
        return {};
    QImage image = window->grab().toImage();
    const QSize size = window->size();
    if (image.size() != size && !size.isEmpty())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(1);
    // A window is opaque; without alpha the BMP writer keeps 24 bits per pixel.
    return image.convertToFormat(QImage::Format_RGB32);
}

QString WindowBitmapFilter()
{
    return QStringLiteral("Bitmap|*.bmp|PNG image|*.png");
}

QByteArray ImageFormatFor(const QString &fileName)
{
    return QFileInfo(fileName).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0 ? "png" : "bmp";
}

bool WriteBmpFile(const QImage &image, const QString &fileName, QString *error)
{
    // Refused before the picture is encoded: a FIFO, a device or a read-only file.
    if (!CheckWriteTarget(fileName, error))
        return false;
    // Encoded whole first, so that the file is written in one checked step.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, ImageFormatFor(fileName));
    if (!writer.write(image)) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    return WriteFileAtomically(fileName, buffer.data(), error);
}

bool SaveClientAreaAsBmp(QWidget *window, const QString &fileName, Prompts &prompts)
{
    QString reason;
    if (WriteBmpFile(GrabClientArea(window), fileName, &reason))
        return true;
    prompts.Error(window, ApplicationCaption(),
                  QStringLiteral("Cannot save \"%1\": %2").arg(QDir::toNativeSeparators(fileName), reason));
    return false;
}
