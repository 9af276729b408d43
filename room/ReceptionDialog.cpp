/*
 * Edits the room's carrier frequencies and ambient factor directly in the model: each change in a
 * box is stored at once, so Close has nothing left to apply. The model's change signal leads back
 * to ShowSettings, which updates marks and visible rows but leaves the texts alone while the user
 * is typing. A flag keeps values filled in by the dialog from being taken for input.
 */
#include "room/ReceptionDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "room/ReceptionInput.h"
#include "stdctrls/TRxSpinEdit.h"

namespace {

QString DefaultMark()
{
    return QStringLiteral("(default)");
}

// Changes a copy of the label's own palette, so its other colours stay as they are.
void Grey(QLabel *label)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0x70, 0x70, 0x70));
    label->setPalette(pal);
}

} // namespace

// Creates a row for every carrier a room can have; ShowSettings later hides those the channel
// count does not use, so no widget is made or deleted when the count changes. Filling the boxes
// comes last, as it needs all the widgets.
ReceptionDialog::ReceptionDialog(RoomModel &model, QWidget *parent) : QDialog(parent), FModel(model)
{
    setWindowTitle(QStringLiteral("Reception"));

    Label_Note = new QLabel(this);
    Label_Note->setWordWrap(true);
    Label_Note->setMinimumWidth(330);

    auto *grid = new QGridLayout;
    for (int k = 0; k < MaxCarriers; ++k) {
        Label_Carrier[k] = new QLabel(QStringLiteral("Carrier %1 (MHz)").arg(k + 1), this);
        RxSpinEdit_Carrier[k] =
            TRxSpinEdit::Create(this, {0, 0, 97, 24}, TRxSpinEdit::vtFloat, 2, MinCarrierMHz, MaxCarrierMHz, 0.05);
        RxSpinEdit_Carrier[k]->setMinimumSize(97, 24);
        Label_CarrierDefault[k] = new QLabel(DefaultMark(), this);
        Grey(Label_CarrierDefault[k]);
        Label_Carrier[k]->setBuddy(RxSpinEdit_Carrier[k]);
        grid->addWidget(Label_Carrier[k], k, 0);
        grid->addWidget(RxSpinEdit_Carrier[k], k, 1);
        grid->addWidget(Label_CarrierDefault[k], k, 2);
    }
    Label_Ambient = new QLabel(QStringLiteral("&Ambient factor"), this);
    RxSpinEdit_Ambient =
        TRxSpinEdit::Create(this, {0, 0, 97, 24}, TRxSpinEdit::vtFloat, 2, MinAmbient, MaxAmbient, 0.1);
    RxSpinEdit_Ambient->setMinimumSize(97, 24);
    RxSpinEdit_Ambient->setToolTip(
        QStringLiteral("The level a carrier must reach to be received: 1 in a dim hall; daylight or stage lighting "
                       "raise it."));
    Label_Ambient->setBuddy(RxSpinEdit_Ambient);
    Label_AmbientDefault = new QLabel(DefaultMark(), this);
    Grey(Label_AmbientDefault);
    // The carriers take grid rows 0 to MaxCarriers - 1, which makes MaxCarriers the first free
    // row.
    grid->addWidget(Label_Ambient, MaxCarriers, 0);
    grid->addWidget(RxSpinEdit_Ambient, MaxCarriers, 1);
    grid->addWidget(Label_AmbientDefault, MaxCarriers, 2);
    grid->setColumnStretch(2, 1);

    Button_Defaults = new QPushButton(QStringLiteral("&Defaults"), this);
    Button_Defaults->setToolTip(
        QStringLiteral("Every carrier back to its spread over 2 to 6 MHz, the ambient factor back to 1."));
    Button_Close = new QPushButton(QStringLiteral("Close"), this);
    // Enter in a box ends the typing there; it presses no button.
    for (QPushButton *button : {Button_Defaults, Button_Close})
        button->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button_Defaults);
    buttons->addStretch(1);
    buttons->addWidget(Button_Close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label_Note);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // Ties the dialog's size to its layout: it shrinks or grows by itself when carrier rows are
    // hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (TRxSpinEdit *box : RxSpinEdit_Carrier) {
        // One slot serves all the boxes and tells them apart by the sender.
        connect(box, &TRxSpinEdit::OnChange, this, &ReceptionDialog::RxSpinEdit_Change);
        box->installEventFilter(this);
    }
    connect(RxSpinEdit_Ambient, &TRxSpinEdit::OnChange, this, &ReceptionDialog::RxSpinEdit_Change);
    RxSpinEdit_Ambient->installEventFilter(this);
    AddUndoShortcuts(this, FModel.UndoStack());
    connect(Button_Defaults, &QPushButton::clicked, this, &ReceptionDialog::Button_DefaultsClick);
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::accept);
    connect(&FModel, &RoomModel::Changed, this, &ReceptionDialog::RoomChanged);
    ShowSettings(false);
}

