/*
 * Lets the user choose the plan that lies under the room, and place it by two pairs of plan and
 * room coordinates. A change of file or page goes through LoadShown to the background loader,
 * whose result comes back to Loaded; that hands the plan to the preview and refreshes layers,
 * marks and note. Clicks on the preview return as plan coordinates and set the active point. The
 * exact points live in FPoints, and the spin boxes only show them rounded. Settings turns the
 * controls and points into the result and also serves the status note, so the note and the result
 * follow the same rules.
 */
#include "room/FloorPlanDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include "floorplan/DxfDrawing.h"
#include "floorplan/FloorPlanLoader.h"
#include "platform/Prompts.h"
#include "room/PlanUnderlay.h"

namespace {

constexpr QRgb PreviewBackground = 0xFFFFFFFFu;
// Indexed by point: the first is red, the second blue.
const QColor MarkColours[2] = {QColor(220, 0, 0), QColor(0, 90, 220)};

QDoubleSpinBox *MakeCoordinate(QWidget *parent, double limit, const QString &suffix)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(-limit, limit);
    box->setDecimals(3);
    box->setSuffix(suffix);
    box->setKeyboardTracking(true);
    return box;
}

} // namespace

PlanPreview::PlanPreview(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(240, 180);
    setCursor(Qt::CrossCursor);
    // Takes the focus by click, Tab and wheel; without it the zoom and arrow keys would not reach
    // keyPressEvent.
    setFocusPolicy(Qt::WheelFocus);
}

// Also ends a pan under way, since its start belongs to the old plan's view. The marks stay as
// they are; the dialog sets them on its own through SetMarks.
void PlanPreview::SetPlan(std::shared_ptr<const FloorPlan> plan)
{
    FPlan = std::move(plan);
    FZoom = 1;
    FPan = {};
    FDragFrom.reset();
    update();
}

void PlanPreview::SetMarks(const std::array<std::optional<QPointF>, 2> &marks)
{
    FMarks = marks;
    update();
}

// Scales by the tighter side and centres the rest. A 100 by 50 plan from the origin in a 240 by
// 180 widget gets min(228/100, 168/50) = 2.28 and dx = 6. With y up, dy = (180 + 114) / 2 = 147,
// so plan y 0 lies at pixel 147 and y 50 at 33. Identity stands for no usable view.
QTransform PlanPreview::WholeView() const
{
    if (!FPlan)
        return {};
    const QRectF bounds = FPlan->Bounds();
    // Written as a negated comparison so that a NaN size is turned away along with zero and
    // negative ones.
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return {};
    const double margin = 6;
    const double scale = std::min((width() - 2 * margin) / bounds.width(), (height() - 2 * margin) / bounds.height());
    // A widget no larger than its two margins gives a scale of zero or less, which could not be
    // inverted for clicks.
    if (!(scale > 0) || !std::isfinite(scale))
        return {};
    // Centred; a DXF (y up) is turned over so that it shows as drawn.
    const double sy = FPlan->Axis() == PlanAxis::YUp ? -scale : scale;
    const double dx = (width() - bounds.width() * scale) / 2 - bounds.left() * scale;
    const double dy = FPlan->Axis() == PlanAxis::YUp ? (height() + bounds.height() * scale) / 2 + bounds.top() * scale
                                                     : (height() - bounds.height() * scale) / 2 - bounds.top() * scale;
    return QTransform(scale, 0, 0, sy, dx, dy);
}

QTransform PlanPreview::PlanToWidget() const
{
    const QTransform whole = WholeView();
    if (whole.isIdentity())
        return whole;
    const QPointF c(width() / 2.0, height() / 2.0);
    // Qt applies the left factor first: fit, then zoom about the widget's centre, then pan. At
    // zoom 2 in a 240 pixel wide widget x becomes 2x - 120, so pixel 120 stays and 130 moves to
    // 140. The pan is added last, unscaled, so it counts in widget pixels at any zoom.
    return whole * QTransform(FZoom, 0, 0, FZoom, c.x() * (1 - FZoom) + FPan.x(), c.y() * (1 - FZoom) + FPan.y());
}

