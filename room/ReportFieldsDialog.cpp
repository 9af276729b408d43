#include "room/ReportFieldsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit *MakeEdit(const QString &text, const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setPlaceholderText(placeholder);
    // More than a title block line shows; longer text would only be cut there.
    edit->setMaxLength(200);
    edit->setMinimumWidth(280);
    return edit;
}

} // namespace

ReportFieldsDialog::ReportFieldsDialog(const ReportFields &fields, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Report fields"));

    Edit_Project = MakeEdit(fields.Project, QStringLiteral("Conference hall refit"), this);
    Edit_Site = MakeEdit(fields.Site, QStringLiteral("Building, town"), this);
    Edit_Planner = MakeEdit(fields.Planner, QStringLiteral("Name, company"), this);
    Edit_Revision = MakeEdit(fields.Revision, QStringLiteral("A"), this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Project:"), Edit_Project);
    form->addRow(QStringLiteral("&Site:"), Edit_Site);
    form->addRow(QStringLiteral("P&lanner:"), Edit_Planner);
    form->addRow(QStringLiteral("&Revision:"), Edit_Revision);

    auto *note = new QLabel(QStringLiteral("Shown in the title block of every plan report of this project and kept "
                                           "in the project file."),
                            this);
    note->setWordWrap(true);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addWidget(Buttons);
}

ReportFields ReportFieldsDialog::Fields() const
{
    return {Edit_Project->text().trimmed(), Edit_Site->text().trimmed(), Edit_Planner->text().trimmed(),
            Edit_Revision->text().trimmed()};
}
