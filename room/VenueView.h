#pragma once
// The venue in the room window: the "Venue..." button over the plot's top
// left corner (no control of the window moves), the dialog it opens, the
// tools on the plot, the venue's layers under the markers and the "Seats"
// figure beside the button once the room has seats. Without a venue the
// plot is painted exactly as before.

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "footprint/PlotFrame.h"
#include "room/VenueLayer.h"

class QImage;
class QLabel;
class QPushButton;
class QWidget;
class FloorPlan;
class Prompts;
class RoomModel;
class VenueDialog;
class VenueTools;
struct RoomChange;
struct VectorPlotView;
class QPainter;

class VenueView : public QObject
{
    Q_OBJECT
public:
    // The button and the figure lie over the plot's corner, children of the
    // panel: a grab of the plot (the tests', the window's own) is the plot alone.
    VenueView(QWidget *window, QWidget *panel, QWidget *plot, RoomModel &model, Prompts &prompts,
              std::function<void()> repaint);
    ~VenueView() override;

    QPushButton *Button_Venue;
    QLabel *Label_Seats;
    VenueTools *Tools;

    // Whether the seats show their verdicts (reception is on); unset: as
    // the dialog's "Seats by verdict" says.
    std::function<bool()> VerdictColours;
    // The floor plan shown under the plot, for snapping and the DXF import.
    std::function<std::shared_ptr<const FloorPlan>()> Plan;

    // The room has a venue with something to draw.
    bool Shown() const;
    // Under the markers: the venue's layers, then the polygon being drawn.
    void Paint(QImage &image, const PlotFrame &frame);
    const std::optional<std::vector<SeatVerdict>> &Verdicts();
    QString FigureText();

    void Button_VenueClick();
    VenueDialog *Dialog() const { return FDialog; }

private:
    void RoomChanged(const RoomChange &change);
    void ShowFigure();
    void FollowPlan();

    QWidget *FWindow;
    QWidget *FPanel;
    QWidget *FPlot;
    RoomModel &FModel;
    Prompts &FPrompts;
    std::function<void()> FRepaint;
    VenueDialog *FDialog = nullptr;
    SeatVerdictCache FCache;
    std::uint64_t FPlanSerial = 0; // the plan whose line ends the tools snap to
    std::uint64_t FPlanPlaced = 0; // and the revision it was placed for
};

// The room's floor plan when it is a DXF drawing: its line ends in room metres
// (at most a million), and its content for the import, placed as the plot places it.
std::vector<QPointF> PlanLineEnds(const FloorPlan &plan, const RoomState &room);