void PlanPreview::ZoomBy(double factor, QPointF about)
{
    if (!FPlan || !(factor > 0) || !std::isfinite(factor))
        return;
    bool invertible = false;
    // Taken before FZoom changes: this is the plan point now under the mouse, which the new view
    // has to bring back there.
    const QPointF plan = PlanToWidget().inverted(&invertible).map(about);
    const double zoom = std::clamp(FZoom * factor, 1.0, MaxZoom);
    // At either limit the clamp gives the old zoom back, and leaving here keeps the pan untouched.
    if (zoom == FZoom)
        return;
    FZoom = zoom;
    // The whole view has no pan. PanBy does nothing at zoom 1, so an offset left here could not be
    // moved away by panning.
    if (FZoom == 1) {
        FPan = {};
    } else if (invertible) {
        // The point under the mouse stays under it.
        FPan += about - PlanToWidget().map(plan);
    }
    update();
}

void PlanPreview::PanBy(QPointF pixels)
{
    if (!FPlan || FZoom == 1)
        return; // the whole plan shows: nothing to move to
    FPan += pixels;
    // Never out of sight: at least 20 pixels of the plan stay in view.
    const QRectF shown = PlanToWidget().mapRect(FPlan->Bounds());
    // The widget's area less 20 pixels a side, not the room of the project. In a 240 pixel wide
    // widget it spans 20 to 220; a plan whose right edge would land at 5 is pushed back by 15. The
    // horizontal and vertical corrections are independent, so shown need not be mapped again
    // between them.
    const QRectF room = QRectF(rect()).adjusted(20, 20, -20, -20);
    if (shown.right() < room.left())
        FPan.rx() += room.left() - shown.right();
    if (shown.left() > room.right())
        FPan.rx() -= shown.left() - room.right();
    if (shown.bottom() < room.top())
        FPan.ry() += room.top() - shown.bottom();
    if (shown.top() > room.bottom())
        FPan.ry() -= shown.top() - room.bottom();
    update();
}

void PlanPreview::ResetView()
{
    FZoom = 1;
    FPan = {};
    update();
}

void PlanPreview::paintEvent(QPaintEvent *)
{
    // The image follows the widget's size and is otherwise reused from one repaint to the next.
    if (FImage.size() != size())
        FImage = QImage(size(), QImage::Format_RGB32);
    // The plan is drawn once per size and view; marks and repaints copy it.
    FCache.Paint(FImage, FPlan.get(), FloorPlanView{PlanToWidget(), 1.0, {}}, PreviewBackground);
    QPainter painter(this);
    painter.drawImage(0, 0, FImage);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!FPlan)
        return;
    const QTransform toWidget = PlanToWidget();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The marks are held in plan coordinates but drawn after mapping, in widget pixels, so the
    // arms stay 7 pixels long at any zoom while the crossing follows the plan.
    for (int k = 0; k < 2; ++k) {
        if (!FMarks[std::size_t(k)])
            continue;
        const QPointF at = toWidget.map(*FMarks[std::size_t(k)]);
        painter.setPen(QPen(MarkColours[k], 2));
        painter.drawLine(at + QPointF(-7, 0), at + QPointF(7, 0));
        painter.drawLine(at + QPointF(0, -7), at + QPointF(0, 7));
        painter.drawText(at + QPointF(5, -5), QString::number(k + 1));
    }
    if (FZoom > 1) {
        painter.setPen(QColor(0x40, 0x40, 0x40)); // on the preview's white, whatever the style
        painter.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignRight | Qt::AlignTop,
                         QStringLiteral("\u00d7%1").arg(FZoom, 0, 'g', 3));
    }
}

// The right and middle buttons start a pan, and the left one reports the plan point under the
// mouse. Without a plan there are no coordinates to report.
void PlanPreview::mousePressEvent(QMouseEvent *event)
{
    if (!FPlan)
        return;
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
        FDragFrom = event->position();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    bool invertible = false;
    const QTransform toPlan = PlanToWidget().inverted(&invertible);
    if (invertible)
        emit Clicked(toPlan.map(event->position()));
}

