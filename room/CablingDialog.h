#pragma once
// The cabling dialog of roomspan: the cable's delay per metre, where the
// transmitter stands, the delay difference the planner accepts, and one row
// per radiator with its cable length and switch setting; "By cable" sets every
// switch by the rule, "Best" to the settings with the smallest worst
// difference; below, the figures those settings give, and while the switches
// they filled in meet other cables, a button that fills them in again. Only
// the rows in view exist as widgets, bound to the radiators the scroll bar
// shows, so a room of thousands of radiators opens and scrolls as fast as one
// of five.
//
// Every edit goes through the room model as an undo step (a run of typing in
// one box is one step); a room without cabling gets it with the first edit,
// and opening and closing the dialog changes nothing.

#include <QDialog>
#include <cstdint>
#include <optional>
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

// What By cable or Best last filled the switches with, and the cables they
// were chosen for. The room's switches still being those while its cable
// lengths (typed or estimated) or delay per metre are not makes the settings
// stale: chosen for other cables. Any other change of a switch (typing one)
// ends the claim; undo back to an earlier choice brings its claim back. Kept
// for the session (the last few choices), not in the project.
class SwitchBasis
{
public:
    enum class Rule { None, ByCable, Best };

    // The switches have just been filled by rule.
    void Record(Rule rule, const RoomState &room);
    // The rule when the room's switches are its choice for other cables;
    // None when they fit the cables or are no longer the rule's.
    Rule StaleRule(const RoomState &room) const;

private:
    struct Choice {
        Rule Made = Rule::None;
        std::vector<std::optional<std::int32_t>> Switches;
        std::vector<double> Cables;
        double DelayPerMeter = 0;
    };
    static constexpr std::size_t Kept = 16;
    std::vector<Choice> FChoices; // the newest last
};

// The rule's settings for the room's cables as they are now; none where the
// rule cannot give them (delay out of range, too crowded for Best).
std::optional<RuleSettings> RuleSettingsNow(SwitchBasis::Rule rule, const RoomState &room, DelayFigureCache &cache);

// The room's plan with the switches set to settings; the dialog's By cable and Best.
CablingPlan WithSwitches(const RoomState &room, const RuleSettings &settings);

// The figures line of the dialog.
QString CablingFiguresText(const RoomState &room, DelayFigureCache &cache);

// The rows in view of a dialog whose client area may be clientHeight pixels
// high: ViewRows where they fit, never fewer than one.
int CablingRowsFitting(int clientHeight);

class CablingDialog : public QDialog
{
    Q_OBJECT
public:
    // choice records what By cable and Best set; null: the dialog keeps its own.
    CablingDialog(RoomModel &model, DelayFigureCache &cache, QWidget *parent, SwitchBasis *choice = nullptr);
    ~CablingDialog() override;

    // The most rows in view; fewer where the screen is too low for them.
    static constexpr int ViewRows = 12;
    int RowsInView() const { return FViewRows; }

    QLabel *Label_Delay, *Label_TransmitterX, *Label_TransmitterY, *Label_Limit;
    TRxSpinEdit *RxSpinEdit_Delay, *RxSpinEdit_TransmitterX, *RxSpinEdit_TransmitterY, *RxSpinEdit_Limit;
    QLabel *Label_Radiator, *Label_Cable, *Label_Switch;
    QWidget *Panel_Rows;
    QScrollBar *ScrollBar_Rows;
    QLabel *Label_Figures;
    QPushButton *Button_ByCable, *Button_Best, *Button_Close;
    // Shown only while the switches were chosen for other cables: the same
    // rule again for the cables as they are.
    QPushButton *Button_Again;
    QTimer *Timer_Figures; // the figures follow edits after 200 ms

    int RowCount() const { return FModel.Count(); }
    // The row showing radiator index (from 0), null while out of view.
    CablingRow *RowAt(int index) const;
    int PooledRows() const { return int(FRows.size()); }
    // Scrolls radiator index into view.
    void ScrollTo(int index);

    void Button_ByCableClick();
    void Button_BestClick();
    void Button_AgainClick();
    void RxSpinEdit_Change();
    void UpdateFigures();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RoomChanged(const RoomChange &change);
    void ShowHeader();
    // keepTexts: the boxes of rows that stay bound keep their text (typing).
    void PlaceRows(bool keepTexts);
    void ChainTabOrder();
    void CableEdited(int index, const QString &text);
    void SwitchEdited(int index, const QString &text);
    void SetSwitches(const RuleSettings &settings, SwitchBasis::Rule rule);
    void ShowStale();
    // Up and Down in a row's box: the same box of the row above or below,
    // scrolled into view. True when the key was taken.
    bool StepRow(QObject *box, int step);

    RoomModel &FModel;
    DelayFigureCache &FCache;
    std::vector<CablingRow *> FRows; // the pool, FViewRows at most
    int FViewRows = ViewRows;
    TypingRun FTyping;
    bool FShowing = false; // boxes being filled from the room: no edit
    SwitchBasis FOwnChoice;
    SwitchBasis &FChoice;
};
