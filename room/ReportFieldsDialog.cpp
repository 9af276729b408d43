#include "room/ReportFieldsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLineEdit *MakeEdit(const QString &text, const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setPlaceholderText(placeholder);
    // More than a title block line shows; longer text would only be cut there.
    // A longer value from the file shows whole: the limit is for typing.
    edit->setMaxLength(std::max<int>(200, int(std::min<qsizetype>(text.size(), 32767))));
    edit->setMinimumWidth(280);
    return edit;
}

} // namespace

ReportFieldsDialog::ReportFieldsDialog(const ReportFields &fields, QWidget *parent) : QDialog(parent), FInitial(fields)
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
    // A field nobody edited keeps its exact value, however long or odd: a
    // box shows at most 32,767 characters, and typed values lose their blanks.
    auto value = [](const QLineEdit *edit, const QString &initial) {
        const QString shown = initial.left(edit->maxLength());
        return edit->text() == shown ? initial : edit->text().trimmed();
    };
    return {value(Edit_Project, FInitial.Project), value(Edit_Site, FInitial.Site),
            value(Edit_Planner, FInitial.Planner), value(Edit_Revision, FInitial.Revision)};
}
