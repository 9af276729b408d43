#include "stdctrls/TRxSpinEdit.h"

#include "platform/Rounding.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Whether the text is a complete number, the beginning of one ("", "-", "-."),
// or something no further typing can turn into a number.
QValidator::State NumberTextState(const QString &text, bool allowPoint)
{
    qsizetype i = 0;
    if (i < text.size() && text[i] == QLatin1Char('-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && allowPoint && !point)
            point = true;
        else
            return QValidator::Invalid;
    }
    return digits > 0 ? QValidator::Acceptable : QValidator::Intermediate;
}

// Reads the text as the C locale writes it; more digits than a double holds
// read as an infinity, so that the range brings them back.
bool ParseNumber(const QString &text, double *value)
{
    if (NumberTextState(text, true) != QValidator::Acceptable)
        return false;
    const QByteArray bytes = text.toLatin1();
    const char *first = bytes.constData();
    const char *last = first + bytes.size();
    double v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec == std::errc::result_out_of_range) {
        // Too large when the whole part has a significant digit, too small otherwise.
        const QString whole = text.section(QLatin1Char('.'), 0, 0);
        const bool large = std::any_of(whole.cbegin(), whole.cend(),
                                       [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
        const double magnitude = large ? std::numeric_limits<double>::infinity() : 0.0;
        v = text.startsWith(QLatin1Char('-')) ? -magnitude : magnitude;
    } else if (ec != std::errc() || end != last) {
        return false;
    }
    *value = v;
    return true;
}

TRxSpinEdit::BeepFunction Beep = &QApplication::beep;

} // namespace

TRxSpinEdit::TRxSpinEdit(QWidget *parent) : QAbstractSpinBox(parent)
{
    // The wheel must not take the focus: a wheel over an unfocused box
    // scrolls what is around it instead.
    setFocusPolicy(Qt::StrongFocus);
    connect(lineEdit(), &QLineEdit::textChanged, this, &TRxSpinEdit::EditorTextChanged);
    ShowText(FormatValue(Clamp(0)));
}

TRxSpinEdit *TRxSpinEdit::Create(QWidget *parent, QRect place, TValueType type, int decimals, double min, double max,
                                 double increment)
{
    auto *edit = new TRxSpinEdit(parent);
    edit->setGeometry(place);
    edit->SetValueType(type);
    edit->SetDecimal(decimals);
    edit->SetMinValue(min);
    edit->SetMaxValue(max);
    edit->SetIncrement(increment);
    return edit;
}

double TRxSpinEdit::Value() const
{
    double v = 0;
    return ParseNumber(lineEdit()->text(), &v) ? v : FMinValue;
}

void TRxSpinEdit::SetValue(double value)
{
    ShowText(FormatValue(Clamp(value)));
}

void TRxSpinEdit::ShowHeldValue(double value)
{
    SetValue(value);
    MarkHeldValue(value);
}

void TRxSpinEdit::MarkHeldValue(double value)
{
    const bool marked = !(value >= FMinValue && value <= FMaxValue);
    if (marked) {
        setStyleSheet(QStringLiteral("TRxSpinEdit { border: 2px solid rgb(224, 112, 0); }"));
        setToolTip(QStringLiteral("Holds %1").arg(QString::number(value, 'g', 15)));
    } else if (FMarked) {
        setStyleSheet(QString());
        setToolTip(QString());
    }
    FMarked = marked;
}

int TRxSpinEdit::AsInteger() const
{
    return RoundToIntSaturated(Value());
}

void TRxSpinEdit::SetMinValue(double v)
{
    FMinValue = v;
    ShowLimited();
}

void TRxSpinEdit::SetMaxValue(double v)
{
    FMaxValue = v;
    ShowLimited();
}

void TRxSpinEdit::SetDecimal(int d)
{
    FDecimal = std::clamp(d, 0, 15);
    ShowLimited();
}

void TRxSpinEdit::SetValueType(TValueType t)
{
    FValueType = t;
    ShowLimited();
}

void TRxSpinEdit::stepBy(int steps)
{
    const double from = Clamp(Value());
    ShowText(FormatValue(Clamp(from + steps * FIncrement)));
}

QValidator::State TRxSpinEdit::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    if (FValueType == vtFloat) {
        // Half the world types a comma for the point, whatever the locale.
        input.replace(QLatin1Char(','), QLatin1Char('.'));
        const QString point = locale().decimalPoint();
        if (point != QStringLiteral("."))
            input.replace(point, QStringLiteral("."));
    }
    return NumberTextState(input, FValueType == vtFloat);
}

