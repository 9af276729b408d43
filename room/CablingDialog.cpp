/*
 * Shows and edits the cabling held in the room model: header boxes, a scrolled list of radiator
 * rows, and two rules that set the switches. An edit takes the plan from PlanShown, changes one
 * value and stores it with SetCabling; the model's Changed signal then reaches RoomChanged, which
 * places the rows again and starts a short timer for the figures. SwitchBasis remembers the cables
 * and delay for which a rule set the switches, so that ShowStale can offer the rule again once
 * they differ. The row widgets are a small pool that PlaceRows binds to the radiators in view.
 */
#include "room/CablingDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "cabling/BestSettings.h"
#include "platform/NumberText.h"
#include "platform/ScreenPlacement.h"
#include "room/CablingRow.h"
#include "room/DelayFigureCache.h"
#include "stdctrls/TRxSpinEdit.h"

namespace {

constexpr int RowsTop = 82;
constexpr int RowsWidth = 402;
constexpr double MaxLimit = 100000;
// The boxes above the rows and the figures and buttons below them.
constexpr int AboveRows = RowsTop;
// The gap above the figures, the step from their top to the buttons' top, the button height and
// the bottom margin, 83 pixels in all. The constructor places the widgets by the same steps, so
// both have to change together.
constexpr int BelowRows = 8 + 42 + 25 + 8;

// Positions are fixed by hand without a layout, so the label is given the size of its text here.
// The parent owns it.
QLabel *MakeLabel(QWidget *parent, const QString &text, int left, int top)
{
    auto *label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

} // namespace

// Rounds down so that no row is cut: a height of 400 leaves 400 - 82 - 83 = 235 pixels for rows.
// One row is kept even where the height is too small for it, and a tall screen gets no more than
// ViewRows.
int CablingRowsFitting(int clientHeight)
{
    return std::clamp((clientHeight - AboveRows - BelowRows) / CablingRow::Height, 1, CablingDialog::ViewRows);
}

// A copy of the room's plan, or a default plan where it has no cabling, with exactly one entry per
// radiator. The dialog indexes Radiators by the radiator's place in the room's list and depends on
// that size.
CablingPlan PlanShown(const RoomState &room)
{
    CablingPlan plan = room.Cabling.value_or(CablingPlan{});
    plan.Radiators.resize(room.RadiatorList.size());
    return plan;
}

namespace {

// Typed and estimated lengths alike, so a changed estimate counts as a changed cable in
// SwitchBasis.
std::vector<double> EffectiveCables(const RoomState &room)
{
    return CableMetres(RadiatorCables(room, PlanShown(room)));
}

std::vector<std::optional<std::int32_t>> Switches(const RoomState &room)
{
    const CablingPlan plan = PlanShown(room);
    std::vector<std::optional<std::int32_t>> switches;
    switches.reserve(plan.Radiators.size());
    for (const CablingEntry &entry : plan.Radiators)
        switches.push_back(entry.Switch);
    return switches;
}

// Bit for bit, so that a NaN length (no number in the file) compares as itself.
bool SameBits(const std::vector<double> &a, const std::vector<double> &b)
{
    // The sizes are compared first because this form of std::equal reads as many elements of b as
    // a has. x != x is true for a NaN alone.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](double x, double y) { return x == y || (x != x && y != y); });
}

} // namespace

// Has to be called once the room holds the new switches, because it reads them from there along
// with the cables and the delay they were made for. When Kept choices are stored the oldest makes
// way.
void SwitchBasis::Record(Rule rule, const RoomState &room)
{
    if (FChoices.size() == Kept)
        FChoices.erase(FChoices.begin());
    FChoices.push_back({rule, Switches(room), EffectiveCables(room), PlanShown(room).DelayPerMeter});
}

// Names the rule that set the present switches if the cables or the delay have changed since, else
// None. Switches that match no kept choice, as after an edit by hand or a change in the number of
// radiators, give None too.
SwitchBasis::Rule SwitchBasis::StaleRule(const RoomState &room) const
{
    if (FChoices.empty() || !room.Cabling)
        return Rule::None;
    const auto switches = Switches(room);
    // Newest first, and the first choice with these switches decides. Older ones are worth keeping
    // because undo can bring back the switches of an earlier click.
    for (auto c = FChoices.rbegin(); c != FChoices.rend(); ++c) {
        if (c->Switches != switches)
            continue;
        const double delay = room.Cabling->DelayPerMeter;
        // Without the second test a NaN delay would count as changed each time, as NaN is not
        // equal to itself.
        const bool sameDelay = delay == c->DelayPerMeter || (std::isnan(delay) && std::isnan(c->DelayPerMeter));
        return sameDelay && SameBits(EffectiveCables(room), c->Cables) ? Rule::None : c->Made;
    }
    return Rule::None;
}

// Works out the settings without storing them, and returns none where the rule cannot be applied.
// SetSwitches is what puts them into the model.
std::optional<RuleSettings> RuleSettingsNow(SwitchBasis::Rule rule, const RoomState &room, DelayFigureCache &cache)
{
    const CablingPlan plan = PlanShown(room);
    switch (rule) {
    case SwitchBasis::Rule::ByCable: {
        const std::vector<CableLength> cables = RadiatorCables(room, plan);
        // The figures below the rows say why there is no rule.
        if (!DelayPerMeterInRange(plan.DelayPerMeter) || FirstTooLongCable(cables))
            return std::nullopt;
        return OneTransmitterSettings(plan.DelayPerMeter, CableMetres(cables));
    }
    case SwitchBasis::Rule::Best: {
        // Override cursors stack, so each one set needs its restore, and that has to come before
        // the return.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto best = cache.Best(room, plan);
        QApplication::restoreOverrideCursor();
        return best;
    }
    case SwitchBasis::Rule::None:
        break;
    }
    return std::nullopt;
}

// Returns the room's plan with its switches replaced and leaves the room as it is. An empty
// setting clears the switch, and radiators beyond the end of settings keep theirs. Values are
// clamped before they are narrowed to 32 bits: 3000000000 becomes 2147483647 and -4 becomes 0.
CablingPlan WithSwitches(const RoomState &room, const RuleSettings &settings)
{
    CablingPlan plan = PlanShown(room);
    for (std::size_t n = 0; n < plan.Radiators.size() && n < settings.size(); ++n) {
        const auto &s = settings[n];
        plan.Radiators[n].Switch = s ? std::optional<std::int32_t>(std::int32_t(
                                           std::clamp<std::int64_t>(*s, 0, std::numeric_limits<std::int32_t>::max())))
                                     : std::nullopt;
    }
    return plan;
}

// Gives the worst delay and the share of the room above the limit, or a single sentence with the
// first reason found why there are no figures. Both come from the cache, for the plan as shown.
QString CablingFiguresText(const RoomState &room, DelayFigureCache &cache)
{
    const CablingPlan plan = PlanShown(room);
    const WindowDelayFigures &f = cache.Figures(room, plan);
    if (!f.DelayInRange)
        return QStringLiteral("The delay per metre must lie %1.").arg(DelayRangeBetweenText());
    if (f.AreaTooLarge)
        return QStringLiteral("The delay figures cannot be computed: the room's area is too large.");
    if (f.TooCrowded)
        return QStringLiteral("Too many overlapping radiators for the delay figures.");
    // TooLongCable counts radiators from 0, the sentence from 1.
    if (f.TooLongCable)
        return QStringLiteral("The cable of radiator %1 is too long for the delay figures (at most %2 m).")
            .arg(*f.TooLongCable + 1)
            .arg(FormatProjectReal(MaxCableMetres, u'.'));
    // ShowStale looks for " ns" right before the line break and puts its note there, so a change
    // to this wording has to be made there too.
    return WorstDelayText(f.Worst.Ns) +
           QStringLiteral("\nAbove %1 ns: %2 % of the room")
               .arg(FormatProjectReal(plan.MaxDelayDifference, u'.'), QString::number(f.SharePercent, 'f', 2));
}

// Makes the widgets, then the connections, then fills them. PlaceRows may create rows and chain
// the tab order through the header boxes and the buttons, so it must not run before those exist.
// Where the caller passes no choice, FOwnChoice takes its place.
CablingDialog::CablingDialog(RoomModel &model, DelayFigureCache &cache, QWidget *parent, SwitchBasis *choice)
    : QDialog(parent), FModel(model), FCache(cache), FChoice(choice ? *choice : FOwnChoice)
{
    setWindowTitle(QStringLiteral("Cabling"));

    Label_Delay = MakeLabel(this, QStringLiteral("Delay (ns/m)"), 8, 6);
    Label_TransmitterX = MakeLabel(this, QStringLiteral("Transmitter X"), 112, 6);
    Label_TransmitterY = MakeLabel(this, QStringLiteral("Transmitter Y"), 216, 6);
    Label_Limit = MakeLabel(this, QStringLiteral("Limit (ns)"), 320, 6);
    RxSpinEdit_Delay =
        TRxSpinEdit::Create(this, {8, 24, 97, 24}, TRxSpinEdit::vtFloat, 2, MinDelayPerMeter, MaxDelayPerMeter, 0.1);
    // The upper bound of 200 for X and Y holds just until ShowHeader, at the end of this
    // constructor, sets the room's own length and width.
    RxSpinEdit_TransmitterX = TRxSpinEdit::Create(this, {112, 24, 97, 24}, TRxSpinEdit::vtFloat, 2, 0, 200, 0.1);
    RxSpinEdit_TransmitterY = TRxSpinEdit::Create(this, {216, 24, 97, 24}, TRxSpinEdit::vtFloat, 2, 0, 200, 0.1);
    RxSpinEdit_Limit = TRxSpinEdit::Create(this, {320, 24, 97, 24}, TRxSpinEdit::vtFloat, 1, 0, MaxLimit, 5);

    Label_Radiator = MakeLabel(this, QStringLiteral("No."), 8, 60);
    Label_Radiator->setGeometry(8, 60, 48, Label_Radiator->height());
    Label_Radiator->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label_Cable = MakeLabel(this, QStringLiteral("Cable (m)"), 64, 60);
    Label_Switch = MakeLabel(this, QStringLiteral("Switch"), 210, 60);

    // A small screen at a large scale factor would put the buttons and the
    // figures below its edge: fewer rows are in view there instead.
    FViewRows = CablingRowsFitting(HeightInsideScreen(*this, AboveRows + ViewRows * CablingRow::Height + BelowRows,
                                                      AboveRows + CablingRow::Height + BelowRows));
    Panel_Rows = new QWidget(this);
    Panel_Rows->setGeometry(8, RowsTop, RowsWidth, FViewRows * CablingRow::Height);
    ScrollBar_Rows = new QScrollBar(Qt::Vertical, this);
    ScrollBar_Rows->setGeometry(8 + RowsWidth + 4, RowsTop, 16, FViewRows * CablingRow::Height);

    // Everything from here down hangs on the number of rows in view.
    const int below = RowsTop + FViewRows * CablingRow::Height + 8;
    Label_Figures = new QLabel(this);
    Label_Figures->setGeometry(8, below, 420, 34);
    Label_Figures->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Button_ByCable = new QPushButton(QStringLiteral("&By cable"), this);
    Button_ByCable->setGeometry(8, below + 42, 89, 25);
    Button_ByCable->setToolTip(QStringLiteral("Sets every switch so that all radiators send in step at the "
                                              "transmitter's end: the longest cable gets 00."));
    Button_Best = new QPushButton(QStringLiteral("B&est"), this);
    Button_Best->setGeometry(104, below + 42, 89, 25);
    Button_Best->setToolTip(QStringLiteral("Sets the switches 00 to 99 that make the worst delay difference on "
                                           "the floor as small as it can be."));
    Button_Close = new QPushButton(QStringLiteral("Close"), this);
    Button_Close->setGeometry(8 + RowsWidth + 20 - 89, below + 42, 89, 25);
    // In the free space between Best and Close.
    Button_Again = new QPushButton(this);
    Button_Again->setGeometry(200, below + 42, 134, 25);
    Button_Again->hide();
    setFixedSize(8 + RowsWidth + 20 + 8, below - 8 + BelowRows);
    // Enter in a box ends the typing there; it presses no button, least of
    // all one that sets every switch.
    for (QPushButton *button : {Button_ByCable, Button_Best, Button_Close, Button_Again})
        button->setAutoDefault(false);

    Timer_Figures = new QTimer(this);
    Timer_Figures->setInterval(200);
    Timer_Figures->setSingleShot(true);

    for (TRxSpinEdit *box : {RxSpinEdit_Delay, RxSpinEdit_TransmitterX, RxSpinEdit_TransmitterY, RxSpinEdit_Limit}) {
        connect(box, &TRxSpinEdit::OnChange, this, &CablingDialog::RxSpinEdit_Change);
        box->installEventFilter(this);
    }
    Panel_Rows->installEventFilter(this);
    AddUndoShortcuts(this, FModel.UndoStack());
    // Scrolling moves no widgets out of view: the same rows are bound to other radiators, with
    // their texts taken from the plan.
    connect(ScrollBar_Rows, &QScrollBar::valueChanged, this, [this] { PlaceRows(false); });
    connect(Button_ByCable, &QPushButton::clicked, this, &CablingDialog::Button_ByCableClick);
    connect(Button_Best, &QPushButton::clicked, this, &CablingDialog::Button_BestClick);
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Again, &QPushButton::clicked, this, &CablingDialog::Button_AgainClick);
    connect(Timer_Figures, &QTimer::timeout, this, &CablingDialog::UpdateFigures);
    connect(&FModel, &RoomModel::Changed, this, &CablingDialog::RoomChanged);

