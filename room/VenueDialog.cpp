/*
 * Builds and runs the venue window: plot tools, tables of areas and obstacles, receiver settings,
 * seat imports and the seat list. Each edit copies the venue out of the room state, changes the
 * copy and hands it back whole through SetVenue with a short text naming the edit. The model's
 * Changed signal leads to Refresh, which fills the widgets from the state; FFilling keeps that
 * filling from being taken for edits. Imports finish their checks before SetVenue, so a failed one
 * leaves the room as it was. A floor plan is kept in FDrawing and can serve several imports.
 */
#include "room/VenueDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/FileAccess.h"
#include "platform/Prompts.h"
#include "room/RoomModel.h"
#include "room/SeatList.h"
#include "room/UndoShortcuts.h"
#include "room/VenueTools.h"

namespace {

const QString Caption = QStringLiteral("Venue");
// A seat file of 20,000 seats is far below this.
constexpr qint64 MaxSeatFileBytes = 16 * 1024 * 1024;

// The order matters: setValue clamps to the range and rounds to the decimals in force, so both are
// set first. With keyboard tracking off, typing 45 reports one change when the entry is finished
// instead of 4 and then 45, so half-typed numbers never become edits. The box has no parent until
// the caller puts it in a layout.
QDoubleSpinBox *Spin(double low, double high, double value, int decimals, const QString &suffix)
{
    auto *spin = new QDoubleSpinBox;
    spin->setRange(low, high);
    spin->setDecimals(decimals);
    spin->setValue(value);
    spin->setSuffix(suffix);
    spin->setKeyboardTracking(false);
    return spin;
}

// New items are editable, so only a computed column has to drop the flag. The table takes
// ownership of the item at setItem.
QTableWidgetItem *Cell(const QString &text, bool editable)
{
    auto *item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QString FlawNote(const VenuePolygon &polygon)
{
    return QString::fromStdString(PolygonFlawText(PolygonFlawOf(polygon)));
}

// The values are positions in Combo_DxfKind, whose index goes unchanged into FillDxfNames and
// ImportFromDrawing; the combo's entries have to stay in this order.
enum DxfKind { DxfAreas_, DxfObstacles_, DxfSeatBlocks, DxfSeatPoints };

} // namespace

QString ImportProblemsText(const std::vector<ImportProblem> &problems)
{
    constexpr std::size_t Shown = 12;
    QStringList lines;
    for (std::size_t i = 0; i < problems.size() && i < Shown; ++i) {
        const ImportProblem &p = problems[i];
        const QString sentence = QString::fromStdString(p.Sentence);
        // The sentence is put in last, so a percent sign and digit within it are not taken for a
        // placeholder.
        lines << (p.Line > 0 ? QStringLiteral("Line %1: %2").arg(p.Line).arg(sentence) : sentence);
    }
    if (problems.size() > Shown)
        lines << QStringLiteral("... and %1 more.").arg(problems.size() - Shown);
    return lines.join(u'\n');
}

VenueDialog::VenueDialog(RoomModel &model, VenueTools &tools, Prompts &prompts, QWidget *parent)
    : QDialog(parent), FModel(model), FTools(tools), FPrompts(prompts)
{
    setWindowTitle(QStringLiteral("Venue"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);

    // The plot's tools, one at a time.
    auto *toolBox = new QGroupBox(QStringLiteral("On the plot"));
    auto *toolRow = new QHBoxLayout(toolBox);
    // The group is exclusive by default, which keeps one tool checked. Its ids are the VenueTool
    // values, so an id converts straight back into a tool.
    Tools = new QButtonGroup(this);
    const std::pair<VenueTool, const char *> toolNames[] = {
        {VenueTool::None, "&Radiators"},    {VenueTool::Outline, "&Outline"}, {VenueTool::Area, "&Area"},
        {VenueTool::Obstacle, "O&bstacle"}, {VenueTool::Seats, "&Seats"},     {VenueTool::Edit, "&Edit"}};
    for (const auto &[tool, name] : toolNames) {
        auto *button = new QPushButton(QString::fromLatin1(name));
        button->setCheckable(true);
        button->setChecked(tool == FTools.Tool());
        Tools->addButton(button, int(tool));
        toolRow->addWidget(button);
    }
    layout->addWidget(toolBox);
    connect(Tools, &QButtonGroup::idClicked, this, [this](int id) { FTools.SetTool(VenueTool(id)); });
    // Follows changes made without a click, such as the one in hideEvent. setChecked does not
    // raise idClicked, so this does not come back as another SetTool.
    connect(&FTools, &VenueTools::ToolChanged, this, [this](VenueTool tool) {
        if (QAbstractButton *button = Tools->button(int(tool)))
            button->setChecked(true);
    });

    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    // Areas and obstacles: names and heights typed here, corners on the plot.
    auto *areaBox = new QGroupBox(QStringLiteral("Audience areas"));
    auto *areaLayout = new QVBoxLayout(areaBox);
    Table_Areas = new QTableWidget(0, 3);
    Table_Areas->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("m²"), QStringLiteral("Note")});
    Table_Areas->horizontalHeader()->setStretchLastSection(true);
    areaLayout->addWidget(Table_Areas);
    grid->addWidget(areaBox, 0, 0);
    auto *obstacleBox = new QGroupBox(QStringLiteral("Obstacles"));
    auto *obstacleLayout = new QVBoxLayout(obstacleBox);
    Table_Obstacles = new QTableWidget(0, 3);
    Table_Obstacles->setHorizontalHeaderLabels(
        {QStringLiteral("Bottom (m)"), QStringLiteral("Top (m)"), QStringLiteral("Note")});
    Table_Obstacles->horizontalHeader()->setStretchLastSection(true);
    obstacleLayout->addWidget(Table_Obstacles);
    auto *heights = new QFormLayout;
    Edit_Bottom = Spin(-100, 100, 0, 2, QStringLiteral(" m"));
    // Starts at the room's height as it is when the dialog is built, within the box's limit of
    // 100; Refresh does not change it later.
    Edit_Top = Spin(-100, 100, model.State().RoomHeight, 2, QStringLiteral(" m"));
    heights->addRow(QStringLiteral("New obstacles from"), Edit_Bottom);
    heights->addRow(QStringLiteral("to"), Edit_Top);
    obstacleLayout->addLayout(heights);
    grid->addWidget(obstacleBox, 0, 1);
    auto syncHeights = [this] {
        FTools.ObstacleBottom = Edit_Bottom->value();
        FTools.ObstacleTop = Edit_Top->value();
    };
    // Run once before any change, so the tools start with the heights the boxes show.
    syncHeights();
    connect(Edit_Bottom, &QDoubleSpinBox::valueChanged, this, syncHeights);
    connect(Edit_Top, &QDoubleSpinBox::valueChanged, this, syncHeights);
    connect(Table_Areas, &QTableWidget::cellChanged, this, &VenueDialog::AreaEdited);
    connect(Table_Obstacles, &QTableWidget::cellChanged, this, &VenueDialog::ObstacleEdited);

