#include "room/TForm1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

#include "footprint/PlotDrawing.h"
#include "footprint/PlotPanel.h"
#include "footprint/SaveWindowBitmap.h"
#include "platform/FormPrinter.h"
#include "platform/ModalRun.h"
#include "platform/Prompts.h"
#include "platform/Rounding.h"
#include "platform/SaveAs.h"
#include "platform/SuiteFonts.h"
#include "platform/TColor.h"
#include "room/CoverageView.h"
#include "room/DelaysView.h"
#include "room/ExportMenu.h"
#include "room/PlanUnderlay.h"
#include "room/PlotGestures.h"
#include "room/ProjectFile.h"
#include "room/ProjectReadError.h"
#include "room/ReceptionView.h"
#include "room/ReportFieldsDialog.h"
#include "room/SelectionRing.h"
#include "room/SuggestView.h"
#include "room/TForm2.h"
#include "room/TransmitterDrag.h"
#include "room/UndoShortcuts.h"
#include "room/VenueLayerShadows.h"
#include "room/VenueView.h"
#include "stdctrls/TPaintBox.h"
#include "stdctrls/TRxSpinEdit.h"

namespace {

const QString QuestionCaption = QStringLiteral("Prompt");
const QString QuestionText = QStringLiteral("Params has been changed, do you want to save?");
const QString ApplicationTitle = QStringLiteral("Coverplot (For One Room)");

// The project file dialogs: INI files, proposing the last file used.
FileDialogOptions ProjectDialogOptions(const QString &fileName, bool confirmOverwrite)
{
    FileDialogOptions options;
    options.filter = QStringLiteral("Ini File|*.Ini");
    options.defaultSuffix = QStringLiteral("Ini");
    options.confirmOverwrite = confirmOverwrite;
    options.fileName = fileName;
    return options;
}

QLabel *MakeLabel(QWidget *parent, const char *text, int left)
{
    auto *label = new QLabel(QString::fromLatin1(text), parent);
    label->move(left, 4);
    label->adjustSize();
    // Room for the bold copy the window style draws one pixel to the right.
    label->resize(label->width() + 1, label->height());
    return label;
}

QPushButton *MakeButton(QWidget *parent, const char *text, int left, int width = 75)
{
    auto *button = new QPushButton(QString::fromLatin1(text), parent);
    button->setGeometry(left, 16, width, 25);
    return button;
}

} // namespace

