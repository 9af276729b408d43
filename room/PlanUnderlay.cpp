/*
 * Keeps the window's floor plan in step with the plan settings in the room model. A model change
 * reaches RoomChanged and then Follow, which starts a background read; Loaded takes the result and
 * asks for a repaint, and Paint or VectorUnderlay draw it through a view built afresh from the
 * current settings. FPlan, FHeld and FCache belong together: whoever replaces the plan must also
 * record its request and clear the cache. FLoading names the read under way.
 */
#include "room/PlanUnderlay.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "floorplan/FloorPlanLoader.h"
#include "footprint/PlotVector.h"
#include "platform/ModalRun.h"
#include "platform/Prompts.h"
#include "room/FloorPlanDialog.h"

namespace {

// Right of Save to bmp: the button in the row above the buttons, over Close,
// and the status in the row below them, under Close, to the window's edge.
constexpr int SlotLeft = 901;
constexpr int ButtonTop = 0;
constexpr int StatusTop = 41;
constexpr int RowHeight = 15;
// The least width of a plan's lines on paper, in points: a thin CAD pen.
constexpr double PlanLinePoints = 0.5;

QString FileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

bool SameRequest(const FloorPlanRequest &a, const FloorPlanRequest &b)
{
    return a.FileName == b.FileName && a.Page == b.Page;
}

} // namespace

PlanPlacement PlacementFor(const FloorPlan &plan, const FloorPlanSettings &settings, double roomLength,
                           double roomWidth)
{
    if (const auto placement = PlacementOf(plan, settings.Calibration))
        return *placement;
    return FitPlacement(plan.Axis(), plan.Bounds(), roomLength, roomWidth);
}

// Empty means there is nothing to warn about: the plan states no unit, a working calibration
// overrides the unit, or the plan fits the room at its stated scale.
QString PlanUnitNote(const FloorPlan &plan, const FloorPlanSettings &settings, double roomLength, double roomWidth)
{
    const auto unit = plan.MetresPerUnit();
    const auto &c = settings.Calibration;
    // A stored calibration counts only if CalibratePlan can make a placement from its two point
    // pairs; otherwise the unit is still checked.
    if (!unit || (c && CalibratePlan(plan.Axis(), c->Image1, c->Room1, c->Image2, c->Room2)))
        return QString();
    const PlanFit fit = CheckPlanFit(UnitPlacement(plan.Axis(), *unit), plan.Bounds(), roomLength, roomWidth);
    if (fit == PlanFit::Fits)
        return QString();
    const QString name = QString::fromLatin1(DrawingUnitName(*unit));
    const QString stated = name.isEmpty() ? QStringLiteral("%1 m per unit").arg(*unit) : name;
    QString text = QStringLiteral("In its stated unit (%1) the plan ").arg(stated);
    switch (fit) {
    case PlanFit::FarSmaller:
        text += QStringLiteral("is far smaller than the room");
        break;
    case PlanFit::FarLarger:
        text += QStringLiteral("is far larger than the room");
        break;
    default:
        text += QStringLiteral("lies mostly outside the room");
        break;
    }
    // Another unit changes the plan's scale, so one is suggested only when the size is what does
    // not match.
    if (fit != PlanFit::MostlyOutside) {
        if (const auto likely = LikelyUnit(plan.Axis(), plan.Bounds(), *unit, roomLength, roomWidth))
            text += QStringLiteral("; it is likely drawn in %1").arg(QString::fromLatin1(likely->Name));
    }
    return text + u'.';
}

// Opacity is stored in percent and clamped before use: 40 becomes 0.4 and 130 becomes 1. Dividing
// by 100.0 keeps the fraction that integer division would drop.
FloorPlanView ViewFor(const FloorPlan &plan, const FloorPlanSettings &settings, double roomLength, double roomWidth,
                      const QTransform &roomToDevice)
{
    return FloorPlanView{PlanToDevice(PlacementFor(plan, settings, roomLength, roomWidth), roomToDevice),
                         std::clamp(settings.Opacity, 0, 100) / 100.0, settings.Layers};
}

// The returned function holds its own copy of the settings and a share of the plan, so it can
// still run after the window has moved on to another plan. A null plan gives an empty function, to
// be tested before it is called. The line width follows the painter's device: at 600 dots per
// inch, 0.5 * 600 / 72 is about 4.2 device units.
PlanUnderlayPainter VectorUnderlayFor(std::shared_ptr<const FloorPlan> plan, const FloorPlanSettings &settings,
                                      double roomLength, double roomWidth)
{
    if (!plan)
        return {};
    return [plan, settings, roomLength, roomWidth](QPainter &painter, const VectorPlotView &view) {
        const QTransform roomToDevice = RoomToDevice(view.Origin.x(), view.Origin.y(), view.UnitsPerMetre);
        FloorPlanView shown = ViewFor(*plan, settings, roomLength, roomWidth, roomToDevice);
        // On paper a hairline is a device dot, far fainter than the grid.
        if (const QPaintDevice *device = painter.device())
            shown.LineWidth = PlanLinePoints * device->logicalDpiX() / 72.0;
        plan->Draw(painter, shown);
    };
}

