#pragma once
// The cabling dialog of roomspan: the cable's delay per metre, where the
// transmitter stands, the delay difference the planner accepts, and one row
// per radiator with its cable length and switch setting; "By cable" sets every
// switch by the rule, "Best" to the settings with the smallest worst
// difference; below, the figures those settings give. Only the rows in view
// exist as widgets, bound to the radiators the scroll bar shows, so a room
// of thousands of radiators opens and scrolls as fast as one of five.
//
// Every edit goes through the room model as an undo step (a run of typing in
// one box is one step); a room without cabling gets it with the first edit,
// and opening and closing the dialog changes nothing.

#include <QDialog>
#include <vector>

#include "cabling/SwitchRule.h"
#include "room/RoomModel.h"
#include "room/UndoShortcuts.h"

class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;
class CablingRow;
class DelayFigureCache;
class TRxSpinEdit;

// The plan the dialog shows: the room's, or for a room without one the one a
// first edit starts from (5 ns/m, the transmitter at the origin, 50 ns);
// one entry per radiator.
CablingPlan PlanShown(const RoomState &room);

// The figures line of the dialog.
QString CablingFiguresText(const RoomState &room, DelayFigureCache &cache);

class CablingDialog : public QDialog
{
    Q_OBJECT
public:
    CablingDialog(RoomModel &model, DelayFigureCache &cache, QWidget *parent);
    ~CablingDialog() override;

    static constexpr int ViewRows = 12;

    QLabel *Label_Delay, *Label_TransmitterX, *Label_TransmitterY, *Label_Limit;
    TRxSpinEdit *RxSpinEdit_Delay, *RxSpinEdit_TransmitterX, *RxSpinEdit_TransmitterY, *RxSpinEdit_Limit;
    QLabel *Label_Radiator, *Label_Cable, *Label_Switch;
    QWidget *Panel_Rows;
    QScrollBar *ScrollBar_Rows;
    QLabel *Label_Figures;
    QPushButton *Button_ByCable, *Button_Best, *Button_Close;
    QTimer *Timer_Figures; // the figures follow edits after 200 ms

    int RowCount() const { return FModel.Count(); }
    // The row showing radiator index (from 0), null while out of view.
    CablingRow *RowAt(int index) const;
    int PooledRows() const { return int(FRows.size()); }
    // Scrolls radiator index into view.
    void ScrollTo(int index);

    void Button_ByCableClick();
    void Button_BestClick();
    void RxSpinEdit_Change();
    void UpdateFigures();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RoomChanged(const RoomChange &change);
    void ShowHeader();
    // keepTexts: the boxes of rows that stay bound keep their text (typing).
    void PlaceRows(bool keepTexts);
    void CableEdited(int index, const QString &text);
    void SwitchEdited(int index, const QString &text);
    void SetSwitches(const RuleSettings &settings);
    // Up and Down in a row's box: the same box of the row above or below,
    // scrolled into view. True when the key was taken.
    bool StepRow(QObject *box, int step);

    RoomModel &FModel;
    DelayFigureCache &FCache;
    std::vector<CablingRow *> FRows; // the pool, ViewRows at most
    TypingRun FTyping;
    bool FShowing = false; // boxes being filled from the room: no edit
};
