#pragma once
// The room window's cabling view: the "Cabling..." button that opens the
// cabling dialog, the "Delays" check box that hatches the floor whose delay
// difference exceeds the limit, and the worst-difference figure, in the free
// row above the buttons, over the coverage view's controls. It
// also draws the transmitter on the plot while the room is cabled. Unchecked,
// and for a room without cabling, the plot is as without this view. The
// check box is remembered between runs. Switches that By cable or Best chose
// for other cables end the figure in a link that chooses them again.

#include <QFont>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "footprint/PlotFrame.h"
#include "room/DelayFigureCache.h"

class QCheckBox;
class QImage;
class QLabel;
class QPushButton;
class QWidget;
class RoomModel;
class SwitchBasis;
class CablingDialog;

// The text of the Delays figure for a room as it is: the worst difference,
// or why there is none.
QString DelaysFigureText(const RoomState &room, DelayFigureCache &cache);

// Shows a figure in its slot of the window (slot in the window's
// coordinates) so that it is never cut: in the first of faces in which it
// fits the part of the slot in view (a window inside a scrolling frame shows
// only part of its strip), else elided in the last face, with the whole text
// before the description in the tooltip. linkTail, a tail of text, becomes a
// link where the text shows whole.
void FitFigureLabel(QLabel *label, const QRect &slot, const QString &text, const QList<QFont> &faces,
                    const QString &description, const QString &linkTail = {});

// How much of a slot of the window, from its left edge, is in view within
// the widgets that hold the window.
int WidthInView(const QWidget *window, const QRect &slot);

class DelaysView : public QObject
{
    Q_OBJECT
public:
    static const char *const SettingKey;

    DelaysView(QWidget *window, RoomModel &model, std::function<void()> repaint);
    ~DelaysView() override;

    bool Shown() const;
    DelayFigureCache &Cache() { return FCache; }

    // Parts of every paint of the plot: the hatch over the coverage tint,
    // before the grid; the transmitter after the markers.
    void PaintHatch(QImage &image, const PlotFrame &frame);
    void PaintTransmitter(QImage &image, const PlotFrame &frame);

    // Fits the delay figure's text into its slot.
    void LayOutFigures();

    // Adds to each Cabling dialog before it shows (the reception row).
    std::function<void(CablingDialog &)> DialogAttachment;

    QPushButton *Button_Cabling;
    QCheckBox *CheckBox_Delays;
    QLabel *Label_Delays;

    void Button_CablingClick();
    void CheckBox_DelaysClick(bool checked);

    // What By cable and Best last chose; the figure marks settings chosen
    // for other cables, and its link chooses them again.
    SwitchBasis &Choice() { return *FChoice; }
    void ChooseAgain();

private:
    void FitFigure();

    QWidget *FWindow;
    RoomModel &FModel;
    std::function<void()> FRepaint;
    DelayFigureCache FCache;
    std::unique_ptr<SwitchBasis> FChoice;
    QString FFigure; // the whole text; the label may show less
    QString FShown;  // what the label was last given
};
