#pragma once
// One row of the setup dialog: edits one radiator record in place. A change of
// any control -> ComboBox_TypeChange writes all six fields, limits them by the
// room and marks the room unsaved -> the row's 200 ms timer repaints the main
// window's plot.

#include <QWidget>

#include "room/RoomState.h"

class QComboBox;
class QTimer;
class TRxSpinEdit;

class TFrame3 : public QWidget
{
    Q_OBJECT
public:
    // The upper limits of height, X and Y are the room's values now; the
    // dialog is modal, so the room does not change while the row lives.
    TFrame3(RoomState &room, QWidget *mainPaintBox, QWidget *parent = nullptr);
    ~TFrame3() override;

    static constexpr int RowWidth = 604;
    static constexpr int RowHeight = 38;
    static constexpr int RefreshInterval = 200; // ms

    QComboBox *ComboBox_Type;
    TRxSpinEdit *RxSpinEdit_Height;
    TRxSpinEdit *RxSpinEdit_X;
    TRxSpinEdit *RxSpinEdit_Y;
    TRxSpinEdit *RxSpinEdit_b; // vertical angle (Beta), degrees
    TRxSpinEdit *RxSpinEdit_a; // horizontal angle (Alpha), degrees
    QTimer *Timer_Refresh;

    // The record the row edits; not owned.
    void SetRadiator(TRadiatorInfo *radiator) { FRadiator = radiator; }
    TRadiatorInfo *Radiator() const { return FRadiator; }

    void ShowRadiator();
    void ComboBox_TypeChange();
    void Timer_RefreshTimer();

private:
    RoomState &FRoom;
    QWidget *FMainPaintBox;
    TRadiatorInfo *FRadiator = nullptr;
    bool FSuppressChange = false;
};

// Lower limit of the height, X and Y boxes.
inline constexpr double RowLowerLimit = 0;
// The upper limit the height, X or Y box holds a value to, for the room's
// height, length or width.
double RowUpperLimit(double roomValue);

// Limits height, X and Y of the record from above as the row's boxes do;
// returns whether any of them was limited.
bool LimitRadiatorByRoom(TRadiatorInfo &radiator, const RoomState &room);
