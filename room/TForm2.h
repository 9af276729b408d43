#pragma once
// The setup dialog of roomspan: one TFrame3 row per radiator of the room, with
// a numbered radio button beside each. Only the rows in or next to the view
// exist as widgets: a small pool of rows is bound to the records that scroll
// into view, so a room of thousands of radiators opens, scrolls, adds and
// deletes as fast as a room of five. Rows, Add and Delete edit the room
// through its model; the plot follows the model's notifications, and the
// dialog rebinds only the rows whose record or number changed.

#include <QDialog>
#include <QFont>
#include <vector>

#include "room/RoomModel.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStyle;
class FormPrinter;
class Prompts;
class TFrame3;

// Height of the row area for a number of rows: it grows with the rows up to
// twelve of them, then stays and scrolls.
int ScrollBoxHeight(int rows);

// Place and face of a row's number: the design's place for one and two digits;
// from three digits on, a wider place and digits narrowed until they read
// whole beside the radio indicator.
struct RowNumberPlace {
    int Left, Width;
    QFont Font;
};
RowNumberPlace PlaceRowNumber(int number, const QFont &font, const QStyle *style);

class TForm2 : public QDialog
{
    Q_OBJECT
public:
    TForm2(RoomModel &model, Prompts &prompts, FormPrinter &printer, QWidget *parent);
    ~TForm2() override;

    static constexpr int DesignClientWidth = 635;
    static constexpr int TopHeight = 33;
    static constexpr int BottomHeight = 41;
    static constexpr int MaxScrollBoxHeight = 460;
    // Rows bound beyond each edge of the view, so that the keyboard can move
    // on to the next row before it scrolls into view.
    static constexpr int SpareRows = 1;
    // Rows that can be bound at once: those a full view cuts, and the spares.
    static constexpr int PoolRows = (MaxScrollBoxHeight + 37) / 38 + 1 + 2 * SpareRows;

    QWidget *Panel_Top;
    QLabel *Label_Model, *Label_Height, *Label_X, *Label_Y, *Label_Beta, *Label_Alpha;
    QScrollArea *ScrollBox1;
    QWidget *Panel_Bottom;
    QPushButton *Button_Add, *Button_Delete, *Button_Print, *Button_SaveAs, *Button_Close;

    // Rows listed: one per radiator.
    int RowCount() const { return int(FRoom.RadiatorList.size()); }
    // The row and radio button of the radiator at a position (from 0), or
    // null while that row is out of view and so has no widgets.
    TFrame3 *FrameAt(int index) const;
    QRadioButton *RadioButtonAt(int index) const;
    // Position of the selected radiator, -1 for none.
    int SelectedIndex() const { return FSelected; }
    // Row widgets that exist now, however long the list.
    int PooledRows() const { return int(FSlots.size()); }

    void FormCreate();
    void FormDestroy();
    void BuildRows();
    void Button_AddClick();
    void Button_DeleteClick();
    void Button_PrintClick();
    void Button_SaveAsClick();
    void Button_CloseClick();
    // Selects the radiator at a position and scrolls its row into view.
    void SelectRow(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // One pooled row and its radio button; Index is the radiator it shows, -1
    // while unused. Radiator i is always shown by slot i mod PoolRows.
    struct RowSlot {
        TFrame3 *Frame;
        QRadioButton *Radio;
        int Index = -1;
    };

    void FreeRows();
    void RoomChanged(const RoomChange &change);
    void ScrollToSelected();
    void SizeRowArea();
    // Binds the slots to the rows around the view; a slot already showing its
    // position is left alone unless all are rebound.
    void PlaceRows(bool rebindAll = false);
    void BindSlot(RowSlot &slot, int index);
    void ReleaseFocusFrom(const RowSlot &slot);
    void ShowSelection(RowSlot &slot);
    void RadioToggled(QRadioButton *radio, bool checked);
    void ChainTabOrder();
    RowSlot &SlotFor(int index);
    const RowSlot *BoundSlot(int index) const;

    RoomModel &FModel;
    const RoomState &FRoom;
    Prompts &FPrompts;
    FormPrinter &FPrinter;
    QWidget *FRowArea; // the scroll box's content: rows and radio buttons
    // The pooled rows and radio buttons, created on demand up to PoolRows.
    std::vector<RowSlot> FSlots;
    int FSelected = -1;
    int FFirstBound = 0, FLastBound = -1; // positions bound now
};
