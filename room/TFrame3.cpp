#include "room/TFrame3.h"

#include <QComboBox>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "footprint/ModelCoefficients.h"
#include "stdctrls/TRxSpinEdit.h"

namespace {

constexpr double RadiansPerDegree = std::numbers::pi / 180;

} // namespace

double RowUpperLimit(double roomValue)
{
    // The boxes' lower limit wins over a room size below it, as the boxes
    // themselves hold it; a size that is no number sets no limit, in the
    // boxes as here.
    if (std::isnan(roomValue))
        return std::numeric_limits<double>::infinity();
    return std::max(roomValue, RowLowerLimit);
}

bool LimitRadiatorByRoom(TRadiatorInfo &radiator, const RoomState &room)
{
    bool limited = false;
    auto limit = [&limited](double &value, double roomValue) {
        const double upper = RowUpperLimit(roomValue);
        if (value > upper) {
            value = upper;
            limited = true;
        }
    };
    limit(radiator.RHeight, room.RoomHeight);
    limit(radiator.PosX, room.RoomLength);
    limit(radiator.PosY, room.RoomWidth);
    return limited;
}

TFrame3::TFrame3(RoomState &room, QWidget *mainPaintBox, QWidget *parent)
    : QWidget(parent), FRoom(room), FMainPaintBox(mainPaintBox)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);
    resize(RowWidth, RowHeight);

    // Created left to right, which is also the keyboard order.
    ComboBox_Type = new QComboBox(this);
    ComboBox_Type->setGeometry(40, 8, 121, 24);
    RxSpinEdit_Height =
        TRxSpinEdit::Create(this, {176, 8, 65, 24}, TRxSpinEdit::vtFloat, 1, RowLowerLimit, FRoom.RoomHeight, 0.1);
    RxSpinEdit_X =
        TRxSpinEdit::Create(this, {264, 8, 65, 24}, TRxSpinEdit::vtFloat, 1, RowLowerLimit, FRoom.RoomLength, 0.5);
    RxSpinEdit_Y =
        TRxSpinEdit::Create(this, {352, 8, 65, 24}, TRxSpinEdit::vtFloat, 1, RowLowerLimit, FRoom.RoomWidth, 0.5);
    RxSpinEdit_b = TRxSpinEdit::Create(this, {440, 8, 65, 24}, TRxSpinEdit::vtInteger, 0, 0, 90, 1);
    RxSpinEdit_a = TRxSpinEdit::Create(this, {528, 8, 65, 24}, TRxSpinEdit::vtInteger, 0, -180, 180, 5);

    Timer_Refresh = new QTimer(this);
    Timer_Refresh->setInterval(RefreshInterval);

    FSuppressChange = false;
    ComboBox_Type->clear();
    ComboBox_Type->addItem(QString::fromLatin1(OfferedModelName));
    ComboBox_Type->setCurrentIndex(0);

    connect(ComboBox_Type, &QComboBox::currentIndexChanged, this, &TFrame3::ComboBox_TypeChange);
    for (TRxSpinEdit *edit : {RxSpinEdit_Height, RxSpinEdit_X, RxSpinEdit_Y, RxSpinEdit_b, RxSpinEdit_a})
        connect(edit, &TRxSpinEdit::OnChange, this, &TFrame3::ComboBox_TypeChange);
    connect(Timer_Refresh, &QTimer::timeout, this, &TFrame3::Timer_RefreshTimer);
}

TFrame3::~TFrame3()
{
    // The controls outlive this body (QWidget frees them later); none of their
    // signals may reach the half-destroyed row.
    for (QObject *control : children())
        control->disconnect(this);
}

void TFrame3::ShowRadiator()
{
    if (!FRadiator)
        return;
    FSuppressChange = true;
    const int entry = FRadiator->RType - 1;
    ComboBox_Type->setCurrentIndex(entry >= 0 && entry < ComboBox_Type->count() ? entry : -1);
    RxSpinEdit_Height->SetValue(FRadiator->RHeight);
    RxSpinEdit_a->SetValue(FRadiator->Alpha / RadiansPerDegree);
    RxSpinEdit_b->SetValue(FRadiator->Beta / RadiansPerDegree);
    RxSpinEdit_X->SetValue(FRadiator->PosX);
    RxSpinEdit_Y->SetValue(FRadiator->PosY);
    FSuppressChange = false;
}

void TFrame3::ComboBox_TypeChange()
{
    if (FSuppressChange || !FRadiator)
        return;
    // All six fields, whichever control changed: the record takes what the row shows.
    FRadiator->RType = ComboBox_Type->currentIndex() + 1;
    FRadiator->RHeight = RxSpinEdit_Height->Value();
    FRadiator->Alpha = RxSpinEdit_a->Value() * RadiansPerDegree;
    FRadiator->Beta = RxSpinEdit_b->Value() * RadiansPerDegree;
    FRadiator->PosX = RxSpinEdit_X->Value();
    FRadiator->PosY = RxSpinEdit_Y->Value();
    if (LimitRadiatorByRoom(*FRadiator, FRoom))
        ShowRadiator();
    FRoom.ParamsSaved = false;
    if (!Timer_Refresh->isActive())
        Timer_Refresh->start();
}

void TFrame3::Timer_RefreshTimer()
{
    Timer_Refresh->stop();
    if (FMainPaintBox)
        FMainPaintBox->repaint();
}
