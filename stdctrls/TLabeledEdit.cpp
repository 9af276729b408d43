/*
 * Keeps a separate label widget placed above the edit, measuring and moving it again whenever
 * caption, label font or edit position changes.
 */
#include "stdctrls/TLabeledEdit.h"

#include <QEvent>

// The label is a child of the edit's parent, not of the edit, so it can lie outside the edit's box
// and shares its coordinates.
TLabeledEdit::TLabeledEdit(QWidget *parent) : TEdit(parent), FEditLabel(new QLabel(parent))
{
    FEditLabel->setBuddy(this);
    FEditLabel->installEventFilter(this);
}

void TLabeledEdit::SetCaption(const QString &caption)
{
    FEditLabel->setText(caption);
    PlaceLabel();
}

void TLabeledEdit::PlaceLabel()
{
    FEditLabel->adjustSize();
    FEditLabel->move(x(), y() - FEditLabel->height() - LabelSpacing);
}

void TLabeledEdit::moveEvent(QMoveEvent *event)
{
    TEdit::moveEvent(event);
    PlaceLabel();
}

bool TLabeledEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FEditLabel && event->type() == QEvent::FontChange)
        PlaceLabel();
    return TEdit::eventFilter(watched, event);
}
