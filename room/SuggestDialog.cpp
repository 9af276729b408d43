/*
 * Lets the user set the limits of a radiator search, runs it on a worker thread and previews the
 * outcome before it is applied. Run() reads the boxes into FOptions and starts the thread; the
 * worker reaches the widgets only through calls queued to the GUI thread, ShowProgress() while it
 * searches and Done() at the end. The request to stop travels the other way, through the atomic
 * behind FStop. A non-null FThread means that a search has not been wound up yet. The room changes
 * only in Apply(), from FOptions and FResult.
 */
#include "room/SuggestDialog.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QThread>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

#include "platform/NumberText.h"
#include "room/RoomModel.h"

namespace {

// Numbers separated by commas, blanks or semicolons.
bool ReadNumbers(const QString &text, std::vector<double> &out)
{
    out.clear();
    // A run of separators counts as one, so "-30, 0, 30" gives three numbers. Blank text gives
    // none and still succeeds; a caller that needs at least one must test for it.
    for (const QString &part : text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        const auto value = ParseProjectReal(part);
        if (!value || !std::isfinite(*value))
            return false;
        out.push_back(*value);
    }
    return true;
}

// Groups separated by semicolons, each of `size` numbers.
bool ReadGroups(const QString &text, std::size_t size, std::vector<std::vector<double>> &out)
{
    out.clear();
    // The semicolon separates groups here, before ReadNumbers() could take it for a blank. With
    // size 3, "1 2 3; 4 5 6" gives two groups, while "1 2; 3" fails on its first.
    for (const QString &group : text.split(u';', Qt::SkipEmptyParts)) {
        std::vector<double> numbers;
        if (group.trimmed().isEmpty())
            continue;
        if (!ReadNumbers(QString(group).replace(u',', u' '), numbers) || numbers.size() != size)
            return false;
        out.push_back(numbers);
    }
    return true;
}

// Range and decimals are set before the value because QDoubleSpinBox clamps and rounds a value as
// it is set. The box has no parent yet; the layout it is added to gives it one.
QDoubleSpinBox *Spin(double lo, double hi, double value, int decimals, const QString &suffix)
{
    auto *spin = new QDoubleSpinBox;
    spin->setRange(lo, hi);
    spin->setDecimals(decimals);
    spin->setValue(value);
    spin->setSuffix(suffix);
    return spin;
}

// The room from above: floor, targets (unreachable ones red), obstacles and the suggested radiators.
class PreviewWidget : public QWidget
{
public:
    PreviewWidget(const RoomModel &model, const std::optional<PlacementResult> &result) : FModel(model), FResult(result)
    {
        setMinimumSize(360, 240);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const RoomState &room = FModel.State();
        // At least 1 m each way, so that the scale never divides by zero.
        const double L = std::max(1.0, room.RoomLength), W = std::max(1.0, room.RoomWidth);
        // One scale for both axes keeps the proportions, with at least 10 pixels free on each
        // side. A 40 x 30 m room in a 360 x 240 widget gets min(8.5, 7.33) = 7.33 pixels per
        // metre, left 33.3 and bottom 230, so Y 30 lands at pixel 10.
        const double scale = std::min((width() - 20) / L, (height() - 20) / W);
        // Centred: the widget is as tall as the choices beside it.
        const double left = (width() - L * scale) / 2, bottom = (height() + W * scale) / 2;
        const auto at = [&](double x, double y) { return QPointF(left + x * scale, bottom - y * scale); };
        const Venue venue = room.Venue.value_or(Venue{});
        QPolygonF floor;
        for (const auto &c : VenueFloor(venue, room.RoomLength, room.RoomWidth))
            floor << at(c.X, c.Y);
        p.setPen(QPen(Qt::black, 1));
        p.drawPolygon(floor);
        p.setBrush(Qt::gray);
        for (const auto &o : venue.Obstacles) {
            QPolygonF poly;
            for (const auto &c : o.Corners)
                poly << at(c.X, c.Y);
            p.drawPolygon(poly);
        }
        if (!FResult)
            return;
        // Unreachable lists indices into Targets; one flag per target saves searching that list
        // for each dot.
        std::vector<char> unreachable(FResult->Targets.size(), 0);
        for (std::size_t t : FResult->Unreachable)
            unreachable[t] = 1;
        p.setPen(Qt::NoPen);
        for (std::size_t t = 0; t < FResult->Targets.size(); ++t) {
            p.setBrush(unreachable[t] ? QColor(Qt::red) : QColor(0, 150, 0));
            p.drawEllipse(at(FResult->Targets[t].X, FResult->Targets[t].Y), 1.5, 1.5);
        }
        p.setPen(QPen(Qt::blue, 2));
        p.setBrush(Qt::blue);
        for (const auto &r : FResult->Radiators) {
            const QPointF c = at(r.PosX, r.PosY);
            p.drawEllipse(c, 3, 3);
            // A 12 pixel stroke shows the aim in plan; the sine is negated because screen Y points
            // down.
            p.drawLine(c, c + QPointF(12 * std::cos(r.Alpha), -12 * std::sin(r.Alpha)));
        }
    }

private:
    const RoomModel &FModel;
    const std::optional<PlacementResult> &FResult;
};

} // namespace

