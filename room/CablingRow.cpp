/*
 * Carries values between a plan entry and the two text boxes of a row. Bind fills the row from the
 * entry and the computed length and setting. Typing goes the other way: the raw text leaves in a
 * signal with the bound index, and the parse functions turn such text into an optional value.
 * Nothing here writes to the plan. A box without a value of its own shows the computed one as its
 * placeholder.
 */
#include "room/CablingRow.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <cmath>
#include <limits>

#include "cabling/BestSettings.h"
#include "footprint/RadiatorColors.h"

// A comma counts as the point, so "12,5" gives 12.5, but "1,234.5" becomes "1.234.5" and gives
// none.
std::optional<double> ParseCableText(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok); // '.' whatever the locale
    if (!ok || !std::isfinite(v) || !(v > 0))
        return std::nullopt;
    return v;
}

std::optional<std::int32_t> ParseSwitchText(const QString &text)
{
    bool ok = false;
    // Read in 64 bits so that 2147483648 is seen as too large instead of wrapping to a negative
    // setting.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0 || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(v);
}

QString CableText(const CableLength &cable)
{
    if (!std::isfinite(cable.Metres))
        return QStringLiteral("unknown");
    return QString::number(cable.Metres, 'f', 2) + (cable.Estimated ? QStringLiteral(" (estimated)") : QString());
}

CablingRow::CablingRow(QWidget *parent) : QWidget(parent)
{
    resize(340, Height);
    Label_Number = new QLabel(this);
    Label_Number->setGeometry(0, 0, 48, Height);
    Label_Number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Edit_Cable = new QLineEdit(this);
    Edit_Cable->setGeometry(56, 1, 140, Height - 2);
    // The pattern still admits "0" and a lone ",", which ParseCableText turns into none.
    Edit_Cable->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}([.,]\\d{0,3})?")), Edit_Cable));
    Edit_Cable->setToolTip(QStringLiteral("Cable length in metres; empty: estimated from the plan"));

    Edit_Switch = new QLineEdit(this);
    Edit_Switch->setGeometry(202, 1, 64, Height - 2);
    Edit_Switch->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), Edit_Switch));
    Edit_Switch->setToolTip(QStringLiteral("Delay-switch setting; empty: the one the cable lengths give"));

    Label_Flag = new QLabel(this);
    Label_Flag->setGeometry(272, 0, 130, Height);
    resize(402, Height);

    // textEdited fires for typing but not for setText, so Bind causes no signal. FIndex is read at
    // that moment, so a rebound row names the radiator it shows now.
    connect(Edit_Cable, &QLineEdit::textEdited, this, [this](const QString &t) { emit CableEdited(FIndex, t); });
    connect(Edit_Switch, &QLineEdit::textEdited, this, [this](const QString &t) { emit SwitchEdited(FIndex, t); });
}

void CablingRow::Bind(int index, const CablingEntry &entry, const CableLength &cable,
                      std::optional<std::int64_t> ruleSetting, bool keepTexts)
{
    FIndex = index;
    const int number = index + 1;
    Label_Number->setText(QString::number(number));
    QPalette pal = Label_Number->palette();
    pal.setColor(QPalette::WindowText, ToQColor(RadiatorColor(number)));
    Label_Number->setPalette(pal);

    // setText moves the cursor to the end and drops the box's undo history, hence the comparison
    // first.
    const auto show = [keepTexts](QLineEdit *box, const QString &text) {
        if (!keepTexts && box->text() != text)
            box->setText(text);
    };
    // A typed length shows as the file holds it; the estimate greyed, in the
    // empty box, so that typing replaces it.
    show(Edit_Cable, entry.CableLength ? QString::number(*entry.CableLength, 'g', 15) : QString());
    Edit_Cable->setPlaceholderText(entry.CableLength ? QString() : CableText(cable));
    show(Edit_Switch, entry.Switch ? QString::number(*entry.Switch) : QString());
    Edit_Switch->setPlaceholderText(ruleSetting ? QString::number(*ruleSetting) : QString());

    // The flag judges the setting in use: a chosen 40 hides a rule setting of 120, and a chosen
    // 120 is flagged itself.
    const std::optional<std::int64_t> setting = entry.Switch ? std::optional<std::int64_t>(*entry.Switch) : ruleSetting;
    Label_Flag->setText(setting && *setting > HighestSwitchSetting ? QStringLiteral("(beyond the switch)") : QString());
}
