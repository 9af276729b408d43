/*
 * Keeps the room's reception in stages: model input, field, class map, colours and received
 * figure. RoomChanged only marks the input stale; the next use makes it again and raises FRevision
 * if it differs, and the map and the figure compare their own revision with that one to see
 * whether they are behind. Painting stays on the caller's thread, while the figure goes to a
 * worker as a shared, constant field. The worker and the other side share just the job, its
 * revision and the stop flag, all under FMutex; results come back as queued calls, so the rest
 * needs no lock.
 */
#include "room/ReceptionLayer.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "reception/ReceptionCrowding.h"
#include "room/ReceptionInput.h"

namespace {

bool SameRadiator(const ReceptionRadiator &a, const ReceptionRadiator &b)
{
    // NaN is unequal even to itself, so two NaN offsets are matched explicitly. Otherwise a
    // radiator with such an offset would count as changed each time, and map and figure would be
    // worked out again for nothing.
    return a.X == b.X && a.Y == b.Y && a.Height == b.Height && a.Ux == b.Ux && a.Uy == b.Uy && a.Uz == b.Uz &&
           a.B == b.B && a.K2 == b.K2 &&
           (a.OffsetNs == b.OffsetNs || (std::isnan(a.OffsetNs) && std::isnan(b.OffsetNs))) && a.Sends == b.Sends;
}

// Everything but the radiators' records.
bool SameFrameOfInput(const ReceptionRoom &a, const ReceptionRoom &b)
{
    return a.Length == b.Length && a.Width == b.Width && a.CarriersMHz == b.CarriersMHz && a.Ambient == b.Ambient &&
           a.Radiators.size() == b.Radiators.size();
}

bool SameInput(const ReceptionRoom &a, const ReceptionRoom &b)
{
    // Also makes sure that both lists are equally long before the loop indexes them together.
    if (!SameFrameOfInput(a, b))
        return false;
    for (std::size_t n = 0; n < a.Radiators.size(); ++n)
        if (!SameRadiator(a.Radiators[n], b.Radiators[n]))
            return false;
    return true;
}

// The one radiator in which b differs from a; -1 for none, -2 for more.
long OnlyDifference(const ReceptionRoom &a, const ReceptionRoom &b)
{
    // Both rooms must have equally many radiators; PaintMap checks that through SameFrameOfInput
    // first. A difference at index 2 alone gives 2, differences at 2 and 5 give -2.
    long found = -1;
    for (std::size_t n = 0; n < a.Radiators.size(); ++n)
        if (!SameRadiator(a.Radiators[n], b.Radiators[n])) {
            if (found >= 0)
                return -2;
            found = long(n);
        }
    return found;
}

QString Decibels(double db)
{
    // The logarithm of a ratio of zero is minus infinity, which would otherwise print as "-inf".
    if (std::isinf(db))
        return db > 0 ? QStringLiteral("at a radiator") : QStringLiteral("no light");
    // A minus sign, not a hyphen, as the figures print it; a margin that
    // one decimal would show as 0.0 gets two, so that its side shows.
    QString text = QString::number(db, 'f', 1);
    // 0.04 first prints as "0.0" and becomes "0.04"; -0.04 prints as "-0.0" and becomes "-0.04",
    // so a reader sees on which side of the limit it lies.
    if (text == QStringLiteral("0.0") || text == QStringLiteral("-0.0"))
        text = QString::number(db, 'f', 2);
    if (text.startsWith(u'-'))
        text.replace(0, 1, QChar(0x2212));
    return text + QStringLiteral(" dB");
}

} // namespace

QRgb ReceptionClassColor(MarginClass c)
{
    switch (c) {
    case MarginClass::NotReceived:
        return ReceptionNotReceivedColor;
    case MarginClass::Low:
        return ReceptionLowColor;
    case MarginClass::Medium:
        return ReceptionMediumColor;
    case MarginClass::High:
        return ReceptionHighColor;
    case MarginClass::OffFloor:
        break;
    }
    // A pixel off the floor has no colour: 0 is fully transparent where the image has an alpha
    // channel.
    return 0;
}