SuggestDialog::SuggestDialog(RoomModel &model, QWidget *parent) : QDialog(parent), FModel(model)
{
    setWindowTitle(QStringLiteral("Suggest radiators"));
    const RoomState &room = model.State();
    Spin_Margin = Spin(-20, 40, DefaultPlacementMarginDb, 1, QStringLiteral(" dB"));
    // A room lower than the default mount height starts with its own height here, so the lowest
    // mount does not begin above the highest.
    Spin_MinHeight = Spin(0.1, 50, std::min(DefaultMinMountHeight, room.RoomHeight), 2, QStringLiteral(" m"));
    Spin_MaxHeight = Spin(0.1, 50, room.RoomHeight, 2, QStringLiteral(" m"));
    Edit_Angles = new QLineEdit(QStringLiteral("-30, 0, 30"));
    Edit_Tilts = new QLineEdit(QStringLiteral("20, 35, 50"));
    Edit_Excluded = new QLineEdit;
    Edit_Excluded->setPlaceholderText(QStringLiteral("wall numbers, e.g. 1, 3"));
    Edit_Lines = new QLineEdit;
    Edit_Lines->setPlaceholderText(QStringLiteral("x1 y1 x2 y2 height; ..."));
    Edit_Points = new QLineEdit;
    Edit_Points->setPlaceholderText(QStringLiteral("x y height; ..."));
    const double tx = room.Cabling ? room.Cabling->TransmitterX : 0, ty = room.Cabling ? room.Cabling->TransmitterY : 0;
    Spin_TransmitterX = Spin(-1000, 1000, tx, 2, QStringLiteral(" m"));
    Spin_TransmitterY = Spin(-1000, 1000, ty, 2, QStringLiteral(" m"));
    Radio_Replace = new QRadioButton(QStringLiteral("Re&place the radiators"));
    Radio_Add = new QRadioButton(QStringLiteral("A&dd to them"));
    Radio_Replace->setChecked(true);
    Progress = new QProgressBar;
    Progress->setRange(0, 1000);
    Label_Status = new QLabel(QStringLiteral("Not run yet."));
    Button_Run = new QPushButton(QStringLiteral("&Run"));
    Button_Stop = new QPushButton(QStringLiteral("&Stop"));
    Button_Apply = new QPushButton(QStringLiteral("&Apply"));
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"));
    Button_Stop->setEnabled(false);
    Button_Apply->setEnabled(false);
    Preview = new PreviewWidget(model, FResult);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Margin"), Spin_Margin);
    form->addRow(QStringLiteral("Lo&west mount"), Spin_MinHeight);
    form->addRow(QStringLiteral("&Highest mount"), Spin_MaxHeight);
    form->addRow(QStringLiteral("Hori&zontal angles (degrees from the wall's normal)"), Edit_Angles);
    form->addRow(QStringLiteral("&Tilts (degrees)"), Edit_Tilts);
    form->addRow(QStringLiteral("Excl&uded walls (1 = the first wall)"), Edit_Excluded);
    form->addRow(QStringLiteral("Mount &lines"), Edit_Lines);
    form->addRow(QStringLiteral("Mount p&oints"), Edit_Points);
    form->addRow(QStringLiteral("Transmitter &X"), Spin_TransmitterX);
    form->addRow(QStringLiteral("Transmitter &Y"), Spin_TransmitterY);
    form->addRow(Radio_Replace);
    form->addRow(Radio_Add);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button_Run);
    buttons->addWidget(Button_Stop);
    buttons->addStretch();
    buttons->addWidget(Button_Apply);
    buttons->addWidget(Button_Cancel);
    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(Progress);
    left->addWidget(Label_Status);
    left->addLayout(buttons);
    auto *top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addWidget(Preview, 1);

    connect(Button_Run, &QPushButton::clicked, this, &SuggestDialog::Run);
    connect(Button_Stop, &QPushButton::clicked, this, &SuggestDialog::Stop);
    connect(Button_Apply, &QPushButton::clicked, this, &SuggestDialog::Apply);
    connect(Button_Cancel, &QPushButton::clicked, this, &SuggestDialog::reject);
}

