#include "footprint/SaveWindowBitmap.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

#include "platform/Prompts.h"
#include "platform/WindowBitmap.h"

bool SaveWindowBitmap(QWidget *window, QWidget *paintBox, Prompts &prompts)
{
    FileDialogOptions options;
    options.filter = QStringLiteral("Bitmap|*.bmp");
    options.defaultSuffix = QStringLiteral("bmp");
    options.confirmOverwrite = true;
    const auto chosen = prompts.SaveFileName(window, options);
    if (!chosen || chosen->isEmpty())
        return false;
    QString fileName = *chosen;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".bmp");

    if (paintBox)
        paintBox->repaint();
    QCoreApplication::processEvents();
    return SaveClientAreaAsBmp(window, fileName, prompts);
}
