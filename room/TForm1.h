#pragma once
// The main window of roomspan. Every change of the room goes through the
// RoomModel, as one undo step: the room boxes (RxSpinEdit_LengthChange),
// Setup's rows, the plot's gestures and Open. The model's Changed repaints
// PaintBox1 at once, or only around one radiator on the bare plot; typing
// repaints after the 200 ms refresh timer. PaintBox1Paint fits the room into
// the paint box and draws, bottom to top, the floor plan, the uncovered
// floor, the delay hatch, the grid with the outlines and markers, the
// transmitter and the selection ring. Open and Save go through the project
// file; closing with unsaved changes asks.

#include <QList>
#include <QString>
#include <QWidget>

#include "footprint/PlotDrawing.h"
#include "room/RoomModel.h"
#include "room/UndoShortcuts.h"

class QCloseEvent;
class QFont;
class QImage;
class QLabel;
class QPushButton;
class QTimer;
class TPaintBox;
class TRxSpinEdit;
class Prompts;
class FormPrinter;
class CoverageView;
class PlotGestures;
class DelaysView;
class TransmitterDrag;
class PlanUnderlay;
class ReceptionView;
class SuggestView;
class VenueView;

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    TForm1(RoomState &room, Prompts &prompts, FormPrinter &printer, QWidget *parent = nullptr);
    ~TForm1() override;

    // The window's font. The programs make it the application's font too, so
    // that their dialogs match the window and no second font is loaded.
    static QFont WindowFont();

    static constexpr int DesignClientWidth = 1016;
    static constexpr int DesignClientHeight = 741;

    // Every change of the room goes through the model.
    RoomModel &Model() { return *FModel; }

    QLabel *Label_Channels, *Label_Length, *Label_Width, *Label_Height;
    TRxSpinEdit *RxSpinEdit_Channels, *RxSpinEdit_Length, *RxSpinEdit_Width, *RxSpinEdit_Height;
    QPushButton *Button_Setup, *Button_Open, *Button_Save, *Button_Print, *Button_SaveAs, *Button_Close;
    QWidget *Panel1;
    TPaintBox *PaintBox1;
    QTimer *Timer_Refresh;
    CoverageView *Coverage = nullptr;     // the uncovered floor, the figure and the plan report
    PlotGestures *Gestures;               // moving, aiming and selecting radiators on the plot
    DelaysView *Delays = nullptr;         // cabling dialog, delay hatch and figure, the transmitter
    TransmitterDrag *TransmitterGesture;  // dragging the transmitter on the plot
    PlanUnderlay *PlanLayer;              // the floor plan under the plot, its button and status
    ReceptionView *Reception;             // the margin map, its legend and figure, the reception settings
    VenueView *Venues = nullptr;          // outline, areas, obstacles and seats: layers, tools, figure
    SuggestView *Suggest = nullptr;       // "Suggest..." beside Venue... and its preview on the plot
    QPushButton *Button_Export = nullptr; // "Export..." beside Suggest...: the exports' menu

    void FormCreate();
    void FormDestroy();
    bool FormCloseQuery();
    void ShowRoom();
    void RxSpinEdit_LengthChange();
    void Timer_RefreshTimer();
    void Button_SetupClick();
    void Button_OpenClick();
    // Open without the dialog (a file named on the command line); false when
    // the file was refused, which the user has been told.
    bool OpenProject(const QString &fileName);
    // Returns whether the room was written (false when cancelled or failed).
    bool Button_SaveClick();
    // Ctrl+S: writes the room to the file it was opened from or saved to,
    // without a dialog; with no such file it is Save.
    bool SaveInPlace();
    void Button_PrintClick();
    void Button_SaveAsClick();
    void Button_CloseClick();
    void PaintBox1Paint(QImage &image, const QRect &area, QRgb background);

    // The controls added to the design's, in the order Tab reaches them after
    // the design's own, each with its mnemonic; the plot comes last.
    QList<QWidget *> AddedTabOrder() const;
    // The exports as a menu below anchor.
    void ShowExportMenu(QWidget *anchor);

    // The file the save dialog proposes: the last one opened or saved.
    const QString &ProjectFileName() const { return FProjectFileName; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Scrolled inside a frame, or the frame resized: the figures fit the part in view.
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The unsaved-changes question; true when the caller may go on (saved or
    // not wanted), false when the user cancelled or the save did not happen.
    bool SettleUnsavedChanges();
    void RoomChanged(const RoomChange &change);
    // Tab order, mnemonics and keys of the added controls and the plot.
    void SetUpKeyboard();
    void LayOutFigures();
    void RepaintChanged(const RoomChange &change);
    // The selection ring belongs to the window: prints and bitmaps go without it.
    template <typename Job>
    void WithoutSelectionRing(Job job);
    void CreateReceptionView();

    RoomState &FRoom;
    RoomModel *FModel;
    Prompts &FPrompts;
    FormPrinter &FPrinter;
    bool FSuppressChange = false;
    bool FHideSelection = false;
    QRect FRingArea;   // where the last paint drew the selection ring
    TypingRun FTyping; // the room boxes' run of typing: one undo step
    QString FProjectFileName;
    // Outlines of the last paint: Add, Delete and edits retrace only what changed.
    OutlineCache FOutlines;
};