    ShowHeader();
    PlaceRows(false);
    UpdateFigures();
}

CablingDialog::~CablingDialog() = default;

// Finds the row that shows a radiator, or null if it is out of view. Hidden rows of the pool keep
// the index they last had, hence the test for visibility.
CablingRow *CablingDialog::RowAt(int index) const
{
    for (CablingRow *row : FRows)
        if (row->isVisible() && row->Index() == index)
            return row;
    return nullptr;
}

// Scrolls no further than needed: with 8 rows in view from 0, index 8 moves the first row to 1,
// and index 5 moves nothing. A new value places the rows at once through valueChanged, so RowAt
// can find the row right afterwards.
void CablingDialog::ScrollTo(int index)
{
    const int first = ScrollBar_Rows->value();
    if (index < first)
        ScrollBar_Rows->setValue(index);
    else if (index >= first + FViewRows)
        ScrollBar_Rows->setValue(index - FViewRows + 1);
}

// Fills the header boxes from the model. FShowing is up meanwhile, so that RxSpinEdit_Change does
// not take the new bounds and values for typing and store them back.
void CablingDialog::ShowHeader()
{
    const RoomState &room = FModel.State();
    const CablingPlan plan = PlanShown(room);
    FShowing = true;
    // The bounds come before the values, so that a value is shown against the present room. A
    // length that is negative or no number gives a bound of 0, which keeps the range in order for
    // the clamp in RxSpinEdit_Change.
    RxSpinEdit_TransmitterX->SetMaxValue(std::isfinite(room.RoomLength) ? std::max(room.RoomLength, 0.0) : 0);
    RxSpinEdit_TransmitterY->SetMaxValue(std::isfinite(room.RoomWidth) ? std::max(room.RoomWidth, 0.0) : 0);
    const std::pair<TRxSpinEdit *, double> boxes[] = {{RxSpinEdit_Delay, plan.DelayPerMeter},
                                                      {RxSpinEdit_TransmitterX, plan.TransmitterX},
                                                      {RxSpinEdit_TransmitterY, plan.TransmitterY},
                                                      {RxSpinEdit_Limit, plan.MaxDelayDifference}};
    for (const auto &[box, value] : boxes)
        box->ShowHeldValue(value);
    FShowing = false;
}