void PlanPreview::mouseMoveEvent(QMouseEvent *event)
{
    if (!FDragFrom)
        return;
    PanBy(event->position() - *FDragFrom);
    // Moved along with each event, so that PanBy gets only the step since the last one; keeping
    // the first position would add the whole distance again each time.
    FDragFrom = event->position();
}

void PlanPreview::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton)
        FDragFrom.reset();
}

void PlanPreview::wheelEvent(QWheelEvent *event)
{
    // One notch of a common wheel is 120, so a delta of 240 gives two steps and a factor of
    // 1.5625, and -120 gives 0.8. Finer wheels and touchpads yield fractions of a step.
    const double steps = event->angleDelta().y() / 120.0;
    if (!FPlan || steps == 0) {
        // Ignored, the event goes on to the scroll area around the controls. With a plan it is
        // accepted even at a zoom limit, so the dialog does not start scrolling there.
        event->ignore();
        return;
    }
    ZoomBy(std::pow(1.25, steps), event->position());
    event->accept();
}

void PlanPreview::keyPressEvent(QKeyEvent *event)
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    // An eighth of the longer side: 100 pixels in a widget 800 wide. The arrows move the view, so
    // the plan itself shifts the opposite way.
    const double step = std::max(width(), height()) / 8.0;
    switch (event->key()) {
    case Qt::Key_Plus:
    // The plus sign shares its key with the equals sign on many keyboards, so this zooms in
    // without Shift.
    case Qt::Key_Equal:
        ZoomBy(1.25, centre);
        break;
    case Qt::Key_Minus:
        ZoomBy(1 / 1.25, centre);
        break;
    case Qt::Key_0:
    case Qt::Key_Home:
        ResetView();
        break;
    case Qt::Key_Left:
        PanBy({step, 0});
        break;
    case Qt::Key_Right:
        PanBy({-step, 0});
        break;
    case Qt::Key_Up:
        PanBy({0, step});
        break;
    case Qt::Key_Down:
        PanBy({0, -step});
        break;
    default:
        // The base class ignores keys it has no use for, so that Escape and Enter still reach the
        // dialog.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Builds the controls, fills them from the settings, connects them and then shows or reads the
// plan. The preview has to exist before SetCalibration, which sends it marks, and the file and
// page signals are connected late so that filling the fields starts no load.
FloorPlanDialog::FloorPlanDialog(const std::optional<FloorPlanSettings> &initial, std::shared_ptr<const FloorPlan> held,
                                 Prompts &prompts, const QString &startFolder, QWidget *parent)
    : QDialog(parent), FPrompts(prompts), FStartFolder(startFolder), FLoader(new FloorPlanLoader(this))
{
    setWindowTitle(QStringLiteral("Floor plan"));
    const FloorPlanSettings start = initial.value_or(FloorPlanSettings{});

    Edit_File = new QLineEdit(start.File, this);
    Edit_File->setToolTip(QStringLiteral("The plan: PNG, JPEG, BMP, TIFF, SVG, PDF or DXF."));
    Button_Browse = new QPushButton(QStringLiteral("Browse..."), this);
    Button_Remove = new QPushButton(QStringLiteral("Remove"), this);
    Button_Remove->setToolTip(QStringLiteral("No plan under the room."));
    SpinBox_Page = new QSpinBox(this);
    SpinBox_Page->setRange(1, 9999);
    SpinBox_Page->setValue(std::max(1, start.Page));
    SpinBox_Opacity = new QSpinBox(this);
    SpinBox_Opacity->setRange(0, 100);
    SpinBox_Opacity->setSuffix(QStringLiteral(" %"));
    SpinBox_Opacity->setValue(std::clamp(start.Opacity, 0, 100));
    CheckBox_Visible = new QCheckBox(QStringLiteral("Show the plan"), this);
    CheckBox_Visible->setChecked(start.Visible);
    List_Layers = new QListWidget(this);
    List_Layers->setToolTip(QStringLiteral("The DXF layers shown."));
    List_Layers->setMaximumHeight(110);
    Preview = new PlanPreview(this);
    Preview->setToolTip(QStringLiteral("Click a point you know on the plan, then type its room X and Y. The wheel, + "
                                       "and - zoom, a right drag or the arrow keys pan, 0 shows the whole plan."));
    Progress = new QProgressBar(this);
    Progress->setRange(0, 100);
    Progress->setVisible(false);
    Button_CancelLoad = new QPushButton(QStringLiteral("Cancel"), this);
    Button_CancelLoad->setVisible(false);
    Label_Status = new QLabel(this);
    Label_Status->setWordWrap(true);
    Button_LikelyUnit = new QPushButton(this);
    Button_LikelyUnit->setVisible(false);
    Button_FitRoom = new QPushButton(QStringLiteral("&Fit to the room"), this);
    Button_FitRoom->setToolTip(QStringLiteral("Sets the two points so that the whole plan lies in the room."));
    Button_FitRoom->setVisible(false);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(Edit_File, 1);
    fileRow->addWidget(Button_Browse);
    fileRow->addWidget(Button_Remove);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("File"), fileRow);
    form->addRow(QStringLiteral("PDF page"), SpinBox_Page);
    form->addRow(QStringLiteral("Opacity"), SpinBox_Opacity);
    form->addRow(QString(), CheckBox_Visible);
    form->addRow(QStringLiteral("Layers"), List_Layers);

    auto *points =
        new QGroupBox(QStringLiteral("Calibration: two points of the plan and where they lie in the room"), this);
    auto *grid = new QGridLayout(points);
    grid->addWidget(new QLabel(QStringLiteral("Plan X"), points), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Plan Y"), points), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Room X"), points), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Room Y"), points), 0, 4);
    for (int k = 0; k < 2; ++k) {
        Radio_Point[k] = new QRadioButton(QStringLiteral("Point %1").arg(k + 1), points);
        // Wide enough for a georeferenced drawing in millimetres.
        Edit_ImageX[k] = MakeCoordinate(points, 1e12, QString());
        Edit_ImageY[k] = MakeCoordinate(points, 1e12, QString());
        Edit_RoomX[k] = MakeCoordinate(points, 1e5, QStringLiteral(" m"));
        Edit_RoomY[k] = MakeCoordinate(points, 1e5, QStringLiteral(" m"));
        grid->addWidget(Radio_Point[k], k + 1, 0);
        grid->addWidget(Edit_ImageX[k], k + 1, 1);
        grid->addWidget(Edit_ImageY[k], k + 1, 2);
        grid->addWidget(Edit_RoomX[k], k + 1, 3);
        grid->addWidget(Edit_RoomY[k], k + 1, 4);
        for (int i = 0; i < 4; ++i)
            connect(Box(k, i), &QDoubleSpinBox::valueChanged, this, [this, k, i](double value) {
                if (!FSettingPoints) {
                    FPoints[std::size_t(k)][std::size_t(i)] = value;
                    FPointsEdited = true;
                }
                UpdateMarks();
                UpdatePlacementNote();
            });
    }
    Radio_Point[0]->setChecked(true);
    FStartPoints = start.Calibration;
    FPointsFile = start.File.isEmpty() ? QString() : QFileInfo(start.File).absoluteFilePath();
    SetCalibration(start.Calibration);
    // SetCalibration has just marked the points as edited. Taken back here, so that Settings
    // returns FStartPoints untouched until something really changes them.
    FPointsEdited = false;

    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(Progress, 1);
    progressRow->addWidget(Button_CancelLoad);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(points);
    left->addLayout(progressRow);
    left->addWidget(Label_Status);
    auto *unitRow = new QHBoxLayout;
    unitRow->addWidget(Button_LikelyUnit);
    unitRow->addWidget(Button_FitRoom);
    unitRow->addStretch(1);
    left->addLayout(unitRow);
    left->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 4);
    columns->addWidget(Preview, 5);
    // On a small screen at a large scale factor the controls scroll, and OK
    // and Cancel stay in view below them.
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addLayout(columns);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of content, which was made without a parent.
    scroll->setWidget(content);
    auto *all = new QVBoxLayout(this);
    all->addWidget(scroll, 1);
    all->addWidget(Buttons);

    // Room for a preview on which a point can be picked to within a few centimetres.
    resize(1000, 600);

    connect(Button_Browse, &QPushButton::clicked, this, &FloorPlanDialog::Button_BrowseClick);
    connect(Button_Remove, &QPushButton::clicked, this, [this] {
        FLoader->Cancel();
        Edit_File->clear();
        LoadShown();
    });
    // This signal comes on Enter and again when the field loses the focus; LoadShown returns early
    // when that plan is already held.
    connect(Edit_File, &QLineEdit::editingFinished, this, &FloorPlanDialog::LoadShown);
    connect(SpinBox_Page, &QSpinBox::valueChanged, this, &FloorPlanDialog::LoadShown);
    connect(Button_CancelLoad, &QPushButton::clicked, FLoader, &FloorPlanLoader::Cancel);
    connect(FLoader, &FloorPlanLoader::Progress, Progress, &QProgressBar::setValue);
    connect(FLoader, &FloorPlanLoader::Finished, this, &FloorPlanDialog::Loaded);
    connect(Preview, &PlanPreview::Clicked, this, &FloorPlanDialog::PreviewClicked);
    connect(Button_LikelyUnit, &QPushButton::clicked, this, [this] {
        // The button can still be visible while another plan is being read, when FPlan is null;
        // PlaceBy uses FPlan without checking.
        if (!FPlan || !FPlan->MetresPerUnit())
            return;
        if (const auto unit =
                LikelyUnit(FPlan->Axis(), FPlan->Bounds(), *FPlan->MetresPerUnit(), FRoomLength, FRoomWidth))
            PlaceBy(UnitPlacement(FPlan->Axis(), unit->Metres));
    });
    connect(Button_FitRoom, &QPushButton::clicked, this, [this] {
        if (FPlan)
            PlaceBy(FitPlacement(FPlan->Axis(), FPlan->Bounds(), FRoomLength, FRoomWidth));
    });
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Set before the plan is shown or read: Loaded ticks the layers named in FPendingLayers, and
    // LoadShown compares against FInitialFile.
    FInitialFile = start.File;
    FFileKey = start.FileKey;
    FPendingLayers = start.Layers;
    if (held && !start.File.isEmpty()) {
        // A plan already read takes the same path as a fresh one. FHeld has to be filled first,
        // because Loaded drops a result while no file is held.
        FHeld = FloorPlanRequest{start.File, std::max(1, start.Page)};
        FloorPlanLoadResult result;
        result.Plan = std::move(held);
        Loaded(result);
    } else {
        LoadShown();
    }
    UpdateMarks();
}

