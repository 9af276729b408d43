/*
 * Tints the uncovered floor, keeps the coverage figure beside its check box, and starts the plan
 * report. The figure is computed late: RoomChanged only marks it stale, and the next Paint with
 * the box checked measures it and fits it into its slot. A report collects its details first, and
 * the target is checked and written inside the save dialog's callback. The public hooks are
 * optional and tested before use, but the repaint and project name functions given to the
 * constructor are called untested and must be set.
 */
#include "room/CoverageView.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include "footprint/Coverage.h"
#include "footprint/CoverageOverlay.h"
#include "platform/FileAccess.h"
#include "platform/Prompts.h"
#include "platform/SaveAs.h"
#include "platform/UserSettings.h"
#include "room/BillOfMaterials.h"
#include "room/CablingInput.h"
#include "room/DelaysView.h" // FitFigureLabel
#include "room/PlanReport.h"

const char *const CoverageView::SettingKey = "roomspan/ShowCoverage";

namespace {

// The free row between the buttons (bottom at 41) and the plot panel (56).
constexpr int RowTop = 41;
constexpr int RowHeight = 15;

const QString FigureDescription = QStringLiteral(
    "Shows the share of the room's floor that lies inside at least one footprint, computed from the footprints' "
    "geometry.");

QFont SmallFont(bool bold)
{
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(11);
    small.setBold(bold);
    return small;
}

} // namespace

// The controls are children of window, and window is this object's parent too. The room and the
// prompts are held by reference and must outlive the view.
CoverageView::CoverageView(QWidget *window, const RoomState &room, Prompts &prompts, std::function<void()> repaint,
                           std::function<QString()> projectName)
    : QObject(window), FWindow(window), FRoom(room), FPrompts(prompts), FRepaint(std::move(repaint)),
      FProjectName(std::move(projectName))
{
    CheckBox_Coverage = new QCheckBox(QStringLiteral("Coverage"), window);
    CheckBox_Coverage->setGeometry(416, RowTop, 84, RowHeight);
    CheckBox_Coverage->setToolTip(QStringLiteral(
        "Tints the floor that no radiator's footprint reaches and shows how much of the room is covered."));
    // Click focus keeps the box out of the Tab order, as it does for the report button below.
    CheckBox_Coverage->setFocusPolicy(Qt::ClickFocus);

    Label_Coverage = new QLabel(window);
    Label_Coverage->setGeometry(FFigureSlot);
    Label_Coverage->setToolTip(FigureDescription);

    // Under "Save to bmp", as wide, in the row's full height.
    Button_Report = new QPushButton(QStringLiteral("Report..."), window);
    Button_Report->setGeometry(792, RowTop, 105, RowHeight);
    Button_Report->setFocusPolicy(Qt::ClickFocus);
    // The row is 15 pixels high: the window's 13-pixel face and a button's
    // frame do not fit, and its bitmap dots run together in bold. The suite's
    // outline face, a size smaller, shows the whole caption.
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(11);
    small.setBold(true);
    Button_Report->setFont(small);
    Button_Report->setToolTip(
        QStringLiteral("Writes the plan report of this room, with plot, legend and radiator schedule, as a PDF "
                       "(Ctrl+R; right-click or Ctrl+Shift+R sets its title block)."));
    Button_Report->setContextMenuPolicy(Qt::CustomContextMenu);

    Shortcut_Report = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), window);
    Shortcut_TitleBlock = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), window);

    // The remembered choice is applied before the signals are connected. Otherwise setChecked
    // would run the click handler, which would store the value again and ask for a repaint during
    // construction.
    const bool shown = UserSettings::Value(QString::fromLatin1(SettingKey), false).toBool();
    CheckBox_Coverage->setChecked(shown);
    Label_Coverage->setVisible(shown);

    connect(CheckBox_Coverage, &QCheckBox::toggled, this, &CoverageView::CheckBox_CoverageClick);
    connect(Button_Report, &QPushButton::clicked, this, &CoverageView::Button_ReportClick);
    connect(Shortcut_Report, &QShortcut::activated, this, &CoverageView::Button_ReportClick);
    connect(Shortcut_TitleBlock, &QShortcut::activated, this, &CoverageView::EditTitleBlock);
    // The position arrives in the button's own coordinates, hence mapToGlobal. The menu lives only
    // until exec returns, so a hook that extends it must not keep a reference to it.
    connect(Button_Report, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(Button_Report);
        menu.addAction(QStringLiteral("Title block..."), this, &CoverageView::EditTitleBlock);
        if (ExtendReportMenu)
            ExtendReportMenu(menu);
        menu.exec(Button_Report->mapToGlobal(at));
    });
}

// Does nothing without the hook that asks. The fields are a local copy, so an accepted change
// lasts only if the hook stores it; its result is not needed, as no report follows.
void CoverageView::EditTitleBlock()
{
    if (!AskReportFields)
        return;
    ReportFields fields = ReportFieldsSource ? ReportFieldsSource() : ReadReportFieldsFile(FProjectName());
    AskReportFields(fields);
}

