#pragma once
// The reception settings of a room: the frequency of each carrier its
// channels use and the ambient factor (how much stray light a receiver must
// outshine). A box left at its default shows the default, marked so; typing
// a value sets it. Every run of typing in one box is one step of the room's
// history, and a room without the settings gets them with the first change:
// opening and closing the dialog changes nothing.

#include <QDialog>
#include <array>

#include "reception/ReceptionRoom.h"
#include "room/RoomModel.h"
#include "room/UndoShortcuts.h"

class QLabel;
class QPushButton;
class TRxSpinEdit;

class ReceptionDialog : public QDialog
{
    Q_OBJECT
public:
    ReceptionDialog(RoomModel &model, QWidget *parent);

    // Bounds of the boxes; a value typed beyond them is stored at the bound.
    static constexpr double MinCarrierMHz = 0.1;
    static constexpr double MaxCarrierMHz = 50;
    static constexpr double MinAmbient = 0.01;
    static constexpr double MaxAmbient = 1000;

    QLabel *Label_Note;
    std::array<QLabel *, MaxCarriers> Label_Carrier;
    std::array<TRxSpinEdit *, MaxCarriers> RxSpinEdit_Carrier;
    std::array<QLabel *, MaxCarriers> Label_CarrierDefault;
    QLabel *Label_Ambient, *Label_AmbientDefault;
    TRxSpinEdit *RxSpinEdit_Ambient;
    QPushButton *Button_Defaults, *Button_Close;

    // Carriers the room uses now, boxes shown.
    int CarriersShown() const { return FCarriers; }

    void RxSpinEdit_Change();
    // Every value back to its default, one step.
    void Button_DefaultsClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RoomChanged(const RoomChange &change);
    // keepTexts: the boxes keep their text (typing), only the marks follow.
    void ShowSettings(bool keepTexts);

    RoomModel &FModel;
    TypingRun FTyping;
    int FCarriers = 0;
    bool FShowing = false; // boxes being filled from the room: no edit
};