// Binds the pool of rows to the radiators from the scroll position on, adding rows until the view
// is filled. With keepTexts a row that stays on its radiator keeps the text as typed, so a
// half-typed number is not rewritten under the cursor.
void CablingDialog::PlaceRows(bool keepTexts)
{
    const RoomState &room = FModel.State();
    const int count = RowCount();
    // A smaller range can move the scroll value, which calls this method again through
    // valueChanged. The value is therefore read only after the range is set.
    ScrollBar_Rows->setRange(0, std::max(0, count - FViewRows));
    ScrollBar_Rows->setPageStep(FViewRows);
    ScrollBar_Rows->setVisible(count > FViewRows);
    const int first = ScrollBar_Rows->value();
    const int shown = std::min(FViewRows, count - first);
    while (int(FRows.size()) < shown) {
        auto *row = new CablingRow(Panel_Rows);
        connect(row, &CablingRow::CableEdited, this, &CablingDialog::CableEdited);
        connect(row, &CablingRow::SwitchEdited, this, &CablingDialog::SwitchEdited);
        for (QWidget *box : {static_cast<QWidget *>(row->Edit_Cable), static_cast<QWidget *>(row->Edit_Switch)})
            box->installEventFilter(this);
        FRows.push_back(row);
        ChainTabOrder();
    }
    if (shown <= 0) {
        for (CablingRow *row : FRows)
            row->hide();
        return;
    }
    // The estimates and the rule's settings of the rows in view: the rule
    // needs the longest cable of all.
    const CablingPlan plan = PlanShown(room);
    const std::vector<CableLength> cables = RadiatorCables(room, plan);
    const RuleSettings rule = RoomRuleSettings(plan.DelayPerMeter, cables);
    for (int k = 0; k < int(FRows.size()); ++k) {
        CablingRow *row = FRows[std::size_t(k)];
        // A row without a radiator is hidden and not deleted; it serves again when radiators are
        // added.
        if (k >= shown) {
            row->hide();
            continue;
        }
        const int index = first + k;
        // A row that moves to another radiator leaves its typing run.
        if (row->Index() != index && (row->Edit_Cable->hasFocus() || row->Edit_Switch->hasFocus()))
            FTyping.End();
        // The row still has its former index while the arguments are worked out, so the last one
        // tells whether it stays on its radiator. The typing check above needs that former index
        // as well and has to come before Bind.
        row->Bind(index, plan.Radiators[std::size_t(index)], cables[std::size_t(index)], rule[std::size_t(index)],
                  keepTexts && row->Index() == index);
        row->move(0, k * CablingRow::Height);
        row->show();
    }
    Panel_Rows->setFixedHeight(std::min(count, FViewRows) * CablingRow::Height);
}