FloorPlanDialog::~FloorPlanDialog() = default;

void FloorPlanDialog::Button_BrowseClick()
{
    FileDialogOptions options;
    options.title = QStringLiteral("Floor plan");
    options.filter =
        QStringLiteral("Floor plans|*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff;*.svg;*.pdf;*.dxf|All files|*.*");
    options.fileName = Edit_File->text();
    if (options.fileName.isEmpty())
        options.directory = FStartFolder;
    const auto chosen = FPrompts.OpenFileName(this, options);
    if (!chosen || chosen->isEmpty())
        return;
    Edit_File->setText(QFileInfo(*chosen).absoluteFilePath());
    // Text set by code does not raise editingFinished, so the load is started here.
    LoadShown();
}

// Brings the dialog in line with the file and page shown: drops the old plan, decides whose points
// apply and starts the loader, or cancels it when the file field is empty.
void FloorPlanDialog::LoadShown()
{
    const QString file = Edit_File->text().trimmed();
    const FloorPlanRequest request{file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath(),
                                   SpinBox_Page->value()};
    // A read that failed or was cancelled counts as done as well, so merely leaving the file field
    // does not start it again.
    if (request.FileName == FHeld.FileName && request.Page == FHeld.Page && (FPlan || !FLoadError.isEmpty()) &&
        !FLoader->IsLoading())
        return;
    // FHeld is still empty on the first read, so the project's layers survive until that drawing
    // arrives.
    if (request.FileName != FHeld.FileName && !FHeld.FileName.isEmpty())
        FPendingLayers.clear(); // another drawing: its own layers as it has them
    // Compares the file only: another page of the same PDF keeps the points. An empty name changes
    // nothing either, so removing a plan and choosing the same file again finds its points still
    // there.
    if (!request.FileName.isEmpty() && request.FileName != FPointsFile) {
        // Another drawing's points would place this one anywhere: it starts
        // uncalibrated (or placed by its unit); the project's file its own.
        const bool projects = !FInitialFile.isEmpty() && request.FileName == QFileInfo(FInitialFile).absoluteFilePath();
        SetCalibration(projects ? FStartPoints : std::nullopt);
        // Overrides the mark SetCalibration leaves. For the project's file its exact points count
        // as unedited; for another file Settings must judge the points shown instead of returning
        // FStartPoints.
        FPointsEdited = !projects;
        FPointsFile = request.FileName;
        Radio_Point[0]->setChecked(true);
    }
    FPlan.reset();
    FLoadError.clear();
    // Recorded before the loader starts, since Loaded and the status note take the file and page
    // from here.
    FHeld = request;
    Preview->SetPlan(nullptr);
    if (request.FileName.isEmpty()) {
        FLoader->Cancel();
        Progress->setVisible(false);
        Button_CancelLoad->setVisible(false);
        List_Layers->clear();
        Label_Status->setText(QStringLiteral("No plan under the room."));
        return;
    }
    Progress->setValue(0);
    Progress->setVisible(true);
    Button_CancelLoad->setVisible(true);
    Label_Status->setText(QStringLiteral("Reading %1...").arg(QFileInfo(request.FileName).fileName()));
    FLoader->Start(request);
}