    // Receivers and the imports.
    auto *receiverBox = new QGroupBox(QStringLiteral("Receivers"));
    auto *receiverForm = new QFormLayout(receiverBox);
    Edit_Tilt = Spin(0, 90, DefaultReceiverTiltDeg, 1, QStringLiteral("°"));
    Edit_HalfAngle = Spin(0, 180, DefaultReceiverHalfAngleDeg, 1, QStringLiteral("°"));
    receiverForm->addRow(QStringLiteral("&Tilt"), Edit_Tilt);
    receiverForm->addRow(QStringLiteral("&Half angle"), Edit_HalfAngle);
    connect(Edit_Tilt, &QDoubleSpinBox::valueChanged, this, &VenueDialog::ReceiversEdited);
    connect(Edit_HalfAngle, &QDoubleSpinBox::valueChanged, this, &VenueDialog::ReceiversEdited);
    // The seats' dots by verdict (received or not) rather than plain.
    Check_Verdicts = new QCheckBox(QStringLiteral("Seats by &verdict"));
    receiverForm->addRow(Check_Verdicts);
    grid->addWidget(receiverBox, 1, 0);

    auto *importBox = new QGroupBox(QStringLiteral("Import"));
    auto *importGrid = new QGridLayout(importBox);
    Button_Csv = new QPushButton(QStringLiteral("Seats from &CSV..."));
    importGrid->addWidget(Button_Csv, 0, 0, 1, 2);
    Edit_SeatPitch = Spin(0.1, 10, 0.5, 2, QStringLiteral(" m"));
    Edit_RowPitch = Spin(0.1, 10, 0.9, 2, QStringLiteral(" m"));
    Edit_Direction = Spin(-360, 360, 0, 1, QStringLiteral("°"));
    Check_Facing = new QCheckBox(QStringLiteral("Facing"));
    Edit_Facing = Spin(-360, 360, 90, 1, QStringLiteral("°"));
    auto *rowsForm = new QFormLayout;
    rowsForm->addRow(QStringLiteral("Seat pitch"), Edit_SeatPitch);
    rowsForm->addRow(QStringLiteral("Row pitch"), Edit_RowPitch);
    rowsForm->addRow(QStringLiteral("Rows along"), Edit_Direction);
    rowsForm->addRow(Check_Facing, Edit_Facing);
    importGrid->addLayout(rowsForm, 1, 0, 1, 2);
    Button_Rows = new QPushButton(QStringLiteral("Seats in ro&ws over the selected area"));
    importGrid->addWidget(Button_Rows, 2, 0, 1, 2);
    Button_DxfRead = new QPushButton(QStringLiteral("Read the floor &plan"));
    importGrid->addWidget(Button_DxfRead, 3, 0, 1, 2);
    Combo_DxfKind = new QComboBox;
    Combo_DxfKind->addItems({QStringLiteral("Areas from layer"), QStringLiteral("Obstacles from layer"),
                             QStringLiteral("Seats from block"), QStringLiteral("Seats from point layer")});
    Combo_DxfName = new QComboBox;
    importGrid->addWidget(Combo_DxfKind, 4, 0);
    importGrid->addWidget(Combo_DxfName, 4, 1);
    Check_RotationFacing = new QCheckBox(QStringLiteral("Rotation as facing"));
    importGrid->addWidget(Check_RotationFacing, 5, 0);
    Button_Dxf = new QPushButton(QStringLiteral("&Import"));
    importGrid->addWidget(Button_Dxf, 5, 1);
    grid->addWidget(importBox, 1, 1);
    connect(Button_Csv, &QPushButton::clicked, this, [this] {
        FileDialogOptions options;
        options.title = QStringLiteral("Seats from CSV");
        options.filter = QStringLiteral("CSV file|*.csv|All files|*.*");
        if (const auto chosen = FPrompts.OpenFileName(this, options); chosen && !chosen->isEmpty())
            ImportSeatsCsvFile(*chosen);
    });
    connect(Button_Rows, &QPushButton::clicked, this, [this] {
        SeatRows rows;
        rows.SeatPitch = Edit_SeatPitch->value();
        rows.RowPitch = Edit_RowPitch->value();
        rows.DirectionDeg = Edit_Direction->value();
        // Unticked, FacingDeg stays as SeatRows sets it up and the angle in the box is not used.
        if (Check_Facing->isChecked())
            rows.FacingDeg = Edit_Facing->value();
        // currentRow is -1 while no area is selected; GenerateRows reports that.
        GenerateRows(Table_Areas->currentRow(), rows);
    });
    connect(Button_DxfRead, &QPushButton::clicked, this, &VenueDialog::ReadDrawing);
    connect(Combo_DxfKind, &QComboBox::currentIndexChanged, this, &VenueDialog::FillDxfNames);
    connect(Button_Dxf, &QPushButton::clicked, this, [this] {
        ImportFromDrawing(Combo_DxfKind->currentIndex(), Combo_DxfName->currentText(),
                          Check_RotationFacing->isChecked());
    });