void TRxSpinEdit::fixup(QString &input) const
{
    if (FKeepText)
        return;
    double v = 0;
    if (!ParseNumber(input, &v))
        input = FormatValue(Clamp(FMinValue));
    else if (Clamp(v) != v)
        input = FormatValue(Clamp(v));
}

QAbstractSpinBox::StepEnabled TRxSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    const double value = Value();
    const double limited = Clamp(value);
    // A typed value outside the range may always step: the step limits it first.
    StepEnabled enabled = StepNone;
    if (limited < FMaxValue || value != limited)
        enabled |= StepUpEnabled;
    if (limited > FMinValue || value != limited)
        enabled |= StepDownEnabled;
    return enabled;
}

void TRxSpinEdit::focusOutEvent(QFocusEvent *event)
{
    // Only leaving the box for another control of its window corrects the
    // value; another window coming to the front, or this one closing, does not.
    const Qt::FocusReason reason = event->reason();
    FKeepText = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    QAbstractSpinBox::focusOutEvent(event);
    if (!FKeepText) {
        QString text = lineEdit()->text();
        fixup(text);
        ShowText(text);
    }
    FKeepText = false;
}

TRxSpinEdit::BeepFunction TRxSpinEdit::SetBeep(BeepFunction beep)
{
    const BeepFunction previous = Beep;
    Beep = beep ? beep : &QApplication::beep;
    return previous;
}

void TRxSpinEdit::keyPressEvent(QKeyEvent *event)
{
    const QLineEdit *edit = lineEdit();
    const QString before = edit->text();
    const int cursor = edit->cursorPosition();
    const bool selection = edit->hasSelectedText();
    QAbstractSpinBox::keyPressEvent(event);
    // A character key that left text, cursor and selection as they were was
    // refused by validate(); say so rather than drop it silently.
    const QString typed = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command && !typed.isEmpty() && typed.front().isPrint() && edit->text() == before &&
        edit->cursorPosition() == cursor && edit->hasSelectedText() == selection)
        Beep();
}

void TRxSpinEdit::wheelEvent(QWheelEvent *event)
{
    // Only the box being edited takes the wheel; otherwise it goes on to the
    // parent, so that a scroll area around the box scrolls.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QAbstractSpinBox::wheelEvent(event);
}

QString TRxSpinEdit::FormatValue(double v) const
{
    if (FValueType == vtInteger) {
        double r = static_cast<double>(RoundHalfEven(v));
        if (r == 0)
            r = 0; // drops the sign of -0
        return QString::number(r, 'f', 0);
    }
    QString text = QString::number(v, 'f', FDecimal);
    // -0.04 shown with one decimal is zero, not "-0.0".
    const bool zero = std::none_of(text.cbegin(), text.cend(),
                                   [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
    if (zero && text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    return text;
}

double TRxSpinEdit::Clamp(double v) const
{
    if (std::isnan(v))
        return FMinValue;
    if (v > FMaxValue)
        v = FMaxValue;
    if (v < FMinValue) // the lower limit wins when the range is empty
        v = FMinValue;
    return v;
}

void TRxSpinEdit::ShowText(const QString &text)
{
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void TRxSpinEdit::ShowLimited()
{
    double v = 0;
    if (ParseNumber(lineEdit()->text(), &v))
        ShowText(FormatValue(Clamp(v)));
}

void TRxSpinEdit::EditorTextChanged(const QString &text)
{
    // Only a real change of the text is reported: showing the same value twice fires once.
    if (text == FLastText)
        return;
    FLastText = text;
    emit OnChange();
}
