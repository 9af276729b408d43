#pragma once
// The room window's cabling view: the "Cabling..." button that opens the
// cabling dialog, the "Delays" check box that hatches the floor whose delay
// difference exceeds the limit, and the worst-difference figure, in the free
// row above the buttons, over the coverage view's controls. It
// also draws the transmitter on the plot while the room is cabled. Unchecked,
// and for a room without cabling, the plot is as without this view. The
// check box is remembered between runs.

#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>

#include "footprint/PlotFrame.h"
#include "room/DelayFigureCache.h"

class QCheckBox;
class QImage;
class QLabel;
class QPushButton;
class QWidget;
class RoomModel;
class CablingDialog;

// The text of the Delays figure for a room as it is: the worst difference,
// or why there is none.
QString DelaysFigureText(const RoomState &room, DelayFigureCache &cache);

class DelaysView : public QObject
{
    Q_OBJECT
public:
    static const char *const SettingKey;

    DelaysView(QWidget *window, RoomModel &model, std::function<void()> repaint);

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

private:
    QWidget *FWindow;
    RoomModel &FModel;
    std::function<void()> FRepaint;
    DelayFigureCache FCache;
};
