/*
 * Implements a dialog row whose controls show and edit one radiator record. ShowRadiator carries
 * the record into the controls, turning radians into degrees and a one-based model number into a
 * list position; ControlChanged carries the one changed field back through EditRadiatorField and
 * the room model. FSuppressChange separates the two directions, so that filling the controls is
 * not taken for an edit. A row edits nothing until it has both a record and a valid position in
 * the room.
 */
#include "room/TFrame3.h"

#include <QComboBox>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "footprint/ModelCoefficients.h"
#include "room/UndoShortcuts.h"
#include "stdctrls/TRxSpinEdit.h"

namespace {

constexpr double RadiansPerDegree = std::numbers::pi / 180;

} // namespace

// A room value of 2.5 gives 2.5, one of -1 gives 0, and NaN gives infinity, which no value
// exceeds, so EditRadiatorField then limits nothing. NaN is tested first because the result of
// std::max with a NaN depends on the order of its arguments.
double RowUpperLimit(double roomValue)
{
    // The boxes' lower limit wins over a room size below it, as the boxes
    // themselves hold it; a size that is no number sets no limit, in the
    // boxes as here.
    if (std::isnan(roomValue))
        return std::numeric_limits<double>::infinity();
    return std::max(roomValue, RowLowerLimit);
}

// Angles already within -180..180 come back untouched, as do NaN and the infinities. For the
// others fmod drops the whole turns, and at most one more turn brings the rest into range: 270
// becomes -90, -190 becomes 170 and 540 becomes 180.
double DirectionInBox(double degrees)
{
    if (!std::isfinite(degrees) || (degrees >= -180 && degrees <= 180))
        return degrees;
    double direction = std::fmod(degrees, 360.0);
    if (direction > 180)
        direction -= 360;
    else if (direction < -180)
        direction += 360;
    return direction;
}

// Works on a copy, so the caller's record changes only when the model takes the result. Height, X
// and Y are held to the room from above only: a height of 3 in a room 2.5 high gives 2.5 and sets
// *limited. Angles arrive in degrees and are stored in radians, 90 as about 1.571.
TRadiatorInfo EditRadiatorField(const TRadiatorInfo &radiator, RadiatorField field, double value, const RoomState &room,
                                bool *limited)
{
    TRadiatorInfo edited = radiator;
    bool wasLimited = false;
    const auto limit = [&wasLimited](double v, double roomValue) {
        const double upper = RowUpperLimit(roomValue);
        if (v > upper) {
            wasLimited = true;
            return upper;
        }
        return v;
    };
    switch (field) {
    case RadiatorField::Model:
        edited.RType = std::int32_t(value);
        break;
    case RadiatorField::Height:
        edited.RHeight = limit(value, room.RoomHeight);
        break;
    case RadiatorField::X:
        edited.PosX = limit(value, room.RoomLength);
        break;
    case RadiatorField::Y:
        edited.PosY = limit(value, room.RoomWidth);
        break;
    case RadiatorField::Vertical:
        edited.Beta = value * RadiansPerDegree;
        break;
    case RadiatorField::Horizontal:
        edited.Alpha = value * RadiansPerDegree;
        break;
    }
    if (limited)
        *limited = wasLimited;
    return edited;
}

TFrame3::TFrame3(RoomModel &model, QWidget *parent) : QWidget(parent), FModel(model)
{
    const RoomState &room = model.State();
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    resize(RowWidth, RowHeight);

    // Created left to right, which is also the keyboard order.
    ComboBox_Type = new QComboBox(this);
    ComboBox_Type->setGeometry(40, 8, 121, 24);
    RxSpinEdit_Height =
        TRxSpinEdit::Create(this, {176, 8, 65, 24}, TRxSpinEdit::vtFloat, 1, RowLowerLimit, room.RoomHeight, 0.1);
    RxSpinEdit_X =
        TRxSpinEdit::Create(this, {264, 8, 65, 24}, TRxSpinEdit::vtFloat, 1, RowLowerLimit, room.RoomLength, 0.5);
    RxSpinEdit_Y =
        TRxSpinEdit::Create(this, {352, 8, 65, 24}, TRxSpinEdit::vtFloat, 1, RowLowerLimit, room.RoomWidth, 0.5);
    RxSpinEdit_b = TRxSpinEdit::Create(this, {440, 8, 65, 24}, TRxSpinEdit::vtInteger, 0, 0, 90, 1);
    RxSpinEdit_a = TRxSpinEdit::Create(this, {528, 8, 65, 24}, TRxSpinEdit::vtInteger, 0, -180, 180, 5);

    Timer_Refresh = new QTimer(this);
    Timer_Refresh->setInterval(RefreshInterval);

    FSuppressChange = false;
    ComboBox_Type->clear();
    ComboBox_Type->addItem(QString::fromLatin1(OfferedModelName));
    ComboBox_Type->setCurrentIndex(0);

    // Connected only after the list is filled, so the constructor's own addItem and
    // setCurrentIndex do not reach ComboBox_TypeChange.
    connect(ComboBox_Type, &QComboBox::currentIndexChanged, this, &TFrame3::ComboBox_TypeChange);
    ComboBox_Type->installEventFilter(this);
    for (TRxSpinEdit *edit : {RxSpinEdit_Height, RxSpinEdit_X, RxSpinEdit_Y, RxSpinEdit_b, RxSpinEdit_a}) {
        connect(edit, &TRxSpinEdit::OnChange, this, &TFrame3::ComboBox_TypeChange);
        edit->installEventFilter(this);
    }
    connect(Timer_Refresh, &QTimer::timeout, this, &TFrame3::Timer_RefreshTimer);
}

