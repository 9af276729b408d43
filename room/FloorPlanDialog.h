#pragma once
// The "Floor plan" dialog: which file lies under the room (and which page of
// a PDF), how strongly it shows, whether at all, which DXF layers, and the
// two calibration points. A point is set by a click on the preview (the plan
// coordinates) plus its room X and Y typed in metres; plan coordinates can
// be typed too. The file is read in the background with progress and
// Cancel, so a large or hostile plan never holds the dialog.

#include <QDialog>
#include <QPointF>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

#include "floorplan/FloorPlan.h"
#include "floorplan/FloorPlanCache.h"
#include "floorplan/FloorPlanLoad.h"
#include "floorplan/FloorPlanSettings.h"

class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class FloorPlanLoader;
class Prompts;

// The plan fitted whole into the widget, with the calibration points marked;
// a click reports the plan coordinates under the mouse. The wheel, + and -
// zoom (the wheel about the mouse), a drag with the right or middle button
// and the arrow keys pan, 0 shows the whole plan again: a corner can be
// picked to far less than a pixel of the whole view.
class PlanPreview : public QWidget
{
    Q_OBJECT
public:
    explicit PlanPreview(QWidget *parent = nullptr);

    // A new plan shows whole.
    void SetPlan(std::shared_ptr<const FloorPlan> plan);
    void SetMarks(const std::array<std::optional<QPointF>, 2> &marks);
    // Plan coordinates to the widget's pixels; identity without a plan.
    QTransform PlanToWidget() const;

    // Times the whole view, 1 .. MaxZoom, about a point of the widget.
    static constexpr double MaxZoom = 4096;
    double Zoom() const { return FZoom; }
    void ZoomBy(double factor, QPointF about);
    // Moves the plan by pixels of the widget.
    void PanBy(QPointF pixels);
    // The whole plan again.
    void ResetView();

    QSize sizeHint() const override { return {360, 260}; }

signals:
    void Clicked(QPointF plan);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The plan fitted whole and centred, before zoom and pan.
    QTransform WholeView() const;

    std::shared_ptr<const FloorPlan> FPlan;
    std::array<std::optional<QPointF>, 2> FMarks;
    FloorPlanCache FCache;
    QImage FImage;
    double FZoom = 1;
    QPointF FPan;                     // widget pixels, after the zoom about the centre
    std::optional<QPointF> FDragFrom; // a pan under way: where the mouse was
};

class FloorPlanDialog : public QDialog
{
    Q_OBJECT
public:
    // initial: the room's settings (none = no plan yet); held: the plan the
    // window has read for them, so that it is not read again.
    FloorPlanDialog(const std::optional<FloorPlanSettings> &initial, std::shared_ptr<const FloorPlan> held,
                    Prompts &prompts, const QString &startFolder, QWidget *parent = nullptr);
    ~FloorPlanDialog() override;

    QLineEdit *Edit_File;
    QPushButton *Button_Browse, *Button_Remove;
    QSpinBox *SpinBox_Page;
    QSpinBox *SpinBox_Opacity; // percent
    QCheckBox *CheckBox_Visible;
    QListWidget *List_Layers; // checkable, DXF only
    PlanPreview *Preview;
    QRadioButton *Radio_Point[2]; // which point the next click on the preview sets
    QDoubleSpinBox *Edit_ImageX[2], *Edit_ImageY[2], *Edit_RoomX[2], *Edit_RoomY[2];
    QProgressBar *Progress;
    QPushButton *Button_CancelLoad;
    QLabel *Label_Status;
    // Shown when the plan's stated unit contradicts the room: the points
    // that take it in the likely unit, or fit it into the room.
    QPushButton *Button_LikelyUnit, *Button_FitRoom;
    QDialogButtonBox *Buttons;

    // The room the plan lies under: the size a stated unit is checked against.
    void SetRoom(double length, double width);

    // The settings as the dialog shows them; none when no file is chosen.
    std::optional<FloorPlanSettings> Settings() const;
    // The plan read for the file and page shown; null while none is.
    const std::shared_ptr<const FloorPlan> &Plan() const { return FPlan; }
    // The file and page the plan was read from.
    const FloorPlanRequest &PlanRequest() const { return FHeld; }

    void Button_BrowseClick();
    // Reads the file and page shown, unless that plan is held already.
    void LoadShown();
    // Blocks until a running load has delivered (tests); false on timeout.
    bool WaitLoaded(int msecs);
    // A click on the preview: the active point takes these plan coordinates.
    void PreviewClicked(QPointF plan);

private:
    void Loaded(const FloorPlanLoadResult &result);
    void FillLayers(const QStringList &checked);
    void UpdateMarks();
    void UpdatePlacementNote();
    // Point k's value i (plan X, plan Y, room X, room Y) set by the dialog
    // itself: the box shows it as well as it can, the exact value is kept.
    void SetPointValue(int k, int i, double value);
    void SetCalibration(const std::optional<FloorPlanCalibration> &calibration);
    // The two points that place the plan as placement does.
    void PlaceBy(const PlanPlacement &placement);
    QDoubleSpinBox *Box(int k, int i) const;

    Prompts &FPrompts;
    QString FStartFolder;
    FloorPlanLoader *FLoader;
    std::shared_ptr<const FloorPlan> FPlan;
    FloorPlanRequest FHeld;
    QString FLoadError;
    QString FFileKey; // "File" as the project holds it, kept while the file stays
    QString FInitialFile;
    QStringList FPendingLayers; // layers to check once the DXF is read
    // The points as exact values: a box rounds and limits what it shows, and
    // a value nobody edited goes back as it came.
    std::array<std::array<double, 4>, 2> FPoints{};
    bool FSettingPoints = false;                      // the dialog itself sets the boxes
    bool FPointsEdited = false;                       // differ from the project's
    std::optional<FloorPlanCalibration> FStartPoints; // the project's, exactly
    QString FPointsFile;                              // the file the points belong to
    double FRoomLength = 0, FRoomWidth = 0;
};
