#pragma once
// The room's reception as the window shows it: the margin map on the plot's
// image, the received figure and what a pointer on the floor learns. The
// model's input is made again only after the room changed, and the map is
// kept between paints: after one radiator's edit (a drag step, a typed
// value) only the pixels that radiator's old or new light can change are
// classed again. The figure is worked out on a thread of its own, so a drag
// never waits for it; the newest room's figure is the one shown.

#include <QImage>
#include <QObject>
#include <QRgb>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "footprint/PlotFrame.h"
#include "reception/ReceptionField.h"
#include "reception/ReceptionMap.h"
#include "reception/ReceptionShares.h"
#include "room/RoomState.h"

// The map's colours by margin class. No radiator colour is grey, wheat or
// green, and they stand apart from the coverage tint's pale yellow and the
// delay hatch's dark green lines, which are drawn over them.
inline constexpr QRgb ReceptionNotReceivedColor = 0xFFD9D9D9u; // some carrier below the ambient factor
inline constexpr QRgb ReceptionLowColor = 0xFFF3E0B5u;         // 0 to 3 dB
inline constexpr QRgb ReceptionMediumColor = 0xFFCDE8B5u;      // 3 to 6 dB
inline constexpr QRgb ReceptionHighColor = 0xFFA3D39Cu;        // above 6 dB

QRgb ReceptionClassColor(MarginClass c);
// The class colour over a pixel when a floor plan lies under it: three fifths
// colour, so that the plan's lines stay readable, as the coverage tint does.
QRgb SeeThroughReceptionColor(MarginClass c, QRgb under);

// The legend's texts, class by class (not received first).
QString ReceptionClassText(MarginClass c);

// What the pointer's tooltip says at (x, y) metres of the floor: the margin of
// each carrier and the radiators that give the most light there.
QString ReceptionTipText(const ReceptionField &field, double x, double y);

class ReceptionLayer : public QObject
{
    Q_OBJECT
public:
    explicit ReceptionLayer(QObject *parent = nullptr);
    ~ReceptionLayer() override;

    // The room changed in some way: the next use makes the input again.
    void RoomChanged() { FInputStale = true; }

    // The model of the room as it is now; null when the room is too crowded
    // for reception figures (thousands of radiators piled on one spot).
    const ReceptionField *Field(const RoomState &room);
    bool TooCrowded(const RoomState &room);

    // Paints every pixel of the room's floor in its class colour; pixels off
    // the floor stay as they are. The image must be 32-bit.
    void PaintMap(QImage &image, const PlotFrame &frame, const RoomState &room, bool seeThrough);
    // The map as the last paint classed it.
    const ReceptionMap &Map() const { return FMap; }
    // Whether the last PaintMap classed every pixel (as against only those
    // one radiator's edit can change).
    bool LastPaintFilled() const { return FLastFilled; }

    // The received figure of the room as it is now: "Received: 95.40 % on
    // all 2 carriers", or why there is none. Until the figure of the newest
    // room is ready it stays the last one and Pending() is true; then
    // FigureChanged is sent (on the thread of this object).
    QString FigureText(const RoomState &room);
    bool Pending() const { return FPendingRevision != FShownRevision; }
    // The shares behind the figure shown; none before the first.
    const std::optional<ReceptionShares> &Shares() const { return FShares; }
    // Blocks until the newest figure is in (tests, the report).
    void WaitForFigure();

signals:
    void FigureChanged();

private:
    void MakeInput(const RoomState &room);
    void StartFigure();
    void WorkerLoop();
    void FigureDone(std::uint64_t revision, ReceptionShares shares);

    bool FInputStale = true;
    std::optional<ReceptionRoom> FInput;
    // Shared with the figure's thread: a field is never changed once made.
    std::shared_ptr<const ReceptionField> FField;
    bool FCrowded = false;
    std::uint64_t FRevision = 0; // of FField; bumped when the input differs

    ReceptionMap FMap;
    std::uint64_t FMapRevision = 0; // FRevision the map shows
    std::optional<ReceptionRoom> FMapInput;
    bool FLastFilled = false;
    PixelRect FFloor; // the raster's pixels that hold classes
    QImage FColours;  // each floor pixel's class colour, kept with the classes

    // The figure's thread: the newest job waits in FJob; the thread takes it.
    std::mutex FMutex;
    std::condition_variable FWake;
    std::shared_ptr<const ReceptionField> FJob;
    std::uint64_t FJobRevision = 0;
    bool FStop = false;
    std::thread FWorker;
    std::uint64_t FPendingRevision = 0; // the revision whose figure was asked for last
    std::uint64_t FShownRevision = 0;   // the revision of FShares
    std::optional<ReceptionShares> FShares;
};