    Label_Problems = new QLabel;
    Label_Problems->setWordWrap(true);
    layout->addWidget(Label_Problems);

    // The seats by margin; only the rows in view are drawn.
    View_Seats = new QTableView;
    SeatModel = new SeatListModel(this);
    View_Seats->setModel(SeatModel);
    View_Seats->setSelectionBehavior(QAbstractItemView::SelectRows);
    View_Seats->setSelectionMode(QAbstractItemView::SingleSelection);
    View_Seats->verticalHeader()->hide();
    View_Seats->verticalHeader()->setDefaultSectionSize(18);
    View_Seats->setMinimumHeight(160);
    layout->addWidget(View_Seats, 1);
    // The list is ordered by margin, so a row need not be the seat's index; SeatOfRow and
    // RowOfSeat convert between the two.
    connect(View_Seats, &QTableView::clicked, this,
            [this](const QModelIndex &index) { FTools.SelectSeat(SeatModel->SeatOfRow(index.row())); });
    connect(&FTools, &VenueTools::SelectionChanged, this, [this] {
        const int row = SeatModel->RowOfSeat(FTools.SelectedSeat());
        // A negative row, for a seat that is not listed, leaves the selection alone. A row that is
        // already current, as after a click in the list, is not selected again.
        if (row >= 0 && View_Seats->currentIndex().row() != row)
            View_Seats->selectRow(row);
    });