// Brings the dialog in line with the room. With keepTexts set, only the note, the row visibility
// and the default marks are updated, so a half-typed number is not rewritten under the cursor.
void ReceptionDialog::ShowSettings(bool keepTexts)
{
    const RoomState &room = FModel.State();
    const ReceptionSettings settings = RoomReceptionSettings(room);
    const std::vector<double> frequencies = CarrierFrequencies(settings, room.Channels);
    // The size of the frequency list decides how many rows are in use, which also keeps the index
    // into that list below in range.
    FCarriers = int(frequencies.size());
    Label_Note->setText(
        QStringLiteral("A room of %1 channel%2 uses %3 carrier%4, one for every four channels. A receiver takes a "
                       "carrier where the radiators' light on it, added with its delays, reaches the ambient "
                       "factor.")
            .arg(room.Channels)
            .arg(room.Channels == 1 ? QString() : QStringLiteral("s"))
            .arg(FCarriers)
            .arg(FCarriers == 1 ? QString() : QStringLiteral("s")));
    // Filling a box can raise its change signal; while this is set, RxSpinEdit_Change ignores it.
    // Without it, showing the defaults would store them in the room as chosen values.
    FShowing = true;
    for (int k = 0; k < MaxCarriers; ++k) {
        const bool used = k < FCarriers;
        Label_Carrier[k]->setVisible(used);
        RxSpinEdit_Carrier[k]->setVisible(used);
        const auto &set = settings.CarrierMHz[std::size_t(k)];
        // The mark appears when the room holds no value for this carrier, and also when it holds
        // one that does not pass as a reception value.
        Label_CarrierDefault[k]->setVisible(used && !(set && IsReceptionValue(*set)));
        if (used && !keepTexts)
            RxSpinEdit_Carrier[k]->ShowHeldValue(frequencies[std::size_t(k)]);
    }
    Label_AmbientDefault->setVisible(!(settings.Ambient && IsReceptionValue(*settings.Ambient)));
    if (!keepTexts)
        RxSpinEdit_Ambient->ShowHeldValue(AmbientFactor(settings));
    FShowing = false;
}

void ReceptionDialog::RoomChanged(const RoomChange &change)
{
    // The box being typed into shows its own text; the rest follow undo,
    // redo and the channel count.
    if (change.kind == RoomChange::Reception || change.kind == RoomChange::Room || change.kind == RoomChange::Reset) {
        // A change that was not typed here, such as an undo, ends the current run of typing, so
        // the next keystroke does not continue it.
        if (!change.Typed)
            FTyping.End();
        ShowSettings(change.Typed);
    }
}

// Stores the edited box's value in the model. The other values are carried over as they are, so a
// carrier still at its default stays unset instead of being fixed at the number shown.
void ReceptionDialog::RxSpinEdit_Change()
{
    if (FShowing)
        return;
    auto *box = qobject_cast<TRxSpinEdit *>(sender());
    if (!box)
        return;
    ReceptionSettings settings = FModel.State().Reception.value_or(ReceptionSettings{});
    // A number can be outside the range while it is being typed; the room gets the nearest limit
    // instead.
    const double value = std::clamp(box->Value(), box->MinValue(), box->MaxValue());
    if (box == RxSpinEdit_Ambient) {
        settings.Ambient = value;
    } else {
        // The box's position in the array is its carrier's index: the third box sets
        // CarrierMHz[2].
        const auto at = std::find(RxSpinEdit_Carrier.begin(), RxSpinEdit_Carrier.end(), box);
        if (at == RxSpinEdit_Carrier.end())
            return;
        settings.CarrierMHz[std::size_t(at - RxSpinEdit_Carrier.begin())] = value;
    }
    FModel.SetReception(settings, FTyping.KeyFor(box, FModel), true);
}

// Ends the typing before the model changes, so the reset is not counted as part of it. Empty
// settings make every value fall back to its default.
void ReceptionDialog::Button_DefaultsClick()
{
    FTyping.End();
    // A room that holds no reception settings is at its defaults already and gets no change.
    if (FModel.State().Reception)
        FModel.SetReception(ReceptionSettings{});
    // Needed even when the model was not changed: it replaces text left in the boxes with the
    // values in force.
    ShowSettings(false);
}

// Sees the events of the carrier and ambient boxes before they do. FTyping looks first, and an
// event it claims goes no further.
bool ReceptionDialog::eventFilter(QObject *watched, QEvent *event)
{
    return FTyping.Filter(event) || QDialog::eventFilter(watched, event);
}