// The worker captures this, so it has to end before the dialog goes: the flag asks it to stop and
// wait() blocks until it has.
SuggestDialog::~SuggestDialog()
{
    if (FStop)
        *FStop = true;
    if (FThread) {
        FThread->wait();
        delete FThread;
    }
}

bool SuggestDialog::ReadOptions(SuggestOptions &options, QString *problem) const
{
    const auto fail = [problem](const QString &sentence) {
        if (problem)
            *problem = sentence;
        return false;
    };
    options = SuggestOptions{};
    options.MarginDb = Spin_Margin->value();
    options.MinHeight = Spin_MinHeight->value();
    options.MaxHeight = Spin_MaxHeight->value();
    if (options.MaxHeight < options.MinHeight)
        return fail(QStringLiteral("The highest mount is below the lowest."));
    if (!ReadNumbers(Edit_Angles->text(), options.AnglesDeg) || options.AnglesDeg.empty())
        return fail(QStringLiteral("The horizontal angles are not numbers."));
    if (!ReadNumbers(Edit_Tilts->text(), options.TiltsDeg) || options.TiltsDeg.empty())
        return fail(QStringLiteral("The tilts are not numbers."));
    std::vector<double> walls;
    if (!ReadNumbers(Edit_Excluded->text(), walls))
        return fail(QStringLiteral("The excluded walls are not wall numbers."));
    const std::size_t wallCount = SuggestWalls(FModel.State()).size();
    for (double w : walls) {
        // Tested before the cast, since a negative double cannot be converted to an unsigned type.
        // The user counts walls from 1 and the options from 0, so a typed 3 is stored as 2.
        if (w != std::floor(w) || w < 1 || w > double(wallCount))
            return fail(QStringLiteral("The room has walls 1 to %1.").arg(wallCount));
        options.ExcludedWalls.push_back(std::size_t(w) - 1);
    }
    std::vector<std::vector<double>> groups;
    if (!ReadGroups(Edit_Lines->text(), 5, groups))
        return fail(QStringLiteral("A mount line takes x1 y1 x2 y2 height."));
    for (const auto &g : groups)
        options.Lines.push_back({{g[0], g[1]}, {g[2], g[3]}, g[4]});
    if (!ReadGroups(Edit_Points->text(), 3, groups))
        return fail(QStringLiteral("A mount point takes x y height."));
    for (const auto &g : groups)
        options.Points.push_back({g[0], g[1], g[2]});
    options.Transmitter = VenuePoint{Spin_TransmitterX->value(), Spin_TransmitterY->value()};
    options.Replace = Radio_Replace->isChecked();
    return true;
}