    connect(&FModel, &RoomModel::Changed, this, &VenueDialog::RoomChanged);
    // Ctrl+Z and Ctrl+Y undo the venue's edits from here too.
    AddUndoShortcuts(this, FModel.UndoStack());
    Refresh();
}

// Hiding the window takes its tool buttons away, so the plot goes back to VenueTool::None, the
// choice labelled Radiators.
void VenueDialog::hideEvent(QHideEvent *event)
{
    FTools.SetTool(VenueTool::None);
    QDialog::hideEvent(event);
}

// Rebuilds the table cells from the state. Setting cells and boxes raises the same signals as
// typing, so FFilling is up for the whole body; a return before it is lowered would leave the
// dialog deaf to edits. A room without a venue is shown as a default Venue. Heights are shown with
// two decimals, while the model keeps its exact value until that cell is edited.
void VenueDialog::Refresh()
{
    FFilling = true;
    const Venue venue = FModel.State().Venue.value_or(Venue{});
    Table_Areas->setRowCount(int(venue.Areas.size()));
    for (std::size_t i = 0; i < venue.Areas.size(); ++i) {
        const AudienceArea &area = venue.Areas[i];
        Table_Areas->setItem(int(i), 0, Cell(QString::fromStdString(area.Name), true));
        Table_Areas->setItem(int(i), 1, Cell(QString::number(PolygonArea(area.Corners), 'f', 2), false));
        Table_Areas->setItem(int(i), 2, Cell(FlawNote(area.Corners), false));
    }
    Table_Obstacles->setRowCount(int(venue.Obstacles.size()));
    for (std::size_t i = 0; i < venue.Obstacles.size(); ++i) {
        const Obstacle &o = venue.Obstacles[i];
        Table_Obstacles->setItem(int(i), 0, Cell(QString::number(o.Bottom, 'f', 2), true));
        Table_Obstacles->setItem(int(i), 1, Cell(QString::number(o.Top, 'f', 2), true));
        Table_Obstacles->setItem(int(i), 2, Cell(FlawNote(o.Corners), false));
    }
    Edit_Tilt->setValue(venue.ReceiverTiltDeg);
    Edit_HalfAngle->setValue(venue.ReceiverHalfAngleDeg);
    // Verdicts may be unset; the seats are then listed with none.
    if (Verdicts)
        SeatModel->Show(venue, Verdicts());
    else
        SeatModel->Show(venue, std::nullopt);
    FFilling = false;
}

