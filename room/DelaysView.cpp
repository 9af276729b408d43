#include "room/DelaysView.h"

#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "platform/ModalRun.h"
#include "platform/UserSettings.h"
#include "room/CablingDialog.h"
#include "room/DelayHatch.h"
#include "room/RoomModel.h"
#include "room/TransmitterSymbol.h"

const char *const DelaysView::SettingKey = "roomspan/ShowDelays";

namespace {

// The row above the buttons (top at 16) is free right of the room boxes: the
// check box sits above Coverage, the figure above the coverage figure and the
// button above Save to bmp, as the coverage view's row below has them.
constexpr int RowTop = 0;
constexpr int RowHeight = 15;
constexpr int FigureLeft = 504;
constexpr int FigureRight = 788; // last pixel

QFont SmallFont(bool bold)
{
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(11);
    small.setBold(bold);
    return small;
}

} // namespace

QString DelaysFigureText(const RoomState &room, DelayFigureCache &cache)
{
    if (!room.Cabling)
        return QStringLiteral("No cabling: set it up with Cabling...");
    const WindowDelayFigures &f = cache.Figures(room, *room.Cabling);
    if (!f.DelayInRange)
        return QStringLiteral("Delay per metre outside 3.5..10 ns");
    if (f.TooCrowded)
        return QStringLiteral("Delays: too many overlaps");
    return WorstDelayText(f.Worst.Ns);
}

DelaysView::DelaysView(QWidget *window, RoomModel &model, std::function<void()> repaint)
    : QObject(window), FWindow(window), FModel(model), FRepaint(std::move(repaint))
{
    Button_Cabling = new QPushButton(QStringLiteral("Cabling..."), window);
    Button_Cabling->setGeometry(792, RowTop, 105, RowHeight);
    Button_Cabling->setFocusPolicy(Qt::ClickFocus);
    Button_Cabling->setFont(SmallFont(true));
    Button_Cabling->setToolTip(QStringLiteral(
        "Sets the transmitter, the cable lengths and the radiators' delay-switch settings of this room."));

    CheckBox_Delays = new QCheckBox(QStringLiteral("Delays"), window);
    CheckBox_Delays->setGeometry(416, RowTop, 84, RowHeight);
    CheckBox_Delays->setFocusPolicy(Qt::ClickFocus);
    CheckBox_Delays->setToolTip(QStringLiteral(
        "Hatches the floor where two radiators' signals arrive further apart than the cabling's limit, and shows "
        "the worst delay difference."));

    Label_Delays = new QLabel(window);
    Label_Delays->setGeometry(FigureLeft, RowTop, FigureRight - FigureLeft + 1, RowHeight);
    Label_Delays->setToolTip(QStringLiteral(
        "The largest spread of the radiators' signal arrival times anywhere on the room's floor, for the cable "
        "lengths and switch settings of the cabling."));

    const bool shown = UserSettings::Value(QString::fromLatin1(SettingKey), false).toBool();
    CheckBox_Delays->setChecked(shown);
    Label_Delays->setVisible(shown);

    connect(Button_Cabling, &QPushButton::clicked, this, &DelaysView::Button_CablingClick);
    connect(CheckBox_Delays, &QCheckBox::toggled, this, &DelaysView::CheckBox_DelaysClick);
}

bool DelaysView::Shown() const
{
    return CheckBox_Delays->isChecked();
}

void DelaysView::CheckBox_DelaysClick(bool checked)
{
    UserSettings::SetValue(QString::fromLatin1(SettingKey), checked);
    Label_Delays->setVisible(checked);
    FRepaint();
}

void DelaysView::Button_CablingClick()
{
    CablingDialog dialog(FModel, FCache, FWindow);
    if (DialogAttachment)
        DialogAttachment(dialog);
    RunModal(dialog);
}

void DelaysView::PaintHatch(QImage &image, const PlotFrame &frame)
{
    if (!Shown())
        return;
    const RoomState &room = FModel.State();
    Label_Delays->setText(DelaysFigureText(room, FCache));
    LayOutFigures();
    if (!room.Cabling)
        return;
    const WindowDelayFigures &f = FCache.Figures(room, *room.Cabling);
    if (const DelayGeometry *geometry = FCache.Geometry(room); geometry && f.DelayInRange)
        DrawDelayHatch(image, frame, *geometry, f.Offsets, f.Limit);
}

void DelaysView::PaintTransmitter(QImage &image, const PlotFrame &frame)
{
    if (const auto &plan = FModel.State().Cabling)
        DrawTransmitter(image, frame, plan->TransmitterX, plan->TransmitterY);
}

void DelaysView::LayOutFigures()
{
    // The window's face where the text fits, else the row's smaller one (a
    // switch typed far beyond the rule makes a long figure).
    const QRect slot(FigureLeft, RowTop, FigureRight - FigureLeft + 1, RowHeight);
    const QString text = Label_Delays->text();
    for (const QFont &font : {FWindow->font(), SmallFont(true), SmallFont(false)}) {
        if (QFontMetrics(font).horizontalAdvance(text) + 2 <= slot.width() || font == SmallFont(false)) {
            if (Label_Delays->font() != font)
                Label_Delays->setFont(font);
            break;
        }
    }
    Label_Delays->setGeometry(slot);
}