bool CoverageView::Shown() const
{
    return CheckBox_Coverage->isChecked();
}

// Checking the box repaints the plot, and that paint also brings a stale figure up to date.
// Unchecking needs the repaint as well, to remove the tint.
void CoverageView::CheckBox_CoverageClick(bool checked)
{
    UserSettings::SetValue(QString::fromLatin1(SettingKey), checked);
    Label_Coverage->setVisible(checked);
    FRepaint();
}

// Everything the report needs is settled before the file dialog opens, so cancelling the title
// block leaves no file behind.
void CoverageView::Button_ReportClick()
{
    FileDialogOptions options;
    options.title = QStringLiteral("Plan report");
    options.filter = QStringLiteral("PDF|*.pdf");
    options.defaultSuffix = QStringLiteral("pdf");
    const QString project = FProjectName();
    const QString plan = FRoom.Plan ? FRoom.Plan->File : QString();
    // A room without a project file gets no proposed name.
    if (!project.isEmpty()) {
        // completeBaseName drops only the last suffix, so "hall.v2.ini" proposes "hall.v2.pdf".
        const QFileInfo file(project);
        options.fileName = file.completeBaseName() + QStringLiteral(".pdf");
        // hall.pdf beside hall.ini is as often the architect's plan as an old report.
        if (!plan.isEmpty() && IsSameFile(file.dir().filePath(options.fileName), plan))
            options.fileName = file.completeBaseName() + QStringLiteral(" report.pdf");
    }

    PlanReportInfo info;
    // Setting the title block is no change of the room the report shows.
    info.Unsaved = !FRoom.ParamsSaved;
    info.Fields = ReportFieldsSource ? ReportFieldsSource() : ReadReportFieldsFile(project);
    // The question comes only while every field is empty. The hook receives info.Fields by
    // reference, so what it fills in goes into this same report.
    if (info.Fields.IsEmpty() && AskReportFields && !AskReportFields(info.Fields))
        return;
    info.ProjectFile = project;
    info.Date = QDate::currentDate();
    info.SparePercent = ReadSparePercentFile(project).value_or(DefaultSparePercent);
    // The hook is called now and returns the function that paints the underlay, which may itself
    // be empty.
    if (ReportUnderlay)
        info.Underlay = ReportUnderlay();
    if (ReportReception)
        info.Reception = ReportReception();
    // The callback captures this function's locals by reference, so it must run before the
    // function returns. Its && keeps the report from being written over a target that the check
    // refuses.
    SaveAsWithDialog(
        FWindow, FPrompts, options,
        [&](const QString &fileName, QString *error) {
            return CheckReportTarget(fileName, project, error, plan) && WritePlanReport(fileName, FRoom, info, error);
        },
        ApplicationCaption(), QStringLiteral("Cannot write \"%1\": %2"));
}

// The kind of change is ignored: any notification makes the figure stale.
void CoverageView::RoomChanged(const RoomChange &)
{
    FFigureStale = true;
}

void CoverageView::Paint(QImage &image, const PlotFrame &frame, bool seeThrough)
{
    if (!Shown())
        return;
    DrawCoverageOverlay(image, frame, FRoom.RadiatorList, FRoom.Channels, FRoom.RoomLength, FRoom.RoomWidth,
                        seeThrough);

    // While the box is unchecked the early return above leaves the flag set. Ten edits made in
    // that time therefore cost one measurement, at the first paint after the box is checked.
    if (FFigureStale) {
        // The tally keeps the plain rectangle's columns; an outline or shadows take the full count.
        const FigureFloor floor = MakeFigureFloor(FRoom);
        FFigureText = QString::fromStdString(CoverageText(
            floor.Plain()
                ? FTally.Figure(FRoom.RadiatorList, FRoom.Channels, FRoom.RoomLength, FRoom.RoomWidth)
                : ComputeCoverage(FRoom.RadiatorList, FRoom.Channels, FRoom.RoomLength, FRoom.RoomWidth, floor)));
        FFigureStale = false;
    }
    LayOutFigure();
}

// The slot can only shrink. Its right edge starts at 783 (504 + 280 - 1, as QRect counts the last
// pixel); a call with 700 moves it there, and a later call with 750 changes nothing.
void CoverageView::EndFigureSlotAt(int right)
{
    FFigureSlot.setRight(std::min(FFigureSlot.right(), right));
    LayOutFigure();
}

void CoverageView::LayOutFigure()
{
    // The fonts are listed from the window's own down to the small plain one, and the description
    // is handed on for the tooltip.
    FitFigureLabel(Label_Coverage, FFigureSlot, FFigureText, {FWindow->font(), SmallFont(true), SmallFont(false)},
                   FigureDescription);
}
