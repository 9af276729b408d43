/*
 * The name dialog gets a callback that grabs the window, so the picture is taken when the file is
 * written, not when saving is requested.
 */
#include "footprint/SaveWindowBitmap.h"

#include <QCoreApplication>
#include <QWidget>

#include "platform/SaveAs.h"
#include "platform/WindowBitmap.h"

bool SaveWindowBitmap(QWidget *window, QWidget *paintBox, Prompts &prompts)
{
    FileDialogOptions options;
    options.filter = WindowBitmapFilter();
    options.defaultSuffix = QStringLiteral("bmp");
    options.confirmOverwrite = true;
    return SaveAsWithDialog(window, prompts, options,
                            [&](const QString &fileName, QString *error) {
                                if (paintBox)
                                    paintBox->repaint();
                                // Repaints of other widgets may still be queued here; handling
                                // them now lets them finish before the grab.
                                QCoreApplication::processEvents();
                                return WriteBmpFile(GrabClientArea(window), fileName, error);
                            })
        .has_value();
}
