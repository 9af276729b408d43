#pragma once
// The Cabling dialog's reception row, below its buttons: the received figure
// for the switch settings in use, "Best for reception", which sets the
// switches 00..99 that receive every carrier on the largest floor (never less
// than the settings in use, those by cable or Best's; a gain within the
// figures' accuracy leaves the settings in use), and "Reception...",
// the carriers and the ambient light. The search runs on a thread of its
// own with a progress dialog; Cancel keeps the settings as they were.

#include <QObject>
#include <functional>
#include <optional>

#include "reception/BestReception.h"
#include "room/RoomState.h"

class QLabel;
class QPushButton;
class QTimer;
class CablingDialog;
class DelayFigureCache;
class ReceptionLayer;
class RoomModel;
struct RoomChange;

// Percentage points within which two received shares count as the same.
inline constexpr double ShareAccuracy = 0.1;

// The search's input for the room with the plan the dialog shows: its cables,
// and as starts the settings in use, those by cable and Best's. None, with
// the reason in *why, where there can be no search.
std::optional<BestReceptionInput> BestReceptionInputFor(const RoomState &room, DelayFigureCache &cache, QString *why);

// Runs the search with a progress dialog over parent (shown once it takes
// longer than a moment); none when cancelled.
std::optional<BestReceptionResult> RunBestReception(const BestReceptionInput &input, QWidget *parent);

class ReceptionCablingRow : public QObject
{
    Q_OBJECT
public:
    ReceptionCablingRow(CablingDialog &dialog, RoomModel &model, DelayFigureCache &cache, ReceptionLayer &layer,
                        std::function<void()> openSettings);

    QLabel *Label_Received;
    QPushButton *Button_BestReception, *Button_ReceptionSettings;

    void Button_BestReceptionClick();
    void ShowFigure();

private:
    CablingDialog &FDialog;
    RoomModel &FModel;
    DelayFigureCache &FCache;
    ReceptionLayer &FLayer;
    QTimer *FTimer;
    QString FNote; // why the last search did not run
};
