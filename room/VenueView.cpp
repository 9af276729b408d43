/*
 * Draws the room's venue on the plot image and keeps the seat figure, the snapping points and the
 * seat verdicts in step with the room model. Paint drives it: it hands the frame to the tools,
 * refreshes the line ends and the figure, then draws the venue's layers and, last, the polygon in
 * progress. Painting, the tools and the dialog ask one shared cache for verdicts; a model change
 * comes in through RoomChanged, which drops what it made stale.
 */
#include "room/VenueView.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <cmath>
#include <numbers>

#include "floorplan/DxfDrawing.h"
#include "floorplan/FloorPlan.h"
#include "floorplan/PlanPlacement.h"
#include "platform/ModalRun.h"
#include "room/PlanUnderlay.h"
#include "room/RoomModel.h"
#include "room/VenueDialog.h"
#include "room/VenueTools.h"

namespace {

constexpr int Inset = 4;
constexpr int RowHeight = 17;
// Counts the ends of all paths together, so a huge drawing can't make the list grow without bound.
constexpr std::size_t MaxLineEnds = 1'000'000;

// A room without stored plan settings gets default ones, so there is a placement either way.
// Snapping and the drawing import both come through here and so agree on where the plan lies.
PlanPlacement PlacementInRoom(const FloorPlan &plan, const RoomState &room)
{
    return PlacementFor(plan, room.Plan.value_or(FloorPlanSettings{}), room.RoomLength, room.RoomWidth);
}

// Finds scale, turn and offset by placing two plan points, (0,0) and (1,0). If they land at (2,3)
// and (2,3.5), the difference is (0,0.5): scale 0.5, rotation 90 degrees, offset (2,3). The point
// (0,1) isn't looked at, so the result presumes one scale for both axes and no mirroring.
DxfToRoom DxfPlacement(const PlanPlacement &placement)
{
    const QPointF origin = PlanToRoom(placement, QPointF(0, 0));
    const QPointF unit = PlanToRoom(placement, QPointF(1, 0)) - origin;
    DxfToRoom toRoom;
    toRoom.Scale = std::hypot(unit.x(), unit.y());
    toRoom.RotationDeg = std::atan2(unit.y(), unit.x()) * 180 / std::numbers::pi;
    toRoom.OffsetX = origin.x();
    toRoom.OffsetY = origin.y();
    return toRoom;
}

} // namespace

// A path of move, line, line gives three points; a move followed by a curve gives none. A plan
// that isn't a DXF drawing gives an empty list.
std::vector<QPointF> PlanLineEnds(const FloorPlan &plan, const RoomState &room)
{
    std::vector<QPointF> ends;
    const DxfDrawing *drawing = plan.Dxf();
    if (!drawing)
        return ends;
    const PlanPlacement placement = PlacementInRoom(plan, room);
    for (const DxfDrawing::Strokes &strokes : drawing->Paths()) {
        const QPainterPath &path = strokes.Path;
        for (int i = 0; i < path.elementCount() && ends.size() < MaxLineEnds; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            // Ends of straight lines only: a circle's or an arc's start
            // point and curve control points are nothing a corner wants.
            const bool lineFollows =
                i + 1 < path.elementCount() && path.elementAt(i + 1).type == QPainterPath::LineToElement;
            if (e.type == QPainterPath::LineToElement || (e.type == QPainterPath::MoveToElement && lineFollows))
                ends.push_back(PlanToRoom(placement, QPointF(e.x, e.y)));
        }
    }
    return ends;
}

VenueView::VenueView(QWidget *window, QWidget *panel, QWidget *plot, RoomModel &model, Prompts &prompts,
                     std::function<void()> repaint)
    : QObject(window), FWindow(window), FPanel(panel), FPlot(plot), FModel(model), FPrompts(prompts),
      FRepaint(std::move(repaint))
{
    Button_Venue = new QPushButton(QStringLiteral("Ve&nue..."), panel);
    Button_Venue->setFont(window->font());
    Button_Venue->setGeometry(Inset, Inset, 72, RowHeight);
    Button_Venue->setToolTip(QStringLiteral("Outline, audience areas, obstacles and seats of the room"));
    Button_Venue->raise();
    Label_Seats = new QLabel(panel);
    Label_Seats->setAutoFillBackground(true);
    QPalette pal = Label_Seats->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    Label_Seats->setPalette(pal);
    Label_Seats->setMargin(2);
    // Right of Venue... and the Suggest... button beside it.
    // Right of the three buttons over the corner: Venue..., Suggest..., Export....
    Label_Seats->move(Inset + 3 * (72 + Inset), Inset);
    // Stays hidden until a paint finds text for it in ShowFigure.
    Label_Seats->hide();
    Tools = new VenueTools(model, plot, this);
    Tools->Verdicts = [this]() -> const std::optional<std::vector<SeatVerdict>> & { return Verdicts(); };
    connect(Button_Venue, &QPushButton::clicked, this, &VenueView::Button_VenueClick);
    connect(&FModel, &RoomModel::Changed, this, &VenueView::RoomChanged);
    connect(Tools, &VenueTools::DraftChanged, this, [this] { FRepaint(); });
    connect(Tools, &VenueTools::SelectionChanged, this, [this] { FRepaint(); });
}

