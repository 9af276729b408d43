#include "room/FloorPlanDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "floorplan/DxfDrawing.h"
#include "floorplan/FloorPlanLoader.h"
#include "platform/Prompts.h"

namespace {

constexpr QRgb PreviewBackground = 0xFFFFFFFFu;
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
}

void PlanPreview::SetPlan(std::shared_ptr<const FloorPlan> plan)
{
    FPlan = std::move(plan);
    update();
}

void PlanPreview::SetMarks(const std::array<std::optional<QPointF>, 2> &marks)
{
    FMarks = marks;
    update();
}

QTransform PlanPreview::PlanToWidget() const
{
    if (!FPlan)
        return {};
    const QRectF bounds = FPlan->Bounds();
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return {};
    const double margin = 6;
    const double scale = std::min((width() - 2 * margin) / bounds.width(), (height() - 2 * margin) / bounds.height());
    if (!(scale > 0) || !std::isfinite(scale))
        return {};
    // Centred; a DXF (y up) is turned over so that it shows as drawn.
    const double sy = FPlan->Axis() == PlanAxis::YUp ? -scale : scale;
    const double dx = (width() - bounds.width() * scale) / 2 - bounds.left() * scale;
    const double dy = FPlan->Axis() == PlanAxis::YUp ? (height() + bounds.height() * scale) / 2 + bounds.top() * scale
                                                     : (height() - bounds.height() * scale) / 2 - bounds.top() * scale;
    return QTransform(scale, 0, 0, sy, dx, dy);
}

void PlanPreview::paintEvent(QPaintEvent *)
{
    if (FImage.size() != size())
        FImage = QImage(size(), QImage::Format_RGB32);
    // The plan is drawn once per size; marks and repaints copy it.
    FCache.Paint(FImage, FPlan.get(), FloorPlanView{PlanToWidget(), 1.0, {}}, PreviewBackground);
    QPainter painter(this);
    painter.drawImage(0, 0, FImage);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!FPlan)
        return;
    const QTransform toWidget = PlanToWidget();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int k = 0; k < 2; ++k) {
        if (!FMarks[std::size_t(k)])
            continue;
        const QPointF at = toWidget.map(*FMarks[std::size_t(k)]);
        painter.setPen(QPen(MarkColours[k], 2));
        painter.drawLine(at + QPointF(-7, 0), at + QPointF(7, 0));
        painter.drawLine(at + QPointF(0, -7), at + QPointF(0, 7));
        painter.drawText(at + QPointF(5, -5), QString::number(k + 1));
    }
}

void PlanPreview::mousePressEvent(QMouseEvent *event)
{
    if (!FPlan || event->button() != Qt::LeftButton)
        return;
    bool invertible = false;
    const QTransform toPlan = PlanToWidget().inverted(&invertible);
    if (invertible)
        emit Clicked(toPlan.map(event->position()));
}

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
    Preview->setToolTip(QStringLiteral("Click a point you know on the plan, then type its room X and Y."));
    Progress = new QProgressBar(this);
    Progress->setRange(0, 100);
    Progress->setVisible(false);
    Button_CancelLoad = new QPushButton(QStringLiteral("Cancel"), this);
    Button_CancelLoad->setVisible(false);
    Label_Status = new QLabel(this);
    Label_Status->setWordWrap(true);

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
    const std::optional<FloorPlanCalibration> &c = start.Calibration;
    for (int k = 0; k < 2; ++k) {
        Radio_Point[k] = new QRadioButton(QStringLiteral("Point %1").arg(k + 1), points);
        Edit_ImageX[k] = MakeCoordinate(points, 1e7, QString());
        Edit_ImageY[k] = MakeCoordinate(points, 1e7, QString());
        Edit_RoomX[k] = MakeCoordinate(points, 1e5, QStringLiteral(" m"));
        Edit_RoomY[k] = MakeCoordinate(points, 1e5, QStringLiteral(" m"));
        if (c) {
            const QPointF image = k == 0 ? c->Image1 : c->Image2, room = k == 0 ? c->Room1 : c->Room2;
            Edit_ImageX[k]->setValue(image.x());
            Edit_ImageY[k]->setValue(image.y());
            Edit_RoomX[k]->setValue(room.x());
            Edit_RoomY[k]->setValue(room.y());
        }
        grid->addWidget(Radio_Point[k], k + 1, 0);
        grid->addWidget(Edit_ImageX[k], k + 1, 1);
        grid->addWidget(Edit_ImageY[k], k + 1, 2);
        grid->addWidget(Edit_RoomX[k], k + 1, 3);
        grid->addWidget(Edit_RoomY[k], k + 1, 4);
        for (QDoubleSpinBox *box : {Edit_ImageX[k], Edit_ImageY[k], Edit_RoomX[k], Edit_RoomY[k]})
            connect(box, &QDoubleSpinBox::valueChanged, this, [this] {
                UpdateMarks();
                UpdatePlacementNote();
            });
    }
    Radio_Point[0]->setChecked(true);

    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(Progress, 1);
    progressRow->addWidget(Button_CancelLoad);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(points);
    left->addLayout(progressRow);
    left->addWidget(Label_Status);
    left->addStretch(1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 4);
    columns->addWidget(Preview, 5);
    auto *all = new QVBoxLayout(this);
    all->addLayout(columns, 1);
    all->addWidget(Buttons);

    // Room for a preview on which a point can be picked to within a few centimetres.
    resize(1000, 600);

    connect(Button_Browse, &QPushButton::clicked, this, &FloorPlanDialog::Button_BrowseClick);
    connect(Button_Remove, &QPushButton::clicked, this, [this] {
        FLoader->Cancel();
        Edit_File->clear();
        LoadShown();
    });
    connect(Edit_File, &QLineEdit::editingFinished, this, &FloorPlanDialog::LoadShown);
    connect(SpinBox_Page, &QSpinBox::valueChanged, this, &FloorPlanDialog::LoadShown);
    connect(Button_CancelLoad, &QPushButton::clicked, FLoader, &FloorPlanLoader::Cancel);
    connect(FLoader, &FloorPlanLoader::Progress, Progress, &QProgressBar::setValue);
    connect(FLoader, &FloorPlanLoader::Finished, this, &FloorPlanDialog::Loaded);
    connect(Preview, &PlanPreview::Clicked, this, &FloorPlanDialog::PreviewClicked);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    FInitialFile = start.File;
    FFileKey = start.FileKey;
    FPendingLayers = start.Layers;
    if (held && !start.File.isEmpty()) {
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
    LoadShown();
}

