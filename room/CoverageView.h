#pragma once
// The room window's coverage view: one check box switches the tint of the
// uncovered floor on the plot and the coverage figure beside it; the plan
// report's button and Ctrl+R work whether it is on or off. All three sit in
// the strip's free row below the buttons, so none of the window's own
// controls moves; unchecked, the window looks as it does without this view
// but for the report's button. The choice is remembered between runs.

#include <QObject>
#include <QRect>
#include <QString>
#include <functional>

#include "footprint/Coverage.h"
#include "footprint/PlotFrame.h"
#include "room/ReportFields.h"
#include "room/RoomState.h"

class QCheckBox;
class QImage;
class QLabel;
class QMenu;
class QPainter;
struct VectorPlotView;
class QPushButton;
class QShortcut;
class QWidget;
class Prompts;
struct RoomChange;

class CoverageView : public QObject
{
    Q_OBJECT
public:
    // The settings key of the switch.
    static const char *const SettingKey;

    // repaint asks the plot for a new paint; projectName gives the file the
    // room was last opened from or saved to, for the report's heading.
    CoverageView(QWidget *window, const RoomState &room, Prompts &prompts, std::function<void()> repaint,
                 std::function<QString()> projectName);

    bool Shown() const;

    // Part of every paint of the plot, before anything else is drawn (but a
    // floor plan, which the tint then lets show through): the tint on the
    // image and the figure in the strip, from the room as it is now.
    void Paint(QImage &image, const PlotFrame &frame, bool seeThrough = false);
    // A control added right of the figure narrows the slot its text is fitted to.
    void EndFigureSlotAt(int right);

    QCheckBox *CheckBox_Coverage;
    QLabel *Label_Coverage;
    QPushButton *Button_Report;
    QShortcut *Shortcut_Report;     // Ctrl+R
    QShortcut *Shortcut_TitleBlock; // Ctrl+Shift+R, as the button's context menu

    // The title block's fields of the next report. Unset, they are read from
    // the project's file as saved.
    std::function<ReportFields()> ReportFieldsSource;
    // Asked before the save dialog when every field is empty (the project's
    // first report), and on demand; it shows the fields given, stores them
    // when accepted and returns false on cancel, which cancels the report.
    // Unset, nothing is asked.
    std::function<bool(ReportFields &)> AskReportFields;
    // What the report's plot has under it (the floor plan shown); unset or
    // empty, nothing.
    std::function<std::function<void(QPainter &, const VectorPlotView &)>()> ReportUnderlay;
    // Whether the report shows the room's reception (the window's switch).
    std::function<bool()> ReportReception;
    // Adds entries after "Title block..." to the button's context menu.
    std::function<void(QMenu &)> ExtendReportMenu;

    // The room model's notification: the figure is computed again at the
    // next paint that shows it, whatever changed.
    void RoomChanged(const RoomChange &change);

    // Fits the figure's text into its slot, whole or elided with the whole
    // text in the tooltip.
    void LayOutFigure();

    void CheckBox_CoverageClick(bool checked);
    // Asks for the PDF's name and writes the plan report there.
    void Button_ReportClick();
    // The title block's fields, asked without writing a report.
    void EditTitleBlock();

private:
    QWidget *FWindow;
    const RoomState &FRoom;
    Prompts &FPrompts;
    std::function<void()> FRepaint;
    std::function<QString()> FProjectName;
    // A repaint with the room unchanged since the figure was computed (an
    // expose, a move, a drag of another window) reuses it.
    bool FFigureStale = true;
    QString FFigureText;
    QRect FFigureSlot{504, 41, 280, 15}; // the free row between the buttons and the plot
    // After an edit of a few radiators, only the floor their footprints
    // reach, before and after, is measured again.
    CoverageTally FTally;
};
