/*
 * Runs the row of controls for the delays: the check box that turns the hatch on, the figure
 * beside it and the button that opens the cabling dialog. Each PaintHatch builds the figure's text
 * from the shared cache, fits it into the label and then draws the hatch. FFigure keeps the full
 * text and FShown what the label made of it, so the text can be fitted again when the space
 * changes. When the switches were chosen for other cables, the text ends in a mark that becomes a
 * link, and clicking it leads to ChooseAgain.
 */
#include "room/DelaysView.h"

#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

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
// Rows 0 to 14, which keeps clear of the buttons that begin at 16.
constexpr int RowHeight = 15;
constexpr int FigureLeft = 504;
// As the last pixel counts, the figure is 788 - 504 + 1 = 285 wide.
constexpr int FigureRight = 788; // last pixel

QFont SmallFont(bool bold)
{
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(11);
    small.setBold(bold);
    return small;
}

const QString FigureDescription = QStringLiteral(
    "The largest spread of the radiators' signal arrival times anywhere on the room's floor, for the cable "
    "lengths and switch settings of the cabling.");
// PaintHatch appends this mark, FitFigure recognises a stale figure by it, and the same words
// serve as the link.
const QString StaleMark = QStringLiteral("(old switches)");

} // namespace

int WidthInView(const QWidget *window, const QRect &slot)
{
    // From the slot's left edge to the right edge of what the frames around
    // the window leave in view.
    QRect inView = slot;
    QPoint offset;
    // Each step moves the rectangle into the parent's coordinates and cuts it to the parent's
    // area; offset gathers the moves so the result can be taken back at the end. A window that is
    // top-level skips the loop, and the whole slot counts as in view.
    for (const QWidget *w = window; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        inView = inView.translated(w->pos()) & w->parentWidget()->rect();
    }
    if (inView.isEmpty())
        return 0;
    // QRect's right() is the last pixel inside, hence the + 1. With a slot starting at 504 and a
    // parent 700 wide around a window at its origin, 700 - 504 = 196 pixels remain.
    return std::max(0, inView.translated(-offset).right() + 1 - slot.left());
}

void FitFigureLabel(QLabel *label, const QRect &slot, const QString &text, const QList<QFont> &faces,
                    const QString &description, const QString &linkTail)
{
    const int room = std::max(0, WidthInView(label->parentWidget(), slot) - 2);
    // The faces come in order of preference and the list must not be empty; the last one also
    // serves when none fits and the text has to be cut.
    QFont face = faces.last();
    bool whole = false;
    for (const QFont &f : faces) {
        if (QFontMetrics(f).horizontalAdvance(text) <= room) {
            face = f;
            whole = true;
            break;
        }
    }
    // Setting a font makes the label lay itself out again, so an unchanged one is left alone.
    if (label->font() != face)
        label->setFont(face);
    label->setGeometry(slot);
    // A text that must be cut gets no link, as its tail would be lost to the ellipsis. The parts
    // are escaped because rich text would read "<" or "&" as markup.
    if (whole && !linkTail.isEmpty() && text.endsWith(linkTail)) {
        label->setTextFormat(Qt::RichText);
        label->setText(text.left(text.size() - linkTail.size()).toHtmlEscaped() + QStringLiteral("<a href=\"again\">") +
                       linkTail.toHtmlEscaped() + QStringLiteral("</a>"));
    } else {
        label->setTextFormat(Qt::PlainText);
        label->setText(whole ? text : QFontMetrics(face).elidedText(text, Qt::ElideRight, room));
    }
    // A shortened figure can still be read in full in the tooltip, above the description.
    label->setToolTip(whole ? description : text + QLatin1Char('\n') + description);
}

QString DelaysFigureText(const RoomState &room, DelayFigureCache &cache)
{
    if (!room.Cabling)
        return QStringLiteral("No cabling: set it up with Cabling...");
    // Each case below leaves Worst without a computed value, so all of them must be ruled out
    // before it is shown. The delay per metre comes first because nothing but the cables can be
    // relied on when it is out of range.
    const WindowDelayFigures &f = cache.Figures(room, *room.Cabling);
    if (!f.DelayInRange)
        return QStringLiteral("Delay per metre outside ") + DelayRangeSpanText();
    if (f.AreaTooLarge)
        return QStringLiteral("Delays: cannot be computed, the room's area is too large");
    if (f.TooCrowded)
        return QStringLiteral("Delays: too many overlaps");
    if (f.TooLongCable)
        return QStringLiteral("Delays: radiator %1's cable is too long").arg(*f.TooLongCable + 1);
    return WorstDelayText(f.Worst.Ns);
}