void CablingDialog::ChainTabOrder()
{
    // The header's boxes, the rows top to bottom, then the buttons left to
    // right: rows made later would otherwise come after the buttons.
    QWidget *previous = RxSpinEdit_Limit;
    for (CablingRow *row : FRows) {
        setTabOrder(previous, row->Edit_Cable);
        setTabOrder(row->Edit_Cable, row->Edit_Switch);
        previous = row->Edit_Switch;
    }
    // Button_Again is chained even while hidden, since Qt passes over hidden widgets; it then has
    // its place as soon as it is shown.
    for (QWidget *button : {Button_ByCable, Button_Best, Button_Again, Button_Close}) {
        setTabOrder(previous, button);
        previous = button;
    }
}

// Brings the figures up to date at once. A pending timer is stopped so that the same work is not
// done twice, and ShowStale comes after the new text because it adds its note to what the label
// holds.
void CablingDialog::UpdateFigures()
{
    Timer_Figures->stop();
    Label_Figures->setText(CablingFiguresText(FModel.State(), FCache));
    ShowStale();
    // The window leaves typed changes to the view that typed them.
    FModel.RequestRepaint();
}

void CablingDialog::RoomChanged(const RoomChange &change)
{
    // Typing comes from this dialog's boxes, which show it already; the
    // rows' estimates and the rule's settings follow it. Undo, redo and the
    // plot's gestures are shown whole.
    if (!change.Typed)
        ShowHeader();
    PlaceRows(change.Typed);
    // A running timer is left alone, not restarted, so during steady typing the figures still
    // follow about every 200 ms instead of waiting for a pause.
    if (!Timer_Figures->isActive())
        Timer_Figures->start();
}

