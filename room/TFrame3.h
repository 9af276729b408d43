#pragma once
// One row of the setup dialog: edits one radiator through the room model. A
// change of a control -> ComboBox_TypeChange sets the field of that control,
// limited by the room, and leaves the other fields exactly as they are -> the
// row's 200 ms timer asks the model for the plot's repaint. A run of typing in
// one box is one undo step.

#include <QWidget>

#include "room/RoomModel.h"
#include "room/UndoShortcuts.h"

class QComboBox;
class QTimer;
class TRxSpinEdit;

class TFrame3 : public QWidget
{
    Q_OBJECT
public:
    // The upper limits of height, X and Y are the room's values now; the
    // dialog is modal, so the room does not change while the row lives.
    explicit TFrame3(RoomModel &model, QWidget *parent = nullptr);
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

    // The record the row shows and its position in the room; not owned.
    void SetRadiator(TRadiatorInfo *radiator, int index = -1)
    {
        FRadiator = radiator;
        FIndex = index;
        FTyping.End();
    }
    TRadiatorInfo *Radiator() const { return FRadiator; }
    int Index() const { return FIndex; }
    // The room's height, length and width as the boxes' upper limits.
    void ApplyRoomLimits();

    void ShowRadiator();
    void ComboBox_TypeChange();
    void Timer_RefreshTimer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ControlChanged(QObject *control);

    RoomModel &FModel;
    TRadiatorInfo *FRadiator = nullptr;
    int FIndex = -1;
    bool FSuppressChange = false;
    TypingRun FTyping; // the row's run of typing: one undo step
};

// An angle in degrees as the horizontal-angle box shows it: the same
// direction within -180..180.
double DirectionInBox(double degrees);

// Lower limit of the height, X and Y boxes.
inline constexpr double RowLowerLimit = 0;
// The upper limit the height, X or Y box holds a value to, for the room's
// height, length or width.
double RowUpperLimit(double roomValue);

// The field a row's control edits.
enum class RadiatorField { Model, Height, X, Y, Vertical, Horizontal };

// The record with one field set from its control's value, the room's upper
// limit applied to that field alone; *limited tells whether it was.
TRadiatorInfo EditRadiatorField(const TRadiatorInfo &radiator, RadiatorField field, double value, const RoomState &room,
                                bool *limited = nullptr);