// Returns only when the read has ended, unlike the window's background loader. Both text pointers
// may be null. problem is written only when the read fails and note only when it succeeds; for a
// missing or hidden plan neither is touched, so the caller should start them empty.
PlanUnderlayPainter LoadVectorUnderlay(const RoomState &room, QString *problem, QString *note)
{
    if (!room.Plan || room.Plan->File.isEmpty() || !room.Plan->Visible)
        return {};
    LoadControl control;
    FloorPlanLoadResult result = LoadFloorPlan(FloorPlanRequest{room.Plan->File, room.Plan->Page}, control);
    if (!result.Plan) {
        if (problem)
            *problem = result.Error;
        return {};
    }
    if (note)
        *note = PlanUnitNote(*result.Plan, *room.Plan, room.RoomLength, room.RoomWidth);
    return VectorUnderlayFor(result.Plan, *room.Plan, room.RoomLength, room.RoomWidth);
}

PlanUnderlay::PlanUnderlay(QWidget *window, RoomModel &model, Prompts &prompts, std::function<void()> repaint,
                           std::function<QString()> projectName)
    : QObject(window), FWindow(window), FModel(model), FPrompts(prompts), FRepaint(std::move(repaint)),
      FProjectName(std::move(projectName)), FLoader(new FloorPlanLoader(this))
{
    Button_FloorPlan = new QPushButton(QStringLiteral("Floor plan..."), window);
    Button_FloorPlan->setGeometry(SlotLeft, ButtonTop, 90, RowHeight);
    Button_FloorPlan->setFocusPolicy(Qt::ClickFocus);
    // The row's small face, as the report's button has it.
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(11);
    small.setBold(true);
    Button_FloorPlan->setFont(small);
    Button_FloorPlan->setToolTip(QStringLiteral(
        "Puts the architect's floor plan under the room: choose the file, then calibrate it with two points."));

    Label_PlanStatus = new QLabel(window);
    Label_PlanStatus->setGeometry(SlotLeft, StatusTop, 90, RowHeight);
    Label_PlanStatus->setFont(small);

    connect(Button_FloorPlan, &QPushButton::clicked, this, &PlanUnderlay::Button_FloorPlanClick);
    connect(&FModel, &RoomModel::Changed, this, &PlanUnderlay::RoomChanged);
    connect(FLoader, &FloorPlanLoader::Progress, this, [this](int percent) {
        SetStatus(QStringLiteral("Reading %1... %2 %").arg(FileNameOf(FLoading.FileName)).arg(percent));
    });
    connect(FLoader, &FloorPlanLoader::Finished, this, &PlanUnderlay::Loaded);
    // The model may hold a plan already, for which no Changed signal will come. This stays last
    // because Follow writes to the label.
    Follow();
}

PlanUnderlay::~PlanUnderlay() = default;

// While a newly chosen file is still being read, FPlan is the former one; comparing FHeld with the
// settings keeps it from being drawn with the new plan's calibration.
bool PlanUnderlay::Shown() const
{
    const auto &settings = FModel.State().Plan;
    return FPlan && settings && settings->Visible &&
           SameRequest(FHeld, FloorPlanRequest{settings->File, settings->Page});
}

void PlanUnderlay::Paint(QImage &image, const PlotFrame &frame, QRgb background)
{
    if (!Shown() || image.isNull())
        return;
    const RoomState &room = FModel.State();
    FCache.Paint(image, FPlan.get(),
                 ViewFor(*FPlan, *room.Plan, room.RoomLength, room.RoomWidth,
                         RoomToDevice(frame.OriginX, frame.OriginY, frame.PixelsPerMetre)),
                 background);
}

PlanUnderlayPainter PlanUnderlay::VectorUnderlay() const
{
    if (!Shown())
        return {};
    const RoomState &room = FModel.State();
    return VectorUnderlayFor(FPlan, *room.Plan, room.RoomLength, room.RoomWidth);
}

void PlanUnderlay::Button_FloorPlanClick()
{
    const auto &settings = FModel.State().Plan;
    const bool held = FPlan && settings && SameRequest(FHeld, FloorPlanRequest{settings->File, settings->Page});
    const QString project = FProjectName();
    FloorPlanDialog dialog(settings, held ? FPlan : nullptr, FPrompts,
                           project.isEmpty() ? QString() : QFileInfo(project).absolutePath(), FWindow);
    dialog.SetRoom(FModel.State().RoomLength, FModel.State().RoomWidth);
    if (RunDialog)
        RunDialog(dialog);
    else
        RunModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    const std::optional<FloorPlanSettings> chosen = dialog.Settings();
    // The plan the dialog read is the one the window shows: not read twice.
    if (chosen && dialog.Plan() && SameRequest(dialog.PlanRequest(), FloorPlanRequest{chosen->File, chosen->Page})) {
        // These must come before SetFloorPlan, whose change signal runs Follow: that then finds
        // the request already held and starts no second read. The empty FLoading makes Loaded drop
        // a result that still arrives from the cancelled read.
        FLoader->Cancel();
        FLoading = {};
        FPlan = dialog.Plan();
        FHeld = dialog.PlanRequest();
        FCache.Clear();
    }
    FModel.SetFloorPlan(chosen);
    SetStatus(ShownStatus());
    FRepaint();
}