DelaysView::DelaysView(QWidget *window, RoomModel &model, std::function<void()> repaint)
    : QObject(window), FWindow(window), FModel(model), FRepaint(std::move(repaint)),
      FChoice(std::make_unique<SwitchBasis>())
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
    Label_Delays->setToolTip(FigureDescription);
    Label_Delays->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    Label_Delays->setFocusPolicy(Qt::NoFocus); // Cabling... offers the same from the keyboard
    connect(Label_Delays, &QLabel::linkActivated, this, &DelaysView::ChooseAgain);

    // The stored choice is restored before toggled is connected, so that starting up neither
    // writes the setting back nor asks for a repaint.
    const bool shown = UserSettings::Value(QString::fromLatin1(SettingKey), false).toBool();
    CheckBox_Delays->setChecked(shown);
    Label_Delays->setVisible(shown);

    connect(Button_Cabling, &QPushButton::clicked, this, &DelaysView::Button_CablingClick);
    // Another room opened: what was chosen for the last one says nothing of it.
    connect(&FModel, &RoomModel::Changed, this, [this](const RoomChange &change) {
        if (change.kind == RoomChange::Reset)
            *FChoice = SwitchBasis{};
    });
    connect(CheckBox_Delays, &QCheckBox::toggled, this, &DelaysView::CheckBox_DelaysClick);
}

DelaysView::~DelaysView() = default;

bool DelaysView::Shown() const
{
    return CheckBox_Delays->isChecked();
}

void DelaysView::CheckBox_DelaysClick(bool checked)
{
    // The figure is not refreshed here: PaintHatch does that, and it returns early while the box
    // is unticked.
    UserSettings::SetValue(QString::fromLatin1(SettingKey), checked);
    Label_Delays->setVisible(checked);
    FRepaint();
}

void DelaysView::Button_CablingClick()
{
    // The dialog gets the view's own cache and SwitchBasis, so geometry already computed is used
    // again and both work on one record of how the switches were chosen.
    CablingDialog dialog(FModel, FCache, FWindow, FChoice.get());
    if (DialogAttachment)
        DialogAttachment(dialog);
    RunModal(dialog);
}

void DelaysView::PaintHatch(QImage &image, const PlotFrame &frame)
{
    if (!Shown())
        return;
    const RoomState &room = FModel.State();
    // The repeated calls to Figures below cost little, since room and plan do not change in
    // between and the cache answers from its stored result.
    QString figure = DelaysFigureText(room, FCache);
    if (FChoice->StaleRule(room) != SwitchBasis::Rule::None && room.Cabling &&
        FCache.Figures(room, *room.Cabling).DelayInRange && !FCache.Figures(room, *room.Cabling).TooCrowded)
        figure += QLatin1Char(' ') + StaleMark;
    // The full text is kept even if the label has to cut it, so that a later fit in a wider view
    // can show all of it.
    FFigure = figure;
    FitFigure();
    if (!room.Cabling)
        return;
    const WindowDelayFigures &f = FCache.Figures(room, *room.Cabling);
    // Geometry is asked before Floor, which belongs to the last geometry made. For the same room
    // it rebuilds nothing, so f stays valid.
    if (const DelayGeometry *geometry = FCache.Geometry(room); geometry && f.DelayInRange)
        DrawDelayHatch(image, frame, *geometry, f.Offsets, f.Limit, FCache.Floor());
}

void DelaysView::PaintTransmitter(QImage &image, const PlotFrame &frame)
{
    // Does not depend on the check box: a room with cabling shows its transmitter even with the
    // hatch off.
    if (const auto &plan = FModel.State().Cabling)
        DrawTransmitter(image, frame, plan->TransmitterX, plan->TransmitterY);
}

void DelaysView::LayOutFigures()
{
    // The window's face where the text fits, else the row's smaller one (a
    // switch typed far beyond the rule makes a long figure).
    if (Label_Delays->text() != FShown)
        FFigure = Label_Delays->text(); // set from outside
    FitFigure();
}

void DelaysView::FitFigure()
{
    const bool stale = FFigure.endsWith(StaleMark);
    FitFigureLabel(Label_Delays, QRect(FigureLeft, RowTop, FigureRight - FigureLeft + 1, RowHeight), FFigure,
                   {FWindow->font(), SmallFont(true), SmallFont(false)},
                   stale ? QStringLiteral("The switches were chosen for other cable lengths: click \"%1\" (or use "
                                          "Cabling...) to choose them again for the cables as they are now.")
                               .arg(StaleMark)
                         : FigureDescription,
                   stale ? StaleMark : QString());
    // Read back from the label after fitting, so that LayOutFigures does not take this view's own
    // text for one set from outside.
    FShown = Label_Delays->text();
}

void DelaysView::ChooseAgain()
{
    const RoomState &room = FModel.State();
    // The click may come after the switches have been brought up to date; then there is no stale
    // rule and nothing to do.
    const SwitchBasis::Rule rule = FChoice->StaleRule(room);
    if (rule == SwitchBasis::Rule::None)
        return;
    if (const auto settings = RuleSettingsNow(rule, room, FCache)) {
        // Recording follows SetCabling so that the choice is tied to the state that already holds
        // the new switches. If no settings can be had, the model and the record stay as they were.
        FModel.SetCabling(WithSwitches(room, *settings));
        FChoice->Record(rule, FModel.State());
        FRepaint();
    }
}
