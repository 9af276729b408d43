#pragma once
// "Save to bmp": the window's client area as it shows on screen, written as a
// Windows BMP file, or as PNG when the name chosen ends in ".png".

#include <QImage>
#include <QString>

class QWidget;
class Prompts;

// The client area of the window at its size in pixels (device-independent).
QImage GrabClientArea(QWidget *window);

// The dialog filter of "Save to bmp": BMP first, so it stays the default.
QString WindowBitmapFilter();

// The image format a file name asks for: "png" for a .png name (any case),
// "bmp" for every other name.
QByteArray ImageFormatFor(const QString &fileName);

// Writes the image in ImageFormatFor(fileName) through a temporary file, so a failed write never
// replaces an existing file with half of one. On failure *error holds the
// system's reason.
bool WriteBmpFile(const QImage &image, const QString &fileName, QString *error);

// Grabs and writes; a failure shows the error prompt with the file name and reason.
bool SaveClientAreaAsBmp(QWidget *window, const QString &fileName, Prompts &prompts);
