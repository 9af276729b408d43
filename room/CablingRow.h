#pragma once
// One radiator's row of the cabling dialog: its number in its radiator's
// colour, the cable length (a typed one, or empty with the estimate shown
// greyed and marked "estimated"), the switch setting (a chosen one, or empty
// with the rule's greyed), and a flag for a setting beyond the switch. The
// dialog binds a few of these to the radiators in view.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "cabling/CableEstimate.h"
#include "room/CablingPlan.h"

class QLabel;
class QLineEdit;

// A typed cable length as the box holds it: a number above 0 ("." or ","
// as the point), else none (estimated).
std::optional<double> ParseCableText(const QString &text);
// A chosen setting: a whole number from 0, else none (the rule's).
std::optional<std::int32_t> ParseSwitchText(const QString &text);

// What a row shows for a length: two decimals, " (estimated)" after an estimate.
QString CableText(const CableLength &cable);

class CablingRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Height = 24;

    explicit CablingRow(QWidget *parent);

    // Shows radiator index + 1. With keepTexts the boxes keep their text
    // (typing into them is shown already); the greyed values follow.
    void Bind(int index, const CablingEntry &entry, const CableLength &cable, std::optional<std::int64_t> ruleSetting,
              bool keepTexts);
    int Index() const { return FIndex; }

    QLabel *Label_Number;
    QLineEdit *Edit_Cable;
    QLineEdit *Edit_Switch;
    QLabel *Label_Flag;

signals:
    void CableEdited(int index, const QString &text);
    void SwitchEdited(int index, const QString &text);

private:
    int FIndex = -1;
};