// Serves the four header boxes and finds out by sender() which one changed, so it does nothing
// when called directly rather than by a signal.
void CablingDialog::RxSpinEdit_Change()
{
    if (FShowing)
        return;
    auto *box = qobject_cast<TRxSpinEdit *>(sender());
    if (!box)
        return;
    const RoomState &room = FModel.State();
    CablingPlan plan = PlanShown(room);
    // Stored within the box's range while it is typed into: the file never
    // holds a delay the switch rule refuses.
    const double value = std::clamp(box->Value(), box->MinValue(), box->MaxValue());
    if (box == RxSpinEdit_Delay)
        plan.DelayPerMeter = value;
    else if (box == RxSpinEdit_TransmitterX)
        plan.TransmitterX = value;
    else if (box == RxSpinEdit_TransmitterY)
        plan.TransmitterY = value;
    else
        plan.MaxDelayDifference = value;
    // A value that changes nothing is not stored. A room without cabling skips this test, so the
    // first edit gives it a plan even if that equals the default.
    if (room.Cabling && plan == *room.Cabling)
        return;
    // The key is taken for the box, so that a run of typing in one box is told apart from typing
    // in the next.
    FModel.SetCabling(plan, FTyping.KeyFor(box, FModel), true);
}

// Stores a typed cable length. The index comes from the row and is checked against the present
// plan, which may have fewer radiators. The typing key belongs to the row's cable box, or to the
// dialog if no row sent the signal.
void CablingDialog::CableEdited(int index, const QString &text)
{
    CablingPlan plan = PlanShown(FModel.State());
    if (index < 0 || index >= int(plan.Radiators.size()))
        return;
    plan.Radiators[std::size_t(index)].CableLength = ParseCableText(text);
    const auto *row = qobject_cast<CablingRow *>(sender());
    FModel.SetCabling(plan, FTyping.KeyFor(row ? static_cast<QObject *>(row->Edit_Cable) : this, FModel), true);
}