bool PlanUnderlay::WaitLoaded(int msecs)
{
    return FLoader->Wait(msecs);
}

void PlanUnderlay::RoomChanged(const RoomChange &change)
{
    // The room's size decides whether a plan placed by its unit fits it.
    if (change.kind == RoomChange::Plan || change.kind == RoomChange::Reset ||
        (change.kind == RoomChange::Room && FPlan))
        Follow();
}

void PlanUnderlay::Follow()
{
    const auto &settings = FModel.State().Plan;
    if (!settings || settings->File.isEmpty()) {
        FLoader->Cancel();
        FLoading = {};
        FPlan.reset();
        FHeld = {};
        FCache.Clear();
        SetStatus(QString());
        return;
    }
    const FloorPlanRequest wanted{settings->File, settings->Page};
    // FPlan is tested as well because Loaded records the request in FHeld even when reading
    // failed; such a file is tried again at the next plan change or reset.
    if (SameRequest(wanted, FHeld) && FPlan) {
        SetStatus(ShownStatus());
        return;
    }
    // A new opacity or layer choice during the read must not start it over; the settings are
    // looked up again when the plan is drawn.
    if (SameRequest(wanted, FLoading) && FLoader->IsLoading())
        return;
    // Set before Start, since the progress texts take the file name from it and Loaded discards a
    // result while it is empty.
    FLoading = wanted;
    SetStatus(QStringLiteral("Reading %1...").arg(FileNameOf(wanted.FileName)));
    FLoader->Start(wanted);
}

void PlanUnderlay::Loaded(const FloorPlanLoadResult &result)
{
    if (FLoading.FileName.isEmpty())
        return; // a load given up for another plan, or for none
    const FloorPlanRequest read = FLoading;
    FLoading = {};
    FPlan = result.Plan;
    FHeld = read;
    FCache.Clear();
    if (!FPlan)
        // The project stays open and its keys stay as they are; only the plot goes without.
        SetStatus(result.Cancelled ? QStringLiteral("Reading %1 was cancelled.").arg(FileNameOf(read.FileName))
                                   : result.Error);
    else
        SetStatus(ShownStatus());
    FRepaint();
}

// A unit warning replaces the usual line. Otherwise a plan read from ground.pdf gives "Plan:
// ground.pdf", followed by "(hidden)" or "(not calibrated)" where that applies, hidden taking
// precedence. The plan's own note comes last in both forms.
QString PlanUnderlay::ShownStatus() const
{
    const auto &settings = FModel.State().Plan;
    if (!FPlan || !settings)
        return QString();
    const QString note = settings->Visible
                             ? PlanUnitNote(*FPlan, *settings, FModel.State().RoomLength, FModel.State().RoomWidth)
                             : QString();
    // The short line shows its first words only: a plan that lies wrong says so there.
    if (!note.isEmpty())
        return QStringLiteral("Check the plan's unit: %1. %2").arg(FileNameOf(FHeld.FileName), note) +
               (FPlan->Note.isEmpty() ? QString() : u' ' + FPlan->Note);
    QString text = QStringLiteral("Plan: %1").arg(FileNameOf(FHeld.FileName));
    if (!settings->Visible)
        text += QStringLiteral(" (hidden)");
    else if (!PlacementOf(*FPlan, settings->Calibration))
        text += QStringLiteral(" (not calibrated)");
    if (!FPlan->Note.isEmpty())
        text += QStringLiteral(". ") + FPlan->Note;
    return text;
}

void PlanUnderlay::LayOut()
{
    // A window 1200 wide leaves 1200 - 901 - 4 = 295 pixels; a narrow one still gets 90.
    Label_PlanStatus->setGeometry(SlotLeft, StatusTop, std::max(90, FWindow->width() - SlotLeft - 4), RowHeight);
    // Cut afresh from the whole text, because the label may hold a version already shortened for
    // the old width.
    SetStatus(FStatus);
}

// The text is cut to the label's present width, so the label must have its geometry first. FStatus
// and the tooltip keep the whole of it.
void PlanUnderlay::SetStatus(const QString &text)
{
    FStatus = text;
    const QFontMetrics metrics(Label_PlanStatus->font());
    Label_PlanStatus->setText(metrics.elidedText(text, Qt::ElideRight, Label_PlanStatus->width()));
    Label_PlanStatus->setToolTip(text);
}
