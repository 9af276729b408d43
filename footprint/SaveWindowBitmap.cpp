#include "footprint/SaveWindowBitmap.h"

#include <QCoreApplication>
#include <QWidget>

#include "platform/Prompts.h"
#include "platform/WindowBitmap.h"

bool SaveWindowBitmap(QWidget *window, QWidget *paintBox, Prompts &prompts)
{
    FileDialogOptions options;
    options.filter = WindowBitmapFilter();
    options.defaultSuffix = QStringLiteral("bmp");
    options.confirmOverwrite = true;
    const auto chosen = prompts.SaveFileName(window, options);
    if (!chosen || chosen->isEmpty())
        return false;
    const QString fileName = ApplyDefaultSuffix(*chosen, options.defaultSuffix);

    if (paintBox)
        paintBox->repaint();
    QCoreApplication::processEvents();
    return SaveClientAreaAsBmp(window, fileName, prompts);
}