// Works as CableEdited does, but keys the typing to the switch box, so that the two boxes of a row
// stay separate runs.
void CablingDialog::SwitchEdited(int index, const QString &text)
{
    CablingPlan plan = PlanShown(FModel.State());
    if (index < 0 || index >= int(plan.Radiators.size()))
        return;
    plan.Radiators[std::size_t(index)].Switch = ParseSwitchText(text);
    const auto *row = qobject_cast<CablingRow *>(sender());
    FModel.SetCabling(plan, FTyping.KeyFor(row ? static_cast<QObject *>(row->Edit_Switch) : this, FModel), true);
}

// The order matters: the typing run ends first, so the new switches do not join it. Record reads
// the switches from the model and so follows SetCabling, and UpdateFigures follows Record, or its
// ShowStale would judge the new switches by older choices.
void CablingDialog::SetSwitches(const RuleSettings &settings, SwitchBasis::Rule rule)
{
    FTyping.End();
    FModel.SetCabling(WithSwitches(FModel.State(), settings));
    FChoice.Record(rule, FModel.State());
    UpdateFigures();
}

// Shows or hides the button that repeats a rule, and marks the figures while the switches belong
// to other cables. It expects the label to hold fresh figures, as the note is not taken out here.
void CablingDialog::ShowStale()
{
    const SwitchBasis::Rule stale = FChoice.StaleRule(FModel.State());
    if (stale == SwitchBasis::Rule::None) {
        Button_Again->hide();
        return;
    }
    const bool best = stale == SwitchBasis::Rule::Best;
    Button_Again->setText(best ? QStringLiteral("Best &again") : QStringLiteral("By cable &again"));
    Button_Again->setToolTip(
        QStringLiteral("The switches were set by %1 for other cable lengths. This sets them again for the cables as "
                       "they are now.")
            .arg(best ? QStringLiteral("Best") : QStringLiteral("By cable")));
    // Goes in before the line break: " ns" at the end of the first line becomes " ns, switches for
    // other cables". A text without that spot, such as a reason for having no figures, stays as it
    // is.
    Label_Figures->setText(
        Label_Figures->text().replace(QStringLiteral(" ns\n"), QStringLiteral(" ns, switches for other cables\n")));
    Button_Again->show();
}

