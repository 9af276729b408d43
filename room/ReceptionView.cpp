/*
 * Shows the reception map over the room plot, with its legend, tooltips and way into the settings.
 * The figures come from FLayer, which hears of each model change through RoomChanged and announces
 * a new figure with FigureChanged. Paint draws the map into the plot's image, keeps the frame for
 * later pixel-to-metre conversion and places the legend. The check box is the one state that
 * decides whether map, legend and tooltips appear, and its value is stored in the user settings.
 */
#include "room/ReceptionView.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include "platform/ModalRun.h"
#include "platform/UserSettings.h"
#include "room/CablingDialog.h"
#include "room/PlotGestures.h"
#include "room/ReceptionCabling.h"
#include "room/ReceptionDialog.h"
#include "room/RoomModel.h"

const char *const ReceptionView::SettingKey = "roomspan/ShowReception";

namespace {

// In the coverage row (top at 41, 15 high), right of the coverage figure and
// left of Report...: the figure's text ends far before.
constexpr int CheckBoxLeft = 700;
constexpr int RowTop = 41;
constexpr int RowHeight = 15;

constexpr MarginClass LegendClasses[] = {MarginClass::NotReceived, MarginClass::Low, MarginClass::Medium,
                                         MarginClass::High};

// Sized in pixels, and used for both measuring and painting, so that sizeHint fits what paintEvent
// draws.
QFont LegendFont(bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

// sizeHint and paintEvent add these up in the same order; a change to one sum needs the same
// change in the other.
constexpr int Pad = 4, Swatch = 10, SwatchGap = 3, EntryGap = 10, FigureGap = 14;

} // namespace

ReceptionLegend::ReceptionLegend(QWidget *parent) : QWidget(parent)
{
    // The legend is a child of the plot and would otherwise take the mouse events over its area
    // from it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ReceptionLegend::SetFigure(const QString &figure)
{
    if (figure == FFigure)
        return;
    FFigure = figure;
    // Resizing keeps the top left corner, so a caller has to run PlaceLegend afterwards to keep
    // the right edge in place.
    resize(sizeHint());
    update();
}

QSize ReceptionLegend::sizeHint() const
{
    const QFontMetrics bold(LegendFont(true)), plain(LegendFont(false));
    int width = Pad + bold.horizontalAdvance(FFigure) + FigureGap;
    for (MarginClass c : LegendClasses)
        width += Swatch + SwatchGap + plain.horizontalAdvance(ReceptionClassText(c)) + EntryGap;
    // The last entry needs no gap after it but the right padding. Besides the texts, the width is
    // 4 + 14 + 4 * (10 + 3 + 10) + 4 - 10 = 104 pixels.
    width += Pad - EntryGap;
    return {width, std::max(bold.height(), Swatch) + 2 * Pad - 2};
}

void ReceptionLegend::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0x80, 0x80, 0x80));
    // A one pixel wide outline reaches one pixel past the rectangle's width and height, hence the
    // -1.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QFont bold = LegendFont(true), plain = LegendFont(false);
    const int mid = height() / 2;
    int x = Pad;
    p.setPen(Qt::black);
    p.setFont(bold);
    const QFontMetrics boldMetrics(bold), plainMetrics(plain);
    // drawText takes the baseline, not the middle: with an ascent of 11 and a descent of 3 it lies
    // 4 pixels below mid, which centres the text.
    p.drawText(QPoint(x, mid + (boldMetrics.ascent() - boldMetrics.descent()) / 2), FFigure);
    x += boldMetrics.horizontalAdvance(FFigure) + FigureGap;
    p.setFont(plain);
    for (MarginClass c : LegendClasses) {
        const QRect swatch(x, mid - Swatch / 2, Swatch, Swatch);
        p.fillRect(swatch, QColor::fromRgb(ReceptionClassColor(c)));
        p.setPen(QColor(0x60, 0x60, 0x60));
        p.drawRect(swatch.adjusted(0, 0, -1, -1));
        x += Swatch + SwatchGap;
        p.setPen(Qt::black);
        const QString text = ReceptionClassText(c);
        p.drawText(QPoint(x, mid + (plainMetrics.ascent() - plainMetrics.descent()) / 2), text);
        x += plainMetrics.horizontalAdvance(text) + EntryGap;
    }
}

