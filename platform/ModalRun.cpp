/*
 * Fits a dialog to the screen before running it.
 */
#include "platform/ModalRun.h"

#include "platform/ScreenPlacement.h"

#include <QDialog>
#include <QPointer>

int RunModal(QDialog &dialog)
{
    // QPointer turns null if the owner is destroyed during exec.
    QPointer<QWidget> owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    FitDialogInsideScreen(dialog);
    const int result = dialog.exec();
    if (owner && owner->isVisible() && !owner->isActiveWindow())
        owner->activateWindow();
    return result;
}