QRgb SeeThroughReceptionColor(MarginClass c, QRgb under)
{
    constexpr int Tint = 3, Parts = 5;
    const QRgb colour = ReceptionClassColor(c);
    // Adding Parts / 2 rounds to the nearest whole value instead of down. A tint of 217 over white
    // gives (217 * 3 + 255 * 2 + 2) / 5 = 232.
    auto mix = [](int tint, int below) { return (tint * Tint + below * (Parts - Tint) + Parts / 2) / Parts; };
    return qRgb(mix(qRed(colour), qRed(under)), mix(qGreen(colour), qGreen(under)), mix(qBlue(colour), qBlue(under)));
}

QString ReceptionClassText(MarginClass c)
{
    switch (c) {
    case MarginClass::NotReceived:
        return QStringLiteral("not received on some carrier");
    case MarginClass::Low:
        return QStringLiteral("0\u20133 dB");
    case MarginClass::Medium:
        return QStringLiteral("3\u20136 dB");
    case MarginClass::High:
        return QStringLiteral("above 6 dB");
    case MarginClass::OffFloor:
        break;
    }
    return QString();
}

QString ReceptionTipText(const ReceptionField &field, double x, double y)
{
    const PointReception at = field.At(x, y, 3);
    const ReceptionRoom &room = field.Room();
    QStringList lines;
    lines << QStringLiteral("X %1 m, Y %2 m: %3")
                 .arg(QString::number(x, 'f', 2), QString::number(y, 'f', 2),
                      at.Received ? QStringLiteral("received on every carrier")
                                  : QStringLiteral("not received on every carrier"));
    // Carriers and radiators are counted from 0 in the code and from 1 in the text.
    for (std::size_t k = 0; k < at.Margins.size() && k < room.CarriersMHz.size(); ++k)
        lines << QStringLiteral("Carrier %1 (%2 MHz): %3%4")
                     .arg(k + 1)
                     .arg(QString::number(room.CarriersMHz[k], 'f', 2), Decibels(at.Margins[k]),
                          at.Margins[k] < 0 ? QStringLiteral(", below the ambient light") : QString());
    if (at.Strongest.empty()) {
        lines << QStringLiteral("No radiator's light reaches this point.");
    } else {
        // Each radiator's figure is its own irradiance against the ambient factor, in decibels:
        // twice the ambient factor reads 3.0 dB. It leaves the other radiators' light out, so it
        // need not match a carrier's margin above.
        QStringList strongest;
        for (const RadiatorContribution &c : at.Strongest)
            strongest << QStringLiteral("%1 (%2 alone)")
                             .arg(c.Radiator + 1)
                             .arg(Decibels(10 * std::log10(c.Irradiance / room.Ambient)));
        lines << QStringLiteral("Strongest radiators: ") + strongest.join(QStringLiteral(", "));
    }
    return lines.join(u'\n');
}

ReceptionLayer::ReceptionLayer(QObject *parent) : QObject(parent)
{
    // Started in the body, when every member is constructed, also those declared after FWorker;
    // the loop uses the mutex and the condition at once.
    FWorker = std::thread([this] { WorkerLoop(); });
}