// Skipped while hidden, so the tables then keep what they last showed until Refresh runs again.
void VenueDialog::RoomChanged(const RoomChange &)
{
    // Radiators change the verdicts, the venue everything else.
    if (isVisible())
        Refresh();
}

// Only a typed name gets past the first test: cells set by Refresh are stopped by FFilling, and
// the other columns are computed. The row is then checked against the venue itself, since that is
// what gets indexed.
void VenueDialog::AreaEdited(int row, int column)
{
    if (FFilling || column != 0 || !FModel.State().Venue)
        return;
    Venue venue = *FModel.State().Venue;
    if (row < 0 || std::size_t(row) >= venue.Areas.size())
        return;
    venue.Areas[std::size_t(row)].Name = Table_Areas->item(row, 0)->text().toStdString();
    FModel.SetVenue(venue, QStringLiteral("Rename area"));
}

// An accepted number changes only the bottom (column 0) or the top (column 1) of that row's
// obstacle. A rejected entry is overwritten by Refresh, whose own cellChanged signals end at the
// FFilling test.
void VenueDialog::ObstacleEdited(int row, int column)
{
    if (FFilling || column > 1 || !FModel.State().Venue)
        return;
    Venue venue = *FModel.State().Venue;
    if (row < 0 || std::size_t(row) >= venue.Obstacles.size())
        return;
    bool ok = false;
    const double value = Table_Obstacles->item(row, column)->text().trimmed().replace(u',', u'.').toDouble(&ok);
    Obstacle &o = venue.Obstacles[std::size_t(row)];
    if (!ok || !std::isfinite(value)) {
        Refresh(); // the number typed is no number: the old one stays
        return;
    }
    (column == 0 ? o.Bottom : o.Top) = value;
    FModel.SetVenue(venue, QStringLiteral("Obstacle height"));
}

// Serves both boxes and so reads both. In a room without a venue, the first value that differs
// from the defaults creates one; a result equal to Venue{} is dropped before SetVenue, so it makes
// no edit.
void VenueDialog::ReceiversEdited()
{
    if (FFilling)
        return;
    Venue venue = FModel.State().Venue.value_or(Venue{});
    venue.ReceiverTiltDeg = Edit_Tilt->value();
    venue.ReceiverHalfAngleDeg = Edit_HalfAngle->value();
    // Defaults in a room without a venue make no section.
    if (!FModel.State().Venue && venue == Venue{})
        return;
    FModel.SetVenue(venue, QStringLiteral("Receivers"));
}

// Call it only where SetVenue has not run, or its sentence would be untrue. Title and problems are
// filled in by a single arg call, so a percent sign in a file name is not taken for a placeholder.
void VenueDialog::Report(const QString &title, const std::vector<ImportProblem> &problems)
{
    const QString text = QStringLiteral("%1: nothing was imported.\n%2").arg(title, ImportProblemsText(problems));
    Label_Problems->setText(text);
    FPrompts.Error(this, Caption, text);
}