// Where the rule cannot be applied nothing changes, and the text below the rows already gives the
// reason.
void CablingDialog::Button_ByCableClick()
{
    if (const auto settings = RuleSettingsNow(SwitchBasis::Rule::ByCable, FModel.State(), FCache))
        SetSwitches(*settings, SwitchBasis::Rule::ByCable);
}

// The search may find no settings; the figures are then refreshed at once, without waiting for the
// timer.
void CablingDialog::Button_BestClick()
{
    if (const auto best = RuleSettingsNow(SwitchBasis::Rule::Best, FModel.State(), FCache))
        SetSwitches(*best, SwitchBasis::Rule::Best);
    else
        UpdateFigures(); // says why there are none
}

// Asks for the stale rule anew, as the room may have changed since the button was shown. The click
// it passes on records a new choice for the present cables, and the button hides again.
void CablingDialog::Button_AgainClick()
{
    const SwitchBasis::Rule rule = FChoice.StaleRule(FModel.State());
    if (rule == SwitchBasis::Rule::Best)
        Button_BestClick();
    else if (rule == SwitchBasis::Rule::ByCable)
        Button_ByCableClick();
}

bool CablingDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel_Rows && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // One notch of a usual wheel is 120 units and so moves three rows. Turning the wheel away
        // from the user gives a positive delta and scrolls up; the scroll bar keeps the value
        // within its range.
        ScrollBar_Rows->setValue(ScrollBar_Rows->value() - wheel->angleDelta().y() / 40);
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The arrow keys move between rows only from a row's own boxes. For a header box StepRow
        // returns false, and the key goes on to the box.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && StepRow(watched, key == Qt::Key_Up ? -1 : 1))
            return true;
    }
    // The typing tracker sees the events not used above before the base class does.
    return FTyping.Filter(event) || QDialog::eventFilter(watched, event);
}

// Moves the focus to the same column of the row above or below and reports whether the box belongs
// to a row. At the first and last radiator the key is still taken, and the focus stays where it
// is.
bool CablingDialog::StepRow(QObject *box, int step)
{
    for (CablingRow *row : FRows) {
        const bool cable = box == row->Edit_Cable;
        if (!cable && box != row->Edit_Switch)
            continue;
        const int next = row->Index() + step;
        if (next < 0 || next >= RowCount())
            return true;
        // next was worked out before this call because scrolling binds the rows anew. Going down
        // from the last row in view, the target can be the very widget that has the focus, now
        // standing for the next radiator.
        ScrollTo(next);
        if (CablingRow *target = RowAt(next))
            (cable ? target->Edit_Cable : target->Edit_Switch)->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}