void FloorPlanDialog::LoadShown()
{
    const QString file = Edit_File->text().trimmed();
    const FloorPlanRequest request{file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath(),
                                   SpinBox_Page->value()};
    if (request.FileName == FHeld.FileName && request.Page == FHeld.Page && (FPlan || !FLoadError.isEmpty()) &&
        !FLoader->IsLoading())
        return;
    if (request.FileName != FHeld.FileName && !FHeld.FileName.isEmpty())
        FPendingLayers.clear(); // another drawing: its own layers as it has them
    FPlan.reset();
    FLoadError.clear();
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

void FloorPlanDialog::PreviewClicked(QPointF plan)
{
    const int k = Radio_Point[1]->isChecked() ? 1 : 0;
    Edit_ImageX[k]->setValue(plan.x());
    Edit_ImageY[k]->setValue(plan.y());
    // The next click sets the other point; typing the room coordinates comes between.
    Radio_Point[1 - k]->setChecked(true);
    Edit_RoomX[k]->setFocus();
    Edit_RoomX[k]->selectAll();
}

void FloorPlanDialog::UpdateMarks()
{
    std::array<std::optional<QPointF>, 2> marks;
    for (int k = 0; k < 2; ++k) {
        const QPointF p(Edit_ImageX[k]->value(), Edit_ImageY[k]->value());
        if (p != QPointF(0, 0) || Edit_RoomX[k]->value() != 0 || Edit_RoomY[k]->value() != 0)
            marks[std::size_t(k)] = p;
    }
    Preview->SetMarks(marks);
}

void FloorPlanDialog::UpdatePlacementNote()
{
    if (!FPlan)
        return;
    QString text = QFileInfo(FHeld.FileName).fileName();
    if (FPlan->Type() == FloorPlan::Kind::Pdf && FPlan->PageCount > 0)
        text += QStringLiteral(", page %1 of %2").arg(FHeld.Page).arg(FPlan->PageCount);
    const std::optional<FloorPlanSettings> s = Settings();
    if (s && s->Calibration)
        text += QStringLiteral(": placed by the two points.");
    else if (const auto unit = FPlan->MetresPerUnit())
        text += QStringLiteral(": placed by its own unit (%1 m per unit).").arg(*unit);
    else
        text += QStringLiteral(": not calibrated, fitted into the room. Click two points you know and type "
                               "their room coordinates.");
    if (!FPlan->Note.isEmpty())
        text += u' ' + FPlan->Note;
    Label_Status->setText(text);
}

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
    const FloorPlanCalibration c{{Edit_ImageX[0]->value(), Edit_ImageY[0]->value()},
                                 {Edit_RoomX[0]->value(), Edit_RoomY[0]->value()},
                                 {Edit_ImageX[1]->value(), Edit_ImageY[1]->value()},
                                 {Edit_RoomX[1]->value(), Edit_RoomY[1]->value()}};
    // Two distinct points on the plan and in the room place it; anything less does not.
    if (CalibratePlan(PlanAxis::YDown, c.Image1, c.Room1, c.Image2, c.Room2))
        s.Calibration = c;
    return s;
}