ReceptionLayer::~ReceptionLayer()
{
    {
        // Set under the lock, so the worker cannot test the flag, miss the change and then sleep
        // through the notification. The join waits for a computation under way, since the loop
        // looks at FStop only between jobs.
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWake.notify_all();
    FWorker.join();
}

void ReceptionLayer::MakeInput(const RoomState &room)
{
    if (!FInputStale && FInput)
        return;
    FInputStale = false;
    ReceptionRoom input = MakeRoomReception(room);
    // A change of the room that leaves the model's input alike ends here: the revision stays, and
    // with it the map and the figure.
    if (FInput && SameInput(*FInput, input))
        return;
    // The count of overlaps changes with the radiators' places alone; a
    // changed cable or carrier keeps it.
    bool recount = !FInput || FInput->Radiators.size() != input.Radiators.size();
    // Without an earlier input recount is already true, so neither this loop nor the test after it
    // reaches into the empty FInput.
    for (std::size_t n = 0; !recount && n < input.Radiators.size(); ++n) {
        const ReceptionRadiator &a = FInput->Radiators[n], &b = input.Radiators[n];
        recount = a.X != b.X || a.Y != b.Y || a.Height != b.Height || a.Ux != b.Ux || a.Uy != b.Uy || a.Uz != b.Uz ||
                  a.B != b.B || a.K2 != b.K2 || a.Sends != b.Sends;
    }
    recount = recount || FInput->Length != input.Length || FInput->Width != input.Width;
    if (recount)
        FCrowded = ReceptionTooCrowded(input);
    // A crowded room has no field but still gets a new revision. The first input gets revision 1,
    // so 0 in the other revision members means that nothing has been made yet. Replacing FField
    // does not disturb the worker, which holds its own reference to the field it computes.
    FInput = std::move(input);
    FField = FCrowded ? nullptr : std::make_shared<const ReceptionField>(*FInput);
    ++FRevision;
}

const ReceptionField *ReceptionLayer::Field(const RoomState &room)
{
    MakeInput(room);
    // The layer keeps ownership; the pointer should not be held past a later call that may make
    // the input again.
    return FField.get();
}

bool ReceptionLayer::TooCrowded(const RoomState &room)
{
    MakeInput(room);
    return FCrowded;
}

void ReceptionLayer::PaintMap(QImage &image, const PlotFrame &frame, const RoomState &room, bool seeThrough)
{
    FLastFilled = false;
    // The rows are written as QRgb values below, so an image of another format is left untouched.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        return;
    const ReceptionField *field = Field(room);
    if (!field)
        return;
    const RasterFrame raster = RasterOfPlot(frame, image.width(), image.height());
    PixelRect recolour;
    // Every pixel is classed again when the raster moved or changed size, or when the room's size,
    // carriers, ambient factor or number of radiators differ, since these can touch any pixel.
    if (!FMap.Filled() || !(FMap.Frame() == raster) || !FMapInput || !SameFrameOfInput(*FMapInput, field->Room())) {
        FMap.Fill(*field, raster);
        FLastFilled = true;
    } else if (FMapRevision != FRevision) {
        // The map may be several revisions behind, so the comparison is with the input it was
        // classed from, not with the previous revision. With -1 the classes stay as they are.
        const long changed = OnlyDifference(*FMapInput, field->Room());
        if (changed >= 0) {
            // With the index, a drag's later steps add the dragged radiator alone.
            recolour = FMap.Update(*field, std::size_t(changed), FMapInput->Radiators[std::size_t(changed)],
                                   field->Room().Radiators[std::size_t(changed)]);
        } else if (changed == -2) {
            FMap.Fill(*field, raster);
            FLastFilled = true;
        }
    }
    // Replaced only after Update has read the radiator's old record from it.
    if (FMapRevision != FRevision)
        FMapInput = field->Room();
    FMapRevision = FRevision;

    const int W = image.width(), H = image.height();
    const std::vector<MarginClass> &classes = FMap.Classes();
    if (FLastFilled) {
        // The floor is a rectangle of the raster: where its middle row and
        // column hold classes.
        FFloor = PixelRect{};
        const MarginClass *middle =
            classes.data() + std::size_t(std::clamp(MapY(frame, room.RoomWidth / 2), 0, H - 1)) * std::size_t(W);
        const int column = std::clamp(MapX(frame, room.RoomLength / 2), 0, W - 1);
        // Right and Bottom lie one past the last classed pixel: classes in columns 10 to 89 give
        // Left 10 and Right 90.
        int i = 0, j = 0;
        while (i < W && middle[i] == MarginClass::OffFloor)
            ++i;
        FFloor.Left = i;
        while (i < W && middle[i] != MarginClass::OffFloor)
            ++i;
        FFloor.Right = i;
        while (j < H && classes[std::size_t(j) * std::size_t(W) + std::size_t(column)] == MarginClass::OffFloor)
            ++j;
        FFloor.Top = j;
        while (j < H && classes[std::size_t(j) * std::size_t(W) + std::size_t(column)] != MarginClass::OffFloor)
            ++j;
        FFloor.Bottom = j;
        FColours = QImage(W, H, QImage::Format_RGB32);
        recolour = FFloor;
    }
    // The colours are kept with the classes: only the pixels whose class
    // changed are coloured again.
    for (int py = recolour.Top; py < recolour.Bottom; ++py) {
        QRgb *row = reinterpret_cast<QRgb *>(FColours.scanLine(py));
        const MarginClass *c = classes.data() + std::size_t(py) * std::size_t(W);
        for (int px = recolour.Left; px < recolour.Right; ++px)
            row[px] = ReceptionClassColor(c[px]);
    }
    if (FFloor.Empty())
        return;
    for (int py = FFloor.Top; py < FFloor.Bottom; ++py) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(py)) + FFloor.Left;
        const QRgb *colours = reinterpret_cast<const QRgb *>(FColours.constScanLine(py)) + FFloor.Left;
        const int count = FFloor.Right - FFloor.Left;
        // Both images hold 32-bit pixels and are equally wide, so the opaque map can be copied a
        // row at a time.
        if (!seeThrough) {
            std::memcpy(row, colours, std::size_t(count) * sizeof(QRgb));
            continue;
        }
        // The mix depends on what the image already shows, so it cannot be kept in FColours.
        // Painting twice on one image would tint it twice; the plan must be drawn afresh before
        // each paint.
        const MarginClass *c = classes.data() + std::size_t(py) * std::size_t(W) + FFloor.Left;
        for (int k = 0; k < count; ++k)
            row[k] = SeeThroughReceptionColor(c[k], row[k]);
    }
}