TForm1::TForm1(RoomState &room, Prompts &prompts, FormPrinter &printer, QWidget *parent)
    : QWidget(parent), FRoom(room), FModel(new RoomModel(room, this)), FPrompts(prompts), FPrinter(printer)
{
    setWindowTitle(QStringLiteral("Coverplot  (For one Room) 1.0 "));
    setFont(WindowFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(clBtnFace));
    setPalette(pal);
    setAutoFillBackground(true);

    Label_Channels = MakeLabel(this, "Channels", 8);
    Label_Length = MakeLabel(this, "Room Length", 104);
    Label_Width = MakeLabel(this, "Room Width", 208);
    Label_Height = MakeLabel(this, "Room Height", 304);
    RxSpinEdit_Channels = TRxSpinEdit::Create(this, {8, 24, 81, 24}, TRxSpinEdit::vtInteger, 0, 1, 32, 1);
    RxSpinEdit_Length = TRxSpinEdit::Create(this, {104, 24, 81, 24}, TRxSpinEdit::vtFloat, 1, 2, 200, 0.5);
    RxSpinEdit_Width = TRxSpinEdit::Create(this, {208, 24, 81, 24}, TRxSpinEdit::vtFloat, 1, 2, 200, 0.5);
    RxSpinEdit_Height = TRxSpinEdit::Create(this, {304, 24, 81, 24}, TRxSpinEdit::vtFloat, 1, 2, 50, 0.5);
    Button_Setup = MakeButton(this, "Setup", 416);
    Button_Open = MakeButton(this, "Open", 504);
    Button_Save = MakeButton(this, "Save", 592);
    Button_Print = MakeButton(this, "Print", 704);
    Button_SaveAs = MakeButton(this, "Save to bmp", 792, 105);
    Button_Close = MakeButton(this, "Close", 928);

    const PlotPanel plot = MakePlotPanel(this);
    Panel1 = plot.Panel;
    PaintBox1 = plot.PaintBox;
    Coverage = new CoverageView(
        this, FRoom, FPrompts, [this] { PaintBox1->repaint(); }, [this] { return FProjectFileName; });
    Coverage->ReportFieldsSource = [this] { return FRoom.Report.value_or(ReportFields{}); };
    Coverage->AskReportFields = [this](ReportFields &fields) {
        ReportFieldsDialog dialog(fields, this);
        if (RunModal(dialog) != QDialog::Accepted)
            return false;
        fields = dialog.Fields();
        FModel->SetReportFields(fields);
        return true;
    };
    Delays = new DelaysView(this, *FModel, [this] { PaintBox1->repaint(); });
    PlanLayer = new PlanUnderlay(
        this, *FModel, FPrompts, [this] { PaintBox1->repaint(); }, [this] { return FProjectFileName; });
    Coverage->ReportUnderlay = [this] { return PlanLayer->VectorUnderlay(); };
    // The exports sit with the report: the strip has no free place left.
    Coverage->ExtendReportMenu = [this](QMenu &menu) {
        menu.addSeparator();
        AddExportEntries(menu, this, FPrompts, FRoom, [this] { return FProjectFileName; });
    };
    new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), this, this, [this] {
        ShowExportMenu(Button_Export ? static_cast<QWidget *>(Button_Export) : Coverage->Button_Report);
    });

    Timer_Refresh = new QTimer(this);
    Timer_Refresh->setInterval(200);

    resize(DesignClientWidth, DesignClientHeight);
    // Close follows the right edge; narrower, it would cover Save to bmp.
    setMinimumWidth(Button_SaveAs->geometry().right() + 1 + 8 + Button_Close->width() + 13);
    FormCreate();

    for (TRxSpinEdit *edit : {RxSpinEdit_Channels, RxSpinEdit_Length, RxSpinEdit_Width, RxSpinEdit_Height}) {
        connect(edit, &TRxSpinEdit::OnChange, this, &TForm1::RxSpinEdit_LengthChange);
        edit->installEventFilter(this);
    }
    Gestures = new PlotGestures(*FModel, PaintBox1, this);
    // After the gestures: its filter sees a press on the transmitter first.
    TransmitterGesture = new TransmitterDrag(*FModel, PaintBox1, this);
    CreateReceptionView();
    // After both: a venue tool takes the plot's clicks first. Before the
    // window's own notification, so that the repaint finds new verdicts.
    Venues = new VenueView(this, Panel1, PaintBox1, *FModel, FPrompts, [this] { PaintBox1->repaint(); });
    Venues->Plan = [this] { return PlanLayer->Shown() ? PlanLayer->Plan() : nullptr; };
    // Seats take their verdicts' colours once reception is shown.
    Venues->VerdictColours = [this] { return Reception->Shown(); };
    // Right of Venue..., as high.
    const QRect venue = Venues->Button_Venue->geometry();
    Suggest =
        new SuggestView(this, Panel1, venue.right() + 1 + venue.left(), *FModel, [this] { PaintBox1->repaint(); });
    // Right of Suggest..., as high: the exports, as the Report... button's menu offers them.
    const QRect suggest = Suggest->Button_Suggest->geometry();
    Button_Export = new QPushButton(QStringLiteral("E&xport..."), Panel1);
    Button_Export->setFont(font());
    Button_Export->setGeometry(suggest.right() + 1 + venue.left(), suggest.top(), suggest.width(), suggest.height());
    Button_Export->setToolTip(
        QStringLiteral("Exports the plan as a DXF drawing, or the schedule, the bill of materials or the seats "
                       "as a CSV table."));
    Button_Export->raise();
    connect(Button_Export, &QPushButton::clicked, this, [this] { ShowExportMenu(Button_Export); });
    connect(Gestures, &PlotGestures::SelectionChanged, this, [this] { PaintBox1->repaint(); });
    // The figure learns of a change before the repaint that shows it.
    connect(FModel, &RoomModel::Changed, Coverage, &CoverageView::RoomChanged);
    connect(FModel, &RoomModel::Changed, this, &TForm1::RoomChanged);
    connect(FModel, &RoomModel::RepaintWanted, this, [this] { PaintBox1->repaint(); });
    AddUndoShortcuts(this, FModel->UndoStack());
    connect(Timer_Refresh, &QTimer::timeout, this, &TForm1::Timer_RefreshTimer);
    connect(Button_Setup, &QPushButton::clicked, this, &TForm1::Button_SetupClick);
    connect(Button_Open, &QPushButton::clicked, this, &TForm1::Button_OpenClick);
    connect(Button_Save, &QPushButton::clicked, this, [this] { Button_SaveClick(); });
    connect(Button_Print, &QPushButton::clicked, this, &TForm1::Button_PrintClick);
    connect(Button_SaveAs, &QPushButton::clicked, this, &TForm1::Button_SaveAsClick);
    connect(Button_Close, &QPushButton::clicked, this, &TForm1::Button_CloseClick);
    PaintBox1->OnPaintArea = [this](QImage &image, const QRect &area, QRgb background) {
        PaintBox1Paint(image, area, background);
    };

    // The shortcuts desktop users expect. Save keeps the design's dialog;
    // Ctrl+S saves where the project already lives, Ctrl+Shift+S asks.
    new QShortcut(QKeySequence::Open, this, this, &TForm1::Button_OpenClick);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this, this, [this] { SaveInPlace(); });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this, this, [this] { Button_SaveClick(); });
    new QShortcut(QKeySequence::Print, this, this, &TForm1::Button_PrintClick);
    SetUpKeyboard();
}