ReceptionView::ReceptionView(QWidget *window, RoomModel &model, QWidget *plot, std::function<void()> repaint)
    : QObject(window), FWindow(window), FModel(model), FPlot(plot), FRepaint(std::move(repaint))
{
    CheckBox_Reception = new QCheckBox(QStringLiteral("R&eception"), window);
    CheckBox_Reception->setGeometry(CheckBoxLeft, RowTop, 84, RowHeight);
    CheckBox_Reception->setFocusPolicy(Qt::ClickFocus);
    CheckBox_Reception->setToolTip(
        QStringLiteral("Tints the floor by the margin a receiver has on its weakest carrier, with every radiator's "
                       "light added as it arrives, and shows how much of the room receives every carrier; "
                       "right-click for the carriers and the ambient light."));
    CheckBox_Reception->setContextMenuPolicy(Qt::CustomContextMenu);

    Legend = new ReceptionLegend(plot);
    const bool shown = UserSettings::Value(QString::fromLatin1(SettingKey), false).toBool();
    // Set before toggled is connected, so restoring the choice neither stores it again nor asks
    // for a repaint.
    CheckBox_Reception->setChecked(shown);
    Legend->setVisible(false); // placed by the first paint

    connect(CheckBox_Reception, &QCheckBox::toggled, this, &ReceptionView::CheckBox_ReceptionClick);
    connect(CheckBox_Reception, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(CheckBox_Reception);
        menu.addAction(QStringLiteral("Reception settings..."), this, [this] { OpenSettings(); });
        menu.exec(CheckBox_Reception->mapToGlobal(at));
    });
    connect(&FModel, &RoomModel::Changed, this, &ReceptionView::RoomChanged);
    connect(&FLayer, &ReceptionLayer::FigureChanged, this, [this] {
        if (Shown())
            Legend->SetFigure(FLayer.FigureText(FModel.State()));
        // A new figure can change the legend's width, so it is aligned to the right again; when
        // the view is off this keeps it hidden.
        PlaceLegend();
    });
    // Before the plot's gestures see it: a tooltip over the floor is ours,
    // over a marker theirs.
    plot->installEventFilter(this);
}

bool ReceptionView::Shown() const
{
    return CheckBox_Reception->isChecked();
}

void ReceptionView::CheckBox_ReceptionClick(bool checked)
{
    // Switching off hides the legend at once; switching on leaves showing it to the paint
    // requested below, which has the figure and the place.
    UserSettings::SetValue(QString::fromLatin1(SettingKey), checked);
    if (!checked)
        Legend->hide();
    FRepaint();
}

void ReceptionView::RoomChanged(const RoomChange &)
{
    // Passed on for every kind of change; the layer is not told which one it was.
    FLayer.RoomChanged();
}

void ReceptionView::PlaceLegend()
{
    if (!Shown()) {
        Legend->hide();
        return;
    }
    // In the plot's top right corner: the room lies at least 40 pixels below
    // the plot's top, so the legend covers nothing but the grid beyond it.
    const QSize size = Legend->sizeHint();
    // In a plot 800 pixels wide a legend of 300 starts at 496, which leaves 4 pixels on its right.
    Legend->setGeometry(FPlot->width() - size.width() - 4, 4, size.width(), size.height());
    Legend->show();
}

void ReceptionView::Paint(QImage &image, const PlotFrame &frame, bool seeThrough)
{
    // Kept even while the view is off, so that TipAtPixel converts with the frame of the latest
    // paint.
    FFrame = frame;
    if (!Shown())
        return;
    const RoomState &room = FModel.State();
    FLayer.PaintMap(image, frame, room, seeThrough);
    // The figure goes in before the placing, because PlaceLegend takes the size from sizeHint,
    // which measures the figure.
    Legend->SetFigure(FLayer.FigureText(room));
    PlaceLegend();
}

QString ReceptionView::TipAtPixel(QPoint pixel)
{
    const RoomState &room = FModel.State();
    const double x = PlotMetresX(FFrame, pixel.x()), y = PlotMetresY(FFrame, pixel.y());
    // The walls themselves count as floor. Written as a negated range so that a coordinate that is
    // not a number is turned away too.
    if (!(x >= 0 && x <= room.RoomLength && y >= 0 && y <= room.RoomWidth))
        return QString();
    if (FLayer.TooCrowded(room))
        return QStringLiteral("Reception: too many overlaps");
    const ReceptionField *field = FLayer.Field(room);
    // Without a field there is no tip, and eventFilter then lets the event pass.
    return field ? ReceptionTipText(*field, x, y) : QString();
}

bool ReceptionView::eventFilter(QObject *watched, QEvent *event)
{
    // False hands the event on to the plot; this filter takes nothing but tooltips, and those only
    // while the view is shown.
    if (watched != FPlot || event->type() != QEvent::ToolTip || !Shown())
        return false;
    const auto *help = static_cast<QHelpEvent *>(event);
    if (RadiatorAtPixel(FModel.State(), FFrame, help->pos()) >= 0)
        return false;
    const QString tip = TipAtPixel(help->pos());
    if (tip.isEmpty())
        return false;
    QToolTip::showText(help->globalPos(), tip, FPlot);
    // Ends the event here, so that the plot does not handle the same tooltip again.
    return true;
}

void ReceptionView::OpenSettings(QWidget *parent)
{
    // The Cabling dialog passes itself as parent, so the settings open over it and not over the
    // window behind.
    ReceptionDialog dialog(FModel, parent ? parent : FWindow);
    RunModal(dialog);
}

void ReceptionView::AttachTo(CablingDialog &dialog, DelayFigureCache &cache)
{
    // The callback holds the dialog by reference and must not run once the dialog is gone.
    new ReceptionCablingRow(dialog, FModel, cache, FLayer, [this, &dialog] { OpenSettings(&dialog); });
}
