#pragma once
// The small dialog in which the planner sets the plan report's title-block
// fields of a project: project, site, planner and revision. It edits a copy;
// the caller takes Fields() when the dialog was accepted and stores them.

#include <QDialog>

#include "room/ReportFields.h"

class QDialogButtonBox;
class QLineEdit;

class ReportFieldsDialog : public QDialog
{
    Q_OBJECT
public:
    ReportFieldsDialog(const ReportFields &fields, QWidget *parent = nullptr);

    // The fields as typed, blanks around each value dropped; a field not
    // edited as it was given.
    ReportFields Fields() const;

    QLineEdit *Edit_Project, *Edit_Site, *Edit_Planner, *Edit_Revision;
    QDialogButtonBox *Buttons;

private:
    ReportFields FInitial;
};