// Reads the file, parses it and checks the total before touching the room; each failure is
// reported and returns false. New seats go behind the existing ones, which keep their positions,
// and the model gets a single edit however many seats there are.
bool VenueDialog::ImportSeatsCsvFile(const QString &fileName)
{
    QByteArray bytes;
    QString error;
    if (ReadRegularFile(fileName, MaxSeatFileBytes, &bytes, &error) != FileReadStatus::Read) {
        Report(QFileInfo(fileName).fileName(),
               {{0, (error.isEmpty() ? QStringLiteral("the file cannot be read") : error).toStdString()}});
        return false;
    }
    Venue venue = FModel.State().Venue.value_or(Venue{});
    // With 40 seats in the venue, 41 goes in: the position of the first new seat, counted from 1.
    const SeatImport read =
        ImportSeatsCsv(std::string_view(bytes.constData(), std::size_t(bytes.size())), venue.Seats.size() + 1);
    if (!read.Ok()) {
        Report(QFileInfo(fileName).fileName(), read.Problems);
        return false;
    }
    // The whole file is refused, not cut off at the limit; a total of exactly MaxVenueSeats still
    // passes.
    if (venue.Seats.size() + read.Seats.size() > MaxVenueSeats) {
        Report(QFileInfo(fileName).fileName(),
               {{0, QStringLiteral("a venue holds at most %1 seats").arg(MaxVenueSeats).toStdString()}});
        return false;
    }
    venue.Seats.insert(venue.Seats.end(), read.Seats.begin(), read.Seats.end());
    FModel.SetVenue(venue, QStringLiteral("Import seats"));
    Label_Problems->setText(
        QStringLiteral("%1 seats imported from %2.").arg(read.Seats.size()).arg(QFileInfo(fileName).fileName()));
    return true;
}

// The area is a position in the venue's list, -1 when the table has no current row; that is tested
// before the conversion to size_t, which would turn -1 into a huge number. The seats are added to
// those already there, so a second run over the same area adds a second set.
bool VenueDialog::GenerateRows(int area, const SeatRows &rows)
{
    Venue venue = FModel.State().Venue.value_or(Venue{});
    if (area < 0 || std::size_t(area) >= venue.Areas.size()) {
        Report(QStringLiteral("Seats in rows"), {{0, "choose the area in the list of areas first"}});
        return false;
    }
    SeatImport made = GenerateSeatRows(venue.Areas[std::size_t(area)].Corners, rows);
    // The limit joins the list of problems, so that the one test of Ok() below covers both
    // failures. It is checked only on a good result.
    if (made.Ok() && venue.Seats.size() + made.Seats.size() > MaxVenueSeats)
        made.Problems.push_back({0, "a venue holds at most " + std::to_string(MaxVenueSeats) + " seats"});
    if (!made.Ok()) {
        Report(QStringLiteral("Seats in rows"), made.Problems);
        return false;
    }
    // Labels tell the area as well: rows of two areas would share "1-1".
    for (VenueSeat &seat : made.Seats)
        seat.Label = venue.Areas[std::size_t(area)].Name + " " + seat.Label;
    venue.Seats.insert(venue.Seats.end(), made.Seats.begin(), made.Seats.end());
    FModel.SetVenue(venue, QStringLiteral("Seats in rows"));
    Label_Problems->setText(QStringLiteral("%1 seats placed in rows.").arg(made.Seats.size()));
    return true;
}

// Drops the old drawing first, so a failed read leaves none to import from. A drawing counts only
// without an error and with at least one closed polyline, insert or point. FillDxfNames runs on
// both outcomes, as it also empties the list of names after a failure.
void VenueDialog::ReadDrawing()
{
    FDrawing.reset();
    if (Drawing)
        FDrawing = Drawing();
    if (!FDrawing || !FDrawing->first.Error.isEmpty() ||
        (FDrawing->first.Closed.empty() && FDrawing->first.Inserts.empty() && FDrawing->first.Points.empty())) {
        // Copied out before the reset below, which destroys the drawing and its error text.
        const QString why = FDrawing && !FDrawing->first.Error.isEmpty()
                                ? FDrawing->first.Error
                                : QStringLiteral("the room has no DXF floor plan with closed polylines, blocks or "
                                                 "points");
        FDrawing.reset();
        Report(QStringLiteral("Floor plan"), {{0, why.toStdString()}});
    } else {
        Label_Problems->setText(QStringLiteral("The floor plan holds %1 closed polylines, %2 block inserts and %3 "
                                               "points.")
                                    .arg(FDrawing->first.Closed.size())
                                    .arg(FDrawing->first.Inserts.size())
                                    .arg(FDrawing->first.Points.size()));
    }
    FillDxfNames();
}

