#include "controls/TBitmap.h"

namespace {

int DepthOf(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
        return 8;
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
        return 16;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return 24;
    default:
        return 32;
    }
}

} // namespace

TBitmap::TBitmap(const QImage &image, int bitsPerPixel)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    FBitsPerPixel = bitsPerPixel != 0 ? bitsPerPixel : DepthOf(image);
    switch (FBitsPerPixel) {
    case 1:
    case 4:
    case 8: {
        QImage indexed = image.format() == QImage::Format_Indexed8
                             ? image
                             : image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        QList<QRgb> table = indexed.colorTable();
        if (table.size() > (1 << FBitsPerPixel))
            FBitsPerPixel = 8; // more colours than the asked depth holds
        table.resize(1 << FBitsPerPixel, qRgb(0, 0, 0));
        for (QRgb &c : table)
            c = qRgb(qRed(c), qGreen(c), qBlue(c));
        indexed.setColorTable(table);
        FImage = indexed;
        break;
    }
    case 16:
        FImage = image.convertToFormat(QImage::Format_RGB16);
        break;
    case 24:
        FImage = image.convertToFormat(QImage::Format_RGB888);
        break;
    default:
        FBitsPerPixel = 32;
        FImage = image.convertToFormat(QImage::Format_RGB32);
        break;
    }
}

QImage TBitmap::ToRGB32() const
{
    return Empty() ? QImage() : FImage.convertToFormat(QImage::Format_RGB32);
}
