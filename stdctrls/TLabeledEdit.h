#pragma once
// An edit with its caption label above it, 3 pixels apart; the label sizes
// itself to its text and font and follows the edit when it moves.

#include "stdctrls/TEdit.h"

#include <QLabel>

class TLabeledEdit : public TEdit
{
    Q_OBJECT
public:
    static constexpr int LabelSpacing = 3;

    explicit TLabeledEdit(QWidget *parent);

    QLabel *EditLabel() const { return FEditLabel; }
    void SetCaption(const QString &caption);

protected:
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PlaceLabel();

    QLabel *FEditLabel;
};