// Areas and obstacles both come from closed polylines and so share one list of layers. The names
// are cleared before the test for a drawing, so that none stays from an earlier one.
void VenueDialog::FillDxfNames()
{
    Combo_DxfName->clear();
    if (!FDrawing)
        return;
    const DxfVenueContent &content = FDrawing->first;
    const int kind = Combo_DxfKind->currentIndex();
    const std::vector<std::string> names = kind == DxfSeatBlocks   ? content.InsertBlocks()
                                           : kind == DxfSeatPoints ? content.PointLayers()
                                                                   : content.ClosedLayers();
    for (const std::string &name : names)
        Combo_DxfName->addItem(QString::fromStdString(name));
}

// Reads the drawing if there is none yet; ReadDrawing reports its own failure, so the second test
// returns without another message. Each branch converts the chosen items with toRoom and either
// sets error or extends the copied venue; only the common end reports or calls SetVenue. content
// and toRoom refer into FDrawing, which must stay in place while they are in use.
bool VenueDialog::ImportFromDrawing(int kind, const QString &name, bool rotationAsFacing)
{
    if (!FDrawing)
        ReadDrawing();
    if (!FDrawing)
        return false;
    const DxfVenueContent &content = FDrawing->first;
    const DxfToRoom &toRoom = FDrawing->second;
    Venue venue = FModel.State().Venue.value_or(Venue{});
    const std::string layer = name.toStdString();
    std::string error;
    QString text;
    std::size_t count = 0;
    if (kind == DxfAreas_) {
        auto read = DxfAreas(content, layer, toRoom);
        error = read.Error;
        count = read.Items.size();
        // Checked only after a good read, so the reader's own error is not overwritten.
        if (read.Ok() && venue.Areas.size() + count > MaxVenueAreas)
            error = "a venue holds at most " + std::to_string(MaxVenueAreas) + " areas";
        if (error.empty())
            venue.Areas.insert(venue.Areas.end(), read.Items.begin(), read.Items.end());
        text = QStringLiteral("Import areas");
    } else if (kind == DxfObstacles_) {
        auto read = DxfObstacles(content, layer, Edit_Bottom->value(), Edit_Top->value(), toRoom);
        error = read.Error;
        count = read.Items.size();
        if (read.Ok() && venue.Obstacles.size() + count > MaxVenueObstacles)
            error = "a venue holds at most " + std::to_string(MaxVenueObstacles) + " obstacles";
        if (error.empty())
            venue.Obstacles.insert(venue.Obstacles.end(), read.Items.begin(), read.Items.end());
        text = QStringLiteral("Import obstacles");
    } else {
        DxfSeatSource source;
        // A kind that is neither areas, obstacles nor blocks is read as a point layer.
        source.FromBlocks = kind == DxfSeatBlocks;
        source.Name = layer;
        source.RotationAsFacing = rotationAsFacing;
        // A venue of 40 seats gives 41, so the numbers of the imported seats go on from its count.
        source.FirstNumber = venue.Seats.size() + 1;
        auto read = DxfSeats(content, source, toRoom);
        error = read.Error;
        count = read.Items.size();
        if (read.Ok() && venue.Seats.size() + count > MaxVenueSeats)
            error = "a venue holds at most " + std::to_string(MaxVenueSeats) + " seats";
        if (error.empty())
            venue.Seats.insert(venue.Seats.end(), read.Items.begin(), read.Items.end());
        text = QStringLiteral("Import seats");
    }
    if (!error.empty()) {
        Report(QStringLiteral("Floor plan"), {{0, error}});
        return false;
    }
    // Reached only with an empty error, so the copy holds all the items read.
    FModel.SetVenue(venue, text);
    Label_Problems->setText(QStringLiteral("%1 imported from the floor plan.").arg(count));
    return true;
}