QString ReceptionLayer::FigureText(const RoomState &room)
{
    MakeInput(room);
    if (FCrowded)
        return QStringLiteral("Reception: too many overlaps");
    // Asked for once per revision: repeated calls while the worker computes do not queue the same
    // work again.
    if (FPendingRevision != FRevision)
        StartFigure();
    if (!FShares)
        return QStringLiteral("Received: working it out\u2026");
    return QString::fromStdString(ReceivedText(*FShares));
}

void ReceptionLayer::StartFigure()
{
    FPendingRevision = FRevision;
    {
        std::lock_guard lock(FMutex);
        // Overwrites a job the worker has not taken yet, so of several quick drag steps only the
        // newest waits.
        FJob = FField;
        FJobRevision = FRevision;
    }
    FWake.notify_one();
}

void ReceptionLayer::WorkerLoop()
{
    std::unique_lock lock(FMutex);
    for (;;) {
        // The condition is tested before sleeping, so a job put in while the worker was computing
        // is found even though its notification woke nobody.
        FWake.wait(lock, [this] { return FStop || FJob; });
        if (FStop)
            return;
        // Moving empties FJob, which makes the next wait sleep until there is a new job. The lock
        // is then released for the computation, so StartFigure never waits for a figure to finish.
        std::shared_ptr<const ReceptionField> job = std::move(FJob);
        const std::uint64_t revision = FJobRevision;
        lock.unlock();
        // Half the processors: a drag's paints keep the other half.
        ReceptionShares shares = ComputeReceptionShares(*job, std::max(1u, std::thread::hardware_concurrency() / 2));
        // This may be the last reference to the field; dropping it here frees it before the lock
        // is taken again. The queued call runs FigureDone on this object's thread, where FShares
        // is read.
        job.reset();
        QMetaObject::invokeMethod(
            this, [this, revision, shares = std::move(shares)]() mutable { FigureDone(revision, std::move(shares)); },
            Qt::QueuedConnection);
        lock.lock();
    }
}

void ReceptionLayer::FigureDone(std::uint64_t revision, ReceptionShares shares)
{
    // A newer room's figure may be in already (WaitForFigure); an older one
    // than the one shown never replaces it.
    if (revision <= FShownRevision)
        return;
    // Both members are set before the signal, so a slot that asks Pending or Shares already sees
    // the new figure.
    FShownRevision = revision;
    FShares = std::move(shares);
    emit FigureChanged();
}

void ReceptionLayer::WaitForFigure()
{
    // Works on the field made last and does not look at the room: after RoomChanged, FigureText or
    // Field has to be called first. The figure is computed here on the calling thread, not awaited
    // from the worker.
    if (!FField || FShownRevision == FRevision)
        return;
    {
        // Work the thread has not taken yet is dropped; what it finishes
        // later is older than this and not shown.
        std::lock_guard lock(FMutex);
        FJob.reset();
    }
    // Marks the revision as asked for, so that FigureText does not start it again.
    FPendingRevision = FRevision;
    FigureDone(FRevision, ComputeReceptionShares(*FField));
}
