#pragma once
// "Save to bmp": the window's client area as it shows on screen, written as a
// Windows BMP file.

#include <QImage>
#include <QString>

class QWidget;
class Prompts;

// The client area of the window at its size in pixels (device-independent).
QImage GrabClientArea(QWidget *window);

// Writes the image as a BMP through a temporary file, so a failed write never
// replaces an existing file with half of one. On failure *error holds the
// system's reason.
bool WriteBmpFile(const QImage &image, const QString &fileName, QString *error);

// Grabs and writes; a failure shows the error prompt with the file name and reason.
bool SaveClientAreaAsBmp(QWidget *window, const QString &fileName, Prompts &prompts);
