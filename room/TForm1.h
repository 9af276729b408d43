#pragma once
// The main window of roomspan. Room inputs -> RxSpinEdit_LengthChange copies
// them into the room state -> the 200 ms refresh timer repaints PaintBox1 ->
// PaintBox1Paint fits the room into the paint box and draws every radiator.
// Open and Save go through the project file; closing with unsaved changes asks.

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

    RoomState &Room() { return FRoom; }
    // Every change of the room goes through the model.
    RoomModel &Model() { return *FModel; }

    QLabel *Label_Channels, *Label_Length, *Label_Width, *Label_Height;
    TRxSpinEdit *RxSpinEdit_Channels, *RxSpinEdit_Length, *RxSpinEdit_Width, *RxSpinEdit_Height;
    QPushButton *Button_Setup, *Button_Open, *Button_Save, *Button_Print, *Button_SaveAs, *Button_Close;
    QWidget *Panel1;
    TPaintBox *PaintBox1;
    QTimer *Timer_Refresh;
    CoverageView *Coverage;              // the uncovered floor, the figure and the plan report
    PlotGestures *Gestures;              // moving, aiming and selecting radiators on the plot
    DelaysView *Delays;                  // cabling dialog, delay hatch and figure, the transmitter
    TransmitterDrag *TransmitterGesture; // dragging the transmitter on the plot
    PlanUnderlay *PlanLayer;             // the floor plan under the plot, its button and status
    ReceptionView *Reception;            // the margin map, its legend and figure, the reception settings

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
    void Button_PrintClick();
    void Button_SaveAsClick();
    void Button_CloseClick();
    void PaintBox1Paint(QImage &image, const QRect &area, QRgb background);

    // The file the save dialog proposes: the last one opened or saved.
    const QString &ProjectFileName() const { return FProjectFileName; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The unsaved-changes question; true when the caller may go on (saved or
    // not wanted), false when the user cancelled or the save did not happen.
    bool SettleUnsavedChanges();
    void RoomChanged(const RoomChange &change);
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