void TForm1::ShowExportMenu(QWidget *anchor)
{
    QMenu menu(anchor);
    AddExportEntries(menu, this, FPrompts, FRoom, [this] { return FProjectFileName; });
    menu.setActiveAction(menu.actions().value(0));
    menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

QList<QWidget *> TForm1::AddedTabOrder() const
{
    // The rows above and below the buttons from left to right, then the plot.
    return {static_cast<QWidget *>(Delays->CheckBox_Delays),
            Delays->Button_Cabling,
            PlanLayer->Button_FloorPlan,
            Coverage->CheckBox_Coverage,
            Reception->CheckBox_Reception,
            Coverage->Button_Report,
            Venues->Button_Venue,
            Suggest->Button_Suggest,
            Button_Export,
            PaintBox1};
}

void TForm1::SetUpKeyboard()
{
    // The design's buttons have no mnemonics; these letters are none of
    // their initials (S, O, P, C) and none of each other's.
    // Reception's letter is E (its own view sets the text).
    Delays->CheckBox_Delays->setText(QStringLiteral("&Delays"));
    Delays->Button_Cabling->setText(QStringLiteral("Ca&bling..."));
    PlanLayer->Button_FloorPlan->setText(QStringLiteral("&Floor plan..."));
    Coverage->CheckBox_Coverage->setText(QStringLiteral("Co&verage"));
    Coverage->Button_Report->setText(QStringLiteral("&Report..."));
    QWidget *previous = Button_Close; // the design's last
    for (QWidget *added : AddedTabOrder()) {
        if (added != PaintBox1)
            added->setFocusPolicy(Qt::StrongFocus);
        setTabOrder(previous, added);
        previous = added;
    }
    connect(Gestures, &PlotGestures::FocusChanged, this, [this] { PaintBox1->repaint(); });
}

TForm1::~TForm1()
{
    // The plot loses the focus while QWidget's destructor removes it, when
    // this is no TForm1 any more: its repaint must not run then.
    disconnect(Gestures, &PlotGestures::FocusChanged, this, nullptr);
    FormDestroy();
}

QFont TForm1::WindowFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    font.setBold(true);
    return DrawableFont(font, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
}

void TForm1::FormCreate()
{
    FModel->ReplaceAll(MakeStartupRoomState());
    FSuppressChange = false;
    ShowRoom();
}

void TForm1::FormDestroy()
{
    FRoom.RadiatorList.clear();
}

void TForm1::ShowRoom()
{
    FSuppressChange = true;
    RxSpinEdit_Length->ShowHeldValue(FRoom.RoomLength);
    RxSpinEdit_Width->ShowHeldValue(FRoom.RoomWidth);
    RxSpinEdit_Height->ShowHeldValue(FRoom.RoomHeight);
    RxSpinEdit_Channels->ShowHeldValue(FRoom.Channels);
    FSuppressChange = false;
}

void TForm1::RxSpinEdit_LengthChange()
{
    if (FSuppressChange)
        return;
    // Only the value of the box that changed: another box may show a limit
    // in place of a value it cannot show, which an edit must not take.
    QObject *box = sender();
    RoomDimensions dimensions = FModel->Dimensions();
    if (box == RxSpinEdit_Length)
        dimensions.RoomLength = std::max(2.0, RxSpinEdit_Length->Value());
    else if (box == RxSpinEdit_Width)
        dimensions.RoomWidth = std::max(2.0, RxSpinEdit_Width->Value());
    else if (box == RxSpinEdit_Height)
        dimensions.RoomHeight = std::max(2.0, RxSpinEdit_Height->Value());
    else if (box == RxSpinEdit_Channels)
        dimensions.Channels = std::clamp(RoundToIntSaturated(RxSpinEdit_Channels->Value()), 1, 32);
    else
        return;
    FModel->SetDimensions(dimensions, FTyping.KeyFor(box, *FModel), true);
    if (auto *edit = qobject_cast<TRxSpinEdit *>(box))
        edit->MarkHeldValue(edit == RxSpinEdit_Length   ? FRoom.RoomLength
                            : edit == RxSpinEdit_Width  ? FRoom.RoomWidth
                            : edit == RxSpinEdit_Height ? FRoom.RoomHeight
                                                        : FRoom.Channels);
    if (!Timer_Refresh->isActive())
        Timer_Refresh->start();
}

void TForm1::Timer_RefreshTimer()
{
    Timer_Refresh->stop();
    PaintBox1->repaint();
}

void TForm1::PaintBox1Paint(QImage &image, const QRect &area, QRgb background)
{
    const PlotFrame frame =
        ComputePlotFrame(image.width(), image.height(), FRoom.RoomLength, FRoom.RoomWidth, RoomLayout);
    // With nothing under the plot, the plot fills in the background itself
    // where it is not drawn over anyway.
    PaintRegion region{area, background};
    if (PlanLayer->Shown() || Coverage->Shown() || Delays->Shown() || Reception->Shown() || Venues->Shown() ||
        Suggest->Shown()) {
        QPainter(&image).fillRect(area, QColor::fromRgb(background));
        region.Plain.reset();
    }
    PlanLayer->Paint(image, frame, background);
    Coverage->Paint(image, frame, PlanLayer->Shown());
    Reception->Paint(image, frame, PlanLayer->Shown());
    Delays->PaintHatch(image, frame);
    // Floor an obstacle hides from every radiator whose footprint holds it is
    // uncovered: the tint and the hatch both show it so.
    if ((Coverage->Shown() || Delays->Shown()) && FRoom.Venue && !FRoom.Venue->Obstacles.empty())
        DrawShadowTint(image, frame, ShadowFloor(FRoom), FRoom.RoomLength, FRoom.RoomWidth, PlanLayer->Shown());
    Venues->Paint(image, frame);
    Suggest->Paint(image, frame);
    PaintPlot(image, frame, GridOutline{GridOutline::Room, FRoom.RoomLength, FRoom.RoomWidth}, font(),
              FRoom.RadiatorList, FRoom.Channels, FOutlines, region);
    Delays->PaintTransmitter(image, frame);
    Gestures->SetFrame(frame);
    TransmitterGesture->SetFrame(frame);
    const int selected = Gestures->Selected();
    FRingArea = QRect();
    if (selected >= 0 && !FHideSelection) {
        DrawSelectionRing(image, frame, FModel->At(selected));
        FRingArea = SelectionRingArea(frame, FModel->At(selected));
    }
    // The keyboard's place, as a focused field shows it; like the ring, on
    // the window only.
    if (PaintBox1->hasFocus() && !FHideSelection) {
        QPainter painter(&image);
        painter.setPen(QPen(ToQColor(clHighlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(image.rect()).adjusted(1, 1, -1, -1));
    }
}

void TForm1::RepaintChanged(const RoomChange &change)
{
    // One radiator's record on the bare plot: only its old and new outline,
    // marker and ring are painted again. The layers under the plot follow
    // every radiator.
    if (change.kind == RoomChange::Radiator && isVisible() && !PlanLayer->Shown() && !Coverage->Shown() &&
        !Delays->Shown() && !Reception->Shown() && !Venues->Shown() && !Suggest->Shown()) {
        const QSize box = PaintBox1->size();
        const PlotFrame frame =
            ComputePlotFrame(box.width(), box.height(), FRoom.RoomLength, FRoom.RoomWidth, RoomLayout);
        if (const auto area =
                FOutlines.ChangedArea(box, frame, GridOutline{GridOutline::Room, FRoom.RoomLength, FRoom.RoomWidth},
                                      font(), FRoom.RadiatorList, FRoom.Channels)) {
            QRect all = *area | FRingArea;
            const int selected = Gestures->Selected();
            if (selected >= 0 && !FHideSelection)
                all |= SelectionRingArea(frame, FModel->At(selected));
            if (!all.isEmpty())
                PaintBox1->repaint(all);
            return;
        }
    }
    PaintBox1->repaint();
}

void TForm1::CreateReceptionView()
{
    // After the plot's gestures: its filter sees the plot's tooltips first.
    Reception = new ReceptionView(this, *FModel, PaintBox1, [this] { PaintBox1->repaint(); });
    // Its check box sits where the coverage figure's text never reaches.
    Coverage->EndFigureSlotAt(Reception->CheckBox_Reception->x() - 5);
    Delays->DialogAttachment = [this](CablingDialog &dialog) { Reception->AttachTo(dialog, Delays->Cache()); };
    Coverage->ReportReception = [this] { return Reception->Shown(); };
}

void TForm1::Button_SetupClick()
{
    TForm2 dialog(*FModel, FPrompts, FPrinter, this);
    dialog.SelectRow(Gestures->Selected());
    RunModal(dialog);
}

void TForm1::Button_OpenClick()
{
    // Unsaved work is not thrown away without asking.
    if (!SettleUnsavedChanges())
        return;
    const auto chosen = FPrompts.OpenFileName(this, ProjectDialogOptions(FProjectFileName, false));
    if (!chosen || chosen->isEmpty())
        return;
    OpenProject(*chosen);
}

bool TForm1::OpenProject(const QString &fileName)
{
    QString error;
    RoomState read;
    if (const ProjectReadResult result = ReadProjectFile(fileName, read, &error); result != ProjectReadResult::Ok) {
        // Not opened: the room and its unsaved state stay.
        FPrompts.Error(this, ApplicationTitle, ProjectReadErrorText(result, fileName, error, ReadErrorFor::Window));
        return false;
    }
    // Repaints the plot at once and starts a new history, the room saved.
    FModel->ReplaceAll(std::move(read));
    ShowRoom();
    FProjectFileName = fileName;
    return true;
}

bool TForm1::Button_SaveClick()
{
    // A failed write keeps the old file as it was, and the room unsaved.
    const auto saved = SaveAsWithDialog(
        this, FPrompts, ProjectDialogOptions(FProjectFileName, true),
        [this](const QString &fileName, QString *error) { return WriteProjectFile(fileName, FRoom, error); },
        ApplicationTitle);
    if (!saved)
        return false;
    FModel->MarkSaved();
    FProjectFileName = *saved;
    return true;
}

bool TForm1::SaveInPlace()
{
    if (FProjectFileName.isEmpty())
        return Button_SaveClick();
    QString error;
    if (!WriteProjectFile(FProjectFileName, FRoom, &error)) {
        // The old file stays as it was, and the room unsaved.
        FPrompts.Error(this, ApplicationTitle,
                       QStringLiteral("Cannot save \"%1\": %2").arg(QDir::toNativeSeparators(FProjectFileName), error));
        return false;
    }
    FModel->MarkSaved();
    return true;
}

template <typename Job>
void TForm1::WithoutSelectionRing(Job job)
{
    const bool ring = Gestures->Selected() >= 0;
    FHideSelection = true;
    if (ring)
        PaintBox1->repaint();
    job();
    FHideSelection = false;
    if (ring)
        PaintBox1->repaint();
}

void TForm1::Button_PrintClick()
{
    WithoutSelectionRing([this] {
        FPrinter.Print(this, PrintSettings{PrintOrientation::Landscape, PrintScale::FitToPage}, FPrompts);
    });
}

void TForm1::Button_SaveAsClick()
{
    WithoutSelectionRing([this] { SaveWindowBitmap(this, PaintBox1, FPrompts); });
}

void TForm1::RoomChanged(const RoomChange &change)
{
    // The room boxes show what undo and redo, or Open, made of the room.
    if (change.kind == RoomChange::Room || change.kind == RoomChange::Reset) {
        if (!change.Typed)
            ShowRoom();
    }
    // Typing repaints after the box's or the row's delay; all else at once.
    if (!change.Typed)
        RepaintChanged(change);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            LayOutFigures();
        return false;
    }
    return FTyping.Filter(event) || QWidget::eventFilter(watched, event);
}

void TForm1::Button_CloseClick()
{
    close();
}

bool TForm1::SettleUnsavedChanges()
{
    if (FModel->IsSaved())
        return true;
    switch (FPrompts.Question(this, QuestionCaption, QuestionText, PromptButtons::YesNoCancel)) {
    case PromptAnswer::Yes:
        return Button_SaveClick();
    case PromptAnswer::No:
        return true;
    default:
        return false;
    }
}

bool TForm1::FormCloseQuery()
{
    return SettleUnsavedChanges();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Panel1 keeps its distance to all four edges, Button_Close to the right.
    LayOutPlotPanel({Panel1, PaintBox1}, this);
    Button_Close->move(width() - 13 - Button_Close->width(), Button_Close->y());
    PlanLayer->LayOut();
    LayOutFigures();
}

void TForm1::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    LayOutFigures();
}

bool TForm1::event(QEvent *event)
{
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    const bool taken = QWidget::event(event);
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        LayOutFigures();
    }
    return taken;
}

void TForm1::LayOutFigures()
{
    if (Delays && Delays->Shown())
        Delays->LayOutFigures();
    if (Coverage && Coverage->Shown())
        Coverage->LayOutFigure();
}