VenueView::~VenueView() = default;

// An outline of a single point has no line to draw, hence the two. The draft counts as well, so
// that the first polygon of a room without a venue is visible while it is being clicked.
bool VenueView::Shown() const
{
    const auto &venue = FModel.State().Venue;
    return (venue && (venue->Outline.size() >= 2 || !venue->Areas.empty() || !venue->Obstacles.empty() ||
                      !venue->Seats.empty())) ||
           !Tools->Draft().empty();
}

const std::optional<std::vector<SeatVerdict>> &VenueView::Verdicts()
{
    return FCache.Verdicts(FModel.State());
}

QString VenueView::FigureText()
{
    return FCache.FigureText(FModel.State());
}

void VenueView::ShowFigure()
{
    const QString text = FigureText();
    Label_Seats->setVisible(!text.isEmpty());
    if (text.isEmpty())
        return;
    Label_Seats->setText(text);
    Label_Seats->adjustSize();
    Label_Seats->raise();
}

// The ends are in room metres, so they go stale with a new plan and with any new model revision,
// which may resize the room or move the plan. No plan counts as serial 0; taking a plan away
// therefore empties the list.
void VenueView::FollowPlan()
{
    const std::shared_ptr<const FloorPlan> plan = Plan ? Plan() : nullptr;
    const std::uint64_t serial = plan ? plan->Serial() : 0;
    if (serial == FPlanSerial && FPlanPlaced == FModel.Revision())
        return;
    FPlanSerial = serial;
    FPlanPlaced = FModel.Revision();
    Tools->SetLineEnds(plan ? PlanLineEnds(*plan, FModel.State()) : std::vector<QPointF>{});
}

// The frame, the line ends and the figure come before the early return: the tools need them for
// the first click in a room that has nothing to draw yet.
void VenueView::Paint(QImage &image, const PlotFrame &frame)
{
    Tools->SetFrame(frame);
    FollowPlan();
    ShowFigure();
    if (!Shown())
        return;
    const auto &venue = FModel.State().Venue;
    if (venue) {
        // Either source is enough: a ticked box in the dialog colours the seats even where the
        // callback says no.
        const bool asked = (VerdictColours && VerdictColours()) || (FDialog && FDialog->Check_Verdicts->isChecked());
        const bool byVerdict = asked && !venue->Seats.empty();
        // The verdicts are asked for only when they will be shown. The painter gets a null pointer
        // both when they weren't wanted and when the cache has none.
        const std::optional<std::vector<SeatVerdict>> *verdicts = byVerdict ? &Verdicts() : nullptr;
        // Ends with this block, before PaintDraft gets the image, since an image takes one active
        // painter at a time.
        QPainter painter(&image);
        PaintVenue(painter, VenueCanvas::OfFrame(frame), *venue, verdicts && *verdicts ? &**verdicts : nullptr,
                   FWindow->font(), Tools->SelectedSeat());
    }
    Tools->PaintDraft(image, frame);
}

void VenueView::RoomChanged(const RoomChange &change)
{
    // Radiators, cables, the room's size and the venue all move verdicts;
    // one radiator's edit only the seats it lights.
    if (change.kind == RoomChange::Radiator)
        FCache.RadiatorChanged(FModel.State(), change.Index);
    else
        FCache.Invalidate();
}

// The dialog is made at the first click and used again at later ones, so its callbacks are set
// once and look up the plan and the verdicts when called.
void VenueView::Button_VenueClick()
{
    if (!FDialog) {
        FDialog = new VenueDialog(FModel, *Tools, FPrompts, FWindow);
        connect(FDialog->Check_Verdicts, &QCheckBox::toggled, this, [this] { FRepaint(); });
        FDialog->Verdicts = [this]() -> const std::optional<std::vector<SeatVerdict>> & { return Verdicts(); };
        // The local shared pointer keeps the plan alive for the whole call. Without a DXF plan the
        // content and the placement are both default ones.
        FDialog->Drawing = [this]() -> std::pair<DxfVenueContent, DxfToRoom> {
            const std::shared_ptr<const FloorPlan> plan = Plan ? Plan() : nullptr;
            if (!plan || !plan->Dxf())
                return {};
            return {ReadDxfVenueFile(plan->FileName), DxfPlacement(PlacementInRoom(*plan, FModel.State()))};
        };
    }
    FDialog->Refresh();
    FDialog->show();
    FDialog->raise();
    FDialog->activateWindow();
}