void SuggestDialog::Run()
{
    // One search at a time: FThread is reset only once the worker has ended.
    if (FThread)
        return;
    QString problem;
    if (!ReadOptions(FOptions, &problem)) {
        Label_Status->setText(problem);
        return;
    }
    // Built here on the GUI thread and copied into the worker's lambda, which so reads neither the
    // model nor the boxes itself.
    const PlacementInput input = MakePlacementInput(FModel.State(), FOptions);
    FResult.reset();
    Preview->update();
    emit LayoutChanged();
    Button_Apply->setEnabled(false);
    Button_Run->setEnabled(false);
    Button_Stop->setEnabled(true);
    Progress->setValue(0);
    Label_Status->setText(QStringLiteral("Searching..."));
    // Each run gets a fresh flag, or an earlier Stop would end it at once. The lambda holds its
    // own shared pointer, so the flag lives as long as the worker needs it.
    FStop = std::make_shared<std::atomic<bool>>(false);
    const auto stop = FStop;
    FThread = QThread::create([this, input, stop] {
        auto shown = std::chrono::steady_clock::time_point{};
        const PlacementResult result = SuggestPlacement(input, [this, stop, &shown](const PlacementProgress &p) {
            // A few updates a second: the search asks far more often.
            const auto now = std::chrono::steady_clock::now();
            // Calls within 50 ms of the last report are not shown, but they still answer whether
            // to go on, so the throttle does not delay a stop.
            if (now - shown < std::chrono::milliseconds(50))
                return !*stop;
            shown = now;
            // Widgets may be used only on the GUI thread, hence the queued call with a copy of p.
            // Here -1 stands for no lower bound.
            QMetaObject::invokeMethod(
                this, [this, p] { ShowProgress(p.Done, p.BestCount, p.Bound.value_or(-1)); }, Qt::QueuedConnection);
            return !*stop;
        });
        // Queued as well, so the worker returns without waiting for Done(), which itself waits for
        // the worker; a blocking call would deadlock.
        QMetaObject::invokeMethod(
            this, [this, result] { Done(result); }, Qt::QueuedConnection);
    });
    FThread->start();
}

void SuggestDialog::ShowProgress(double done, std::size_t best, int bound)
{
    // The bar runs from 0 to 1000, so a done of 0.4567 shows as 457; values outside 0 to 1 are
    // clamped.
    Progress->setValue(int(std::lround(1000 * std::clamp(done, 0.0, 1.0))));
    QString text = best ? QStringLiteral("Best so far: %1 radiators").arg(best) : QStringLiteral("Searching...");
    if (bound >= 0)
        text += QStringLiteral("; lower bound %1").arg(bound);
    Label_Status->setText(text);
}

void SuggestDialog::Done(const PlacementResult &result)
{
    // FThread is already null if reject() has waited for the worker while this call was still in
    // the queue.
    if (FThread) {
        // Deleting a QThread that still runs aborts the program, so wait() comes first; it is
        // short, as posting this call is the worker's last step.
        FThread->wait();
        delete FThread;
        FThread = nullptr;
    }
    FResult = result;
    Progress->setValue(1000);
    const bool seats = FModel.State().Venue && !FModel.State().Venue->Seats.empty();
    QString text = PlacementSentence(result, seats);
    if (!result.Unreachable.empty())
        text += QStringLiteral("; %1 unreachable").arg(result.Unreachable.size());
    if (result.Cancelled)
        text += QStringLiteral(" (stopped: the best layout found by then)");
    else if (!result.Complete)
        text += QStringLiteral(" (%1 targets still short)").arg(result.Failing);
    Label_Status->setText(text + QLatin1Char('.'));
    Button_Run->setEnabled(true);
    Button_Stop->setEnabled(false);
    // An empty layout can be applied only when adding; in replace mode the button stays off.
    Button_Apply->setEnabled(!result.Radiators.empty() || FOptions.Replace == false);
    Preview->update();
    emit LayoutChanged();
    emit Finished();
}

// Only raises the flag and returns. The search learns of it from its next progress call, and
// Done() then delivers the result and sets the buttons back.
void SuggestDialog::Stop()
{
    if (FStop)
        *FStop = true;
}

void SuggestDialog::Apply()
{
    if (!FResult || FThread)
        return;
    ApplyPlacement(FModel, FOptions, *FResult);
    accept();
}

// Unlike Stop(), this blocks until the worker has ended, so no thread is left running when the
// dialog closes.
void SuggestDialog::reject()
{
    // Cancel: the search stops and the room stays as it was.
    Stop();
    if (FThread) {
        FThread->wait();
        delete FThread;
        FThread = nullptr;
    }
    QDialog::reject();
}