bool FloorPlanDialog::WaitLoaded(int msecs)
{
    return FLoader->Wait(msecs);
}

void FloorPlanDialog::Loaded(const FloorPlanLoadResult &result)
{
    if (FHeld.FileName.isEmpty())
        return; // the plan was removed while it was read
    Progress->setVisible(false);
    Button_CancelLoad->setVisible(false);
    FPlan = result.Plan;
    Preview->SetPlan(FPlan);
    if (!FPlan) {
        // The text is also kept as a sign for LoadShown that this file and page have been tried.
        FLoadError = result.Cancelled ? QStringLiteral("Reading the plan was cancelled.") : result.Error;
        List_Layers->clear();
        Label_Status->setText(FLoadError);
        return;
    }
    const QStringList layers = FPlan->Layers();
    FillLayers(FPendingLayers);
    List_Layers->setEnabled(!layers.isEmpty());
    SpinBox_Page->setEnabled(FPlan->Type() == FloorPlan::Kind::Pdf);
    if (FPlan->PageCount > 0)
        SpinBox_Page->setMaximum(std::max(FPlan->PageCount, 1));
    UpdateMarks();
    UpdatePlacementNote();
}

void FloorPlanDialog::FillLayers(const QStringList &checked)
{
    List_Layers->clear();
    if (!FPlan)
        return;
    const DxfDrawing *dxf = FPlan->Dxf();
    const QStringList names = FPlan->Layers();
    for (int i = 0; i < names.size(); ++i) {
        auto *item = new QListWidgetItem(names[i], List_Layers);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // Empty = every layer the drawing has switched on.
        const bool on = checked.isEmpty() ? (!dxf || dxf->Layers()[std::size_t(i)].On) : checked.contains(names[i]);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// The order of the boxes must match that of the four values in FPoints, since both are reached by
// the same i. Neither index is checked.
QDoubleSpinBox *FloorPlanDialog::Box(int k, int i) const
{
    QDoubleSpinBox *const boxes[4] = {Edit_ImageX[k], Edit_ImageY[k], Edit_RoomX[k], Edit_RoomY[k]};
    return boxes[i];
}

// Stores the exact value first, then shows it. The box signals during setValue, so the flag has to
// be up around that call; with 12.34567 the box says 12.346 while FPoints keeps 12.34567.
void FloorPlanDialog::SetPointValue(int k, int i, double value)
{
    FPoints[std::size_t(k)][std::size_t(i)] = value;
    FPointsEdited = true;
    FSettingPoints = true;
    Box(k, i)->setValue(value);
    FSettingPoints = false;
}

// Sets all eight values, blank ones for no calibration, and leaves the points marked as edited. A
// caller restoring the project's points must clear that mark afterwards.
void FloorPlanDialog::SetCalibration(const std::optional<FloorPlanCalibration> &c)
{
    const FloorPlanCalibration points = c.value_or(FloorPlanCalibration{});
    const QPointF values[2][2] = {{points.Image1, points.Room1}, {points.Image2, points.Room2}};
    for (int k = 0; k < 2; ++k) {
        SetPointValue(k, 0, values[k][0].x());
        SetPointValue(k, 1, values[k][0].y());
        SetPointValue(k, 2, values[k][1].x());
        SetPointValue(k, 3, values[k][1].y());
    }
    // Needed although the boxes' signals do the same: a box signals only when its rounded value
    // changes. Going from 1.2341 to 1.2342 leaves it at 1.234 and silent.
    UpdateMarks();
    UpdatePlacementNote();
}

// Needs a plan. It turns a placement into two ordinary calibration points, so from then on the
// plan counts as placed by points and no longer by its unit.
void FloorPlanDialog::PlaceBy(const PlanPlacement &placement)
{
    const QRectF bounds = FPlan->Bounds();
    // Two far corners: the points are as exact as the placement.
    const QPointF a = bounds.topLeft(), b = bounds.bottomRight();
    SetCalibration(FloorPlanCalibration{a, PlanToRoom(placement, a), b, PlanToRoom(placement, b)});
}

// A plan handed to the constructor has had its note written with a room of 0 by 0, so the note is
// made again here.
void FloorPlanDialog::SetRoom(double length, double width)
{
    FRoomLength = length;
    FRoomWidth = width;
    UpdatePlacementNote();
}

void FloorPlanDialog::PreviewClicked(QPointF plan)
{
    // Clicks alternate: the first sets point 1 and selects point 2 for the next, the third comes
    // back to point 1, unless the user picks a point in between.
    const int k = Radio_Point[1]->isChecked() ? 1 : 0;
    // The point as clicked, finer than the box shows it.
    SetPointValue(k, 0, plan.x());
    SetPointValue(k, 1, plan.y());
    UpdateMarks();
    UpdatePlacementNote();
    // The next click sets the other point; typing the room coordinates comes between.
    Radio_Point[1 - k]->setChecked(true);
    Edit_RoomX[k]->setFocus();
    Edit_RoomX[k]->selectAll();
}

void FloorPlanDialog::UpdateMarks()
{
    std::array<std::optional<QPointF>, 2> marks;
    for (int k = 0; k < 2; ++k) {
        const auto &v = FPoints[std::size_t(k)];
        const QPointF p(v[0], v[1]);
        // A point whose four values are all zero counts as not set and gets no mark. Plan (0, 0)
        // with room (2, 0) does get one.
        if (p != QPointF(0, 0) || v[2] != 0 || v[3] != 0)
            marks[std::size_t(k)] = p;
    }
    Preview->SetMarks(marks);
}

// Tells how the plan is placed, in falling order of precedence: by the two points, by the
// drawing's own unit, or merely fitted into the room. It also decides which of the two repair
// buttons show.
void FloorPlanDialog::UpdatePlacementNote()
{
    if (!FPlan)
        return;
    QString text = QFileInfo(FHeld.FileName).fileName();
    if (FPlan->Type() == FloorPlan::Kind::Pdf && FPlan->PageCount > 0)
        text += QStringLiteral(", page %1 of %2").arg(FHeld.Page).arg(FPlan->PageCount);
    // None when the file field is empty, which can happen while a plan is still held and the user
    // is editing the name; hence the checks of s below.
    const std::optional<FloorPlanSettings> s = Settings();
    QString unitNote;
    std::optional<DrawingUnit> likely;
    if (s && s->Calibration) {
        text += QStringLiteral(": placed by the two points.");
    } else if (const auto unit = FPlan->MetresPerUnit()) {
        text += QStringLiteral(": placed by its own unit (%1 m per unit).").arg(*unit);
        if (s)
            unitNote = PlanUnitNote(*FPlan, *s, FRoomLength, FRoomWidth);
        // Another unit mends a size, not a place.
        const PlanFit fit = CheckPlanFit(UnitPlacement(FPlan->Axis(), *unit), FPlan->Bounds(), FRoomLength, FRoomWidth);
        // Offered only for a wrong size. A plan that draws a unit note for another reason gets
        // just the button that fits it into the room, which shows with any such note.
        if (!unitNote.isEmpty() && (fit == PlanFit::FarSmaller || fit == PlanFit::FarLarger))
            likely = LikelyUnit(FPlan->Axis(), FPlan->Bounds(), *unit, FRoomLength, FRoomWidth);
    } else {
        text += QStringLiteral(": not calibrated, fitted into the room. Click two points you know and type "
                               "their room coordinates.");
    }
    if (!unitNote.isEmpty())
        text += u' ' + unitNote;
    if (likely)
        Button_LikelyUnit->setText(QStringLiteral("&Take it as %1").arg(QString::fromLatin1(likely->Name)));
    Button_LikelyUnit->setVisible(likely.has_value());
    Button_FitRoom->setVisible(!unitNote.isEmpty());
    if (!FPlan->Note.isEmpty())
        text += u' ' + FPlan->Note;
    Label_Status->setText(text);
}

// Reads the controls without changing anything, so it can be called at any time, also before the
// plan has been read.
std::optional<FloorPlanSettings> FloorPlanDialog::Settings() const
{
    const QString file = Edit_File->text().trimmed();
    if (file.isEmpty())
        return std::nullopt;
    FloorPlanSettings s;
    s.File = QFileInfo(file).absoluteFilePath();
    // The project's own text for the file stays while the file does.
    if (QFileInfo(FInitialFile).absoluteFilePath() == s.File)
        s.FileKey = FFileKey;
    s.Page = SpinBox_Page->value();
    s.Opacity = SpinBox_Opacity->value();
    s.Visible = CheckBox_Visible->isChecked();
    // The layers the drawing itself has on are written as none named.
    QStringList shown, drawingOn;
    const DxfDrawing *dxf = FPlan ? FPlan->Dxf() : nullptr;
    for (int i = 0; i < List_Layers->count(); ++i) {
        const QListWidgetItem *item = List_Layers->item(i);
        if (item->checkState() == Qt::Checked)
            shown.append(item->text());
        if (dxf && std::size_t(i) < dxf->Layers().size() && dxf->Layers()[std::size_t(i)].On)
            drawingOn.append(item->text());
    }
    if (List_Layers->count() == 0)
        s.Layers = FPendingLayers; // not read yet: as they were
    else if (shown.isEmpty())
        s.Visible = false; // no layer at all: "none named" would mean every one
    else if (shown != drawingOn)
        s.Layers = shown;
    // A file typed but not yet read: the points shown are another file's.
    if (!FPointsFile.isEmpty() && s.File != FPointsFile)
        return s;
    // Points nobody changed go back exactly as the project gave them.
    if (!FPointsEdited) {
        s.Calibration = FStartPoints;
        return s;
    }
    const auto &p = FPoints;
    const FloorPlanCalibration c{{p[0][0], p[0][1]}, {p[0][2], p[0][3]}, {p[1][0], p[1][1]}, {p[1][2], p[1][3]}};
    // Two distinct points on the plan and in the room place it; anything less does not.
    if (CalibratePlan(PlanAxis::YDown, c.Image1, c.Room1, c.Image2, c.Room2))
        s.Calibration = c;
    return s;
}