TFrame3::~TFrame3()
{
    // The controls outlive this body (QWidget frees them later); none of their
    // signals may reach the half-destroyed row.
    for (QObject *control : children())
        control->disconnect(this);
}

void TFrame3::ApplyRoomLimits()
{
    const RoomState &room = FModel.State();
    FSuppressChange = true;
    RxSpinEdit_Height->SetMaxValue(room.RoomHeight);
    RxSpinEdit_X->SetMaxValue(room.RoomLength);
    RxSpinEdit_Y->SetMaxValue(room.RoomWidth);
    FSuppressChange = false;
}

void TFrame3::ShowRadiator()
{
    if (!FRadiator)
        return;
    FSuppressChange = true;
    // RType counts from 1 and the list from 0. A type the list does not offer selects no entry,
    // and the record keeps it because the change is suppressed.
    const int entry = FRadiator->RType - 1;
    ComboBox_Type->setCurrentIndex(entry >= 0 && entry < ComboBox_Type->count() ? entry : -1);
    RxSpinEdit_Height->ShowHeldValue(FRadiator->RHeight);
    RxSpinEdit_a->ShowHeldValue(DirectionInBox(FRadiator->Alpha / RadiansPerDegree));
    RxSpinEdit_b->ShowHeldValue(FRadiator->Beta / RadiansPerDegree);
    RxSpinEdit_X->ShowHeldValue(FRadiator->PosX);
    RxSpinEdit_Y->ShowHeldValue(FRadiator->PosY);
    FSuppressChange = false;
}

void TFrame3::ComboBox_TypeChange()
{
    // sender() names the control only while a signal is being delivered; for null, ControlChanged
    // finds no field and returns.
    ControlChanged(sender());
}

void TFrame3::ControlChanged(QObject *control)
{
    if (FSuppressChange || !FRadiator || FIndex < 0 || FIndex >= FModel.Count())
        return;
    // Only the field of the control that changed: the others keep their
    // exact values, whatever the boxes can show of them.
    RadiatorField field;
    double value = 0;
    TRxSpinEdit *box = qobject_cast<TRxSpinEdit *>(control);
    if (control == ComboBox_Type) {
        field = RadiatorField::Model;
        value = ComboBox_Type->currentIndex() + 1;
    } else if (box == RxSpinEdit_Height) {
        field = RadiatorField::Height;
    } else if (box == RxSpinEdit_X) {
        field = RadiatorField::X;
    } else if (box == RxSpinEdit_Y) {
        field = RadiatorField::Y;
    } else if (box == RxSpinEdit_b) {
        field = RadiatorField::Vertical;
    } else if (box == RxSpinEdit_a) {
        field = RadiatorField::Horizontal;
    } else {
        return;
    }
    if (box)
        value = box->Value();

    bool limited = false;
    const TRadiatorInfo edited = EditRadiatorField(*FRadiator, field, value, FModel.State(), &limited);
    FModel.EditRadiator(FIndex, edited, FTyping.KeyFor(control, FModel), true);
    // The box still shows the value from before the limit, so the row is shown again from the
    // record.
    if (limited)
        ShowRadiator();
    else if (box)
        box->MarkHeldValue(value); // the mark follows what the record now holds
    // A running timer is not started again, as steady typing would then keep pushing the repaint
    // back. The first change starts the wait, and later ones within it share its repaint.
    if (!Timer_Refresh->isActive())
        Timer_Refresh->start();
}

bool TFrame3::eventFilter(QObject *watched, QEvent *event)
{
    return FTyping.Filter(event) || QWidget::eventFilter(watched, event);
}

void TFrame3::Timer_RefreshTimer()
{
    // Without the stop the repeating timer would go on asking for repaints with nothing changed.
    Timer_Refresh->stop();
    FModel.RequestRepaint();
}
