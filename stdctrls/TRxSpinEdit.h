#pragma once
// Numeric spin edit: an integer or real value with decimals, increment and
// range. Typing is free while the field has the focus (the value read is the
// number as typed, even out of range); leaving the field for another control
// brings the value into the range. Every change of the text fires OnChange.
// A real box takes a decimal comma as its point and beeps at a refused key;
// the mouse wheel steps it only while it has the focus.

#include <QAbstractSpinBox>

class TRxSpinEdit : public QAbstractSpinBox
{
    Q_OBJECT
public:
    enum TValueType { vtInteger, vtFloat };

    explicit TRxSpinEdit(QWidget *parent = nullptr);
    // A spin edit placed on its parent with its kind, decimals, range and step.
    static TRxSpinEdit *Create(QWidget *parent, QRect place, TValueType type, int decimals, double min, double max,
                               double increment);

    // The number as the text shows it; text that is no number reads as MinValue.
    double Value() const;
    // Shows the value limited to the range; the caller's variable is not touched.
    void SetValue(double value);
    // SetValue, and a mark (a frame of its own colour, the true value as the
    // tooltip) while the value lies outside the range, so the box never
    // passes off its limit as the value held.
    void ShowHeldValue(double value);
    // The mark alone, for the value the caller holds now; the text stays.
    void MarkHeldValue(double value);
    // Whether the mark is shown.
    bool MarksHeldValue() const { return FMarked; }
    int AsInteger() const;

    double MinValue() const { return FMinValue; }
    double MaxValue() const { return FMaxValue; }
    double Increment() const { return FIncrement; }
    int Decimal() const { return FDecimal; }
    TValueType ValueType() const { return FValueType; }
    void SetMinValue(double v);
    void SetMaxValue(double v);
    void SetIncrement(double v) { FIncrement = v; }
    void SetDecimal(int d);
    void SetValueType(TValueType t);

    // What sounds when a typed character is refused; QApplication::beep unless
    // replaced (tests count the calls). Returns the previous one.
    using BeepFunction = void (*)();
    static BeepFunction SetBeep(BeepFunction beep);

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

signals:
    void OnChange();

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QString FormatValue(double v) const;
    double Clamp(double v) const;
    void ShowText(const QString &text);
    void ShowLimited();
    void EditorTextChanged(const QString &text);

    QString FLastText;
    bool FMarked = false;
    bool FKeepText = false; // set while focus leaves with the whole window

    double FMinValue = 0;
    double FMaxValue = 100;
    double FIncrement = 1;
    int FDecimal = 2;
    TValueType FValueType = vtInteger;
};
