#pragma once
// The setup dialog of roomspan: one TFrame3 row per radiator of the room, with
// a numbered radio button beside each. Rows edit their records in place and
// repaint the main window's plot through their own timers; Add and Delete
// change RadiatorList, rebuild every row and repaint the plot at once.

#include <QDialog>
#include <vector>

#include "room/RoomState.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class FormPrinter;
class Prompts;
class TFrame3;

// Height of the row area for a number of rows: it grows with the rows up to
// twelve of them, then stays and scrolls.
int ScrollBoxHeight(int rows);

class TForm2 : public QDialog
{
    Q_OBJECT
public:
    TForm2(RoomState &room, QWidget *mainPaintBox, Prompts &prompts, FormPrinter &printer, QWidget *parent);
    ~TForm2() override;

    static constexpr int DesignClientWidth = 635;
    static constexpr int TopHeight = 33;
    static constexpr int BottomHeight = 41;
    static constexpr int MaxScrollBoxHeight = 460;

    QWidget *Panel_Top;
    QLabel *Label_Model, *Label_Height, *Label_X, *Label_Y, *Label_Beta, *Label_Alpha;
    QScrollArea *ScrollBox1;
    QWidget *Panel_Bottom;
    QPushButton *Button_Add, *Button_Delete, *Button_Print, *Button_SaveAs, *Button_Close;

    // The rows and their radio buttons, in radiator order.
    const std::vector<TFrame3 *> &Frames() const { return FFrames; }
    const std::vector<QRadioButton *> &RadioButtons() const { return FRadioButtons; }

    void FormCreate();
    void FormDestroy();
    void BuildRows();
    void Button_AddClick();
    void Button_DeleteClick();
    void Button_PrintClick();
    void Button_SaveAsClick();
    void Button_CloseClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FreeRows();
    void RepaintPlot();

    RoomState &FRoom;
    QWidget *FMainPaintBox;
    Prompts &FPrompts;
    FormPrinter &FPrinter;
    QWidget *FRowArea; // the scroll box's content: rows and radio buttons
    std::vector<TFrame3 *> FFrames;
    std::vector<QRadioButton *> FRadioButtons;
};
