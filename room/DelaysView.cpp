#include "room/DelaysView.h"

#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "platform/UserSettings.h"
#include "room/CablingDialog.h"
#include "room/DelayHatch.h"
#include "room/RoomModel.h"
#include "room/TransmitterSymbol.h"

const char *const DelaysView::SettingKey = "roomspan/ShowDelays";

namespace {

// The free row between the buttons (bottom at 41) and the plot panel (56),
// and the figures' shared slot in it.
constexpr int RowTop = 41;
constexpr int RowHeight = 15;
constexpr int FigureLeft = 504;
constexpr int FigureRight = 788; // last pixel
constexpr int FigureGap = 10;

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

DelaysView::DelaysView(QWidget *window, RoomModel &model, QLabel *coverageFigure, std::function<void()> repaint)
    : QObject(window), FWindow(window), FModel(model), FCoverageFigure(coverageFigure),
      FCoverageGeometry(coverageFigure->geometry()), FCoverageFont(coverageFigure->font()),
      FRepaint(std::move(repaint))
{
    Button_Cabling = new QPushButton(QStringLiteral("Cabling..."), window);
    Button_Cabling->setGeometry(256, RowTop, 81, RowHeight);
    Button_Cabling->setFocusPolicy(Qt::ClickFocus);
    Button_Cabling->setFont(SmallFont(true));
    Button_Cabling->setToolTip(QStringLiteral(
        "Sets the transmitter, the cable lengths and the radiators' delay-switch settings of this room."));

    CheckBox_Delays = new QCheckBox(QStringLiteral("Delays"), window);
    CheckBox_Delays->setGeometry(340, RowTop, 71, RowHeight);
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
    dialog.exec();
}

void DelaysView::PaintHatch(QImage &image, const PlotFrame &frame)
{
    LayOutFigures();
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
    const QRect slot(FigureLeft, RowTop, FigureRight - FigureLeft + 1, RowHeight);
    const bool coverage = FCoverageFigure->isVisibleTo(FWindow);
    if (!Shown() || !coverage) {
        // The coverage figure as its own view placed it.
        FCoverageFigure->setFont(FCoverageFont);
        FCoverageFigure->setGeometry(FCoverageGeometry);
    }
    if (!Shown())
        return;
    if (!coverage) {
        Label_Delays->setFont(FWindow->font());
        Label_Delays->setGeometry(slot);
        return;
    }
    // Both: side by side in the window's face where they fit, else in the
    // row's smaller face, else with the coverage figure's area left out
    // ("Covered: 59.68 %"). The delay figure keeps the right end, whole.
    const QString full = FCoverageFigure->text();
    const QString brief = full.section(QStringLiteral(" of "), 0, 0);
    for (const QString &coverageText : {full, brief})
        for (const QFont &font : {FWindow->font(), SmallFont(true), SmallFont(false)}) {
            const QFontMetrics metrics(font);
            const int left = metrics.horizontalAdvance(coverageText) + 2;
            const int right = metrics.horizontalAdvance(Label_Delays->text()) + 2;
            if (left + FigureGap + right > slot.width())
                continue;
            FCoverageFigure->setText(coverageText);
            FCoverageFigure->setFont(font);
            Label_Delays->setFont(font);
            FCoverageFigure->setGeometry(slot.left(), RowTop, left, RowHeight);
            Label_Delays->setGeometry(slot.left() + left + FigureGap, RowTop, slot.width() - left - FigureGap,
                                      RowHeight);
            return;
        }
    // A figure too long for any of these (a switch typed far beyond the
    // rule): the delay figure takes the slot, the coverage figure waits.
    FCoverageFigure->setGeometry(slot.left(), RowTop, 0, RowHeight);
    Label_Delays->setFont(SmallFont(false));
    Label_Delays->setGeometry(slot);
}
