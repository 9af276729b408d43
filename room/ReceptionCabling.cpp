/*
 * Connects the Cabling dialog's reception row to the reception search. A click builds the search's
 * input from the room, runs the search on a worker thread while a local event loop keeps the
 * windows alive, and hands the plan to the model only when the result beats the settings in use by
 * a visible margin. A refusal or a result without gain leaves a note that takes the label's place
 * until the next room change. The figure itself comes from the layer, and room changes refresh it
 * through a short timer.
 */
#include "room/ReceptionCabling.h"
#include "room/CablingPlan.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

#include "reception/ReceptionCrowding.h"
#include "reception/ReceptionField.h"
#include "reception/ReceptionShares.h"
#include "room/CablingDialog.h"
#include "room/CablingInput.h"
#include "room/DelayFigureCache.h"
#include "room/ReceptionInput.h"
#include "room/ReceptionLayer.h"
#include "room/RoomModel.h"

// The cheap refusals come first: delay range, then an empty room. Crowding is tested last because
// it needs the reception input built from the room.
std::optional<BestReceptionInput> BestReceptionInputFor(const RoomState &room, DelayFigureCache &cache, QString *why)
{
    // Lets each refusal be a single return: stores the reason if the caller passed a place for it,
    // then yields the empty optional.
    const auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const CablingPlan plan = PlanShown(room);
    if (!DelayPerMeterInRange(plan.DelayPerMeter))
        return refuse(QStringLiteral("The delay per metre must lie %1.").arg(DelayRangeBetweenText()));
    if (room.RadiatorList.empty())
        return refuse(QStringLiteral("The room has no radiators."));
    BestReceptionInput input;
    input.Room = MakeRoomReception(room);
    if (ReceptionTooCrowded(input.Room))
        return refuse(QStringLiteral("Too many overlapping radiators for reception figures."));
    input.DelayPerMetre = plan.DelayPerMeter;
    input.Cables = CableMetres(RadiatorCables(room, plan));
    const RuleSettings rule = OneTransmitterSettings(plan.DelayPerMeter, input.Cables);
    // Two starts are present in every input, the settings in use and those by cable; the cache
    // adds a third only if it has a result for this room and plan.
    input.Starts.push_back(ChosenSettings(plan, rule));
    input.Starts.push_back(rule);
    if (auto best = cache.Best(room, plan))
        input.Starts.push_back(std::move(*best));
    return input;
}

// The worker uses the input and the locals here by reference, so no path may return before the
// join.
std::optional<BestReceptionResult> RunBestReception(const BestReceptionInput &input, QWidget *parent)
{
    constexpr int Steps = 1000;
    // These three atomics are all the two threads share while the search runs. The result is a
    // plain object: the worker writes it, and this thread reads it only after the join.
    std::atomic<int> done{0};
    std::atomic<bool> cancel{false}, finished{false};
    BestReceptionResult result;
    QProgressDialog progress(QStringLiteral("Trying switch settings for the largest received floor\u2026"),
                             QStringLiteral("Cancel"), 0, Steps, parent);
    progress.setWindowTitle(QStringLiteral("Best for reception"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    // Reaching the maximum must neither reset nor close the dialog; the end of the search is
    // decided by the worker's flag, not by the bar.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);

    std::thread worker([&] {
        result = BestReceptionSettings(input, [&](double fraction) {
            // Maps the fraction to whole steps: 0.25 becomes 250 and 0.4567 becomes 456. The clamp
            // keeps a fraction outside 0 to 1 within the bar. Returning false is how a cancel
            // reaches the search.
            done = int(std::clamp(fraction, 0.0, 1.0) * Steps);
            return !cancel.load();
        });
        finished = true;
    });
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(30);
    // Runs on the dialog's thread, the only one that may touch widgets. After a cancel the loop
    // goes on until the worker reports its end, so the join below has next to nothing to wait for
    // and the window does not freeze.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (progress.wasCanceled())
            cancel = true;
        if (finished) {
            loop.quit();
            return;
        }
        // Holds the bar at 999 of 1000 until the worker has finished, even when the reported
        // fraction is already 1.
        progress.setValue(std::min(done.load(), Steps - 1));
    });
    poll.start();
    // A search that is over by now needs no loop. One that ends just after this test is still
    // noticed, as the timer keeps polling inside the loop.
    if (!finished)
        loop.exec();
    worker.join();
    // Asks the dialog once more, since Cancel may have been pressed after the last poll copied it
    // into the flag. A result that arrived together with a cancel is dropped.
    if (cancel || progress.wasCanceled())
        return std::nullopt;
    return result;
}

// Places the row by fixed coordinates measured from the Close button, so the dialog's own controls
// must have their final geometry before this runs. bottom() is the button's last pixel row: with
// 200 there, the row starts at 207 and the dialog becomes 207 + 21 + 25 + 8 = 261 high.
ReceptionCablingRow::ReceptionCablingRow(CablingDialog &dialog, RoomModel &model, DelayFigureCache &cache,
                                         ReceptionLayer &layer, std::function<void()> openSettings)
    : QObject(&dialog), FDialog(dialog), FModel(model), FCache(cache), FLayer(layer)
{
    // Below the dialog's buttons, which stay where they are: the dialog grows.
    const int top = dialog.Button_Close->geometry().bottom() + 1 + 6;
    Label_Received = new QLabel(&dialog);
    Label_Received->setGeometry(8, top, dialog.width() - 16, 17);
    Label_Received->setToolTip(QStringLiteral(
        "The share of the room's floor that receives every carrier with the cables and switch settings in use."));
    Button_BestReception = new QPushButton(QStringLiteral("Best for &reception"), &dialog);
    Button_BestReception->setGeometry(8, top + 21, 150, 25);
    Button_BestReception->setToolTip(
        QStringLiteral("Sets the switches 00 to 99 that let the largest floor receive every carrier, adding every "
                       "radiator's light as it arrives; never less than with the settings in use."));
    Button_ReceptionSettings = new QPushButton(QStringLiteral("Reception..."), &dialog);
    Button_ReceptionSettings->setGeometry(166, top + 21, 89, 25);
    Button_ReceptionSettings->setToolTip(QStringLiteral("The carriers' frequencies and the ambient light."));
    for (QPushButton *button : {Button_BestReception, Button_ReceptionSettings})
        button->setAutoDefault(false);
    dialog.setFixedSize(dialog.width(), top + 21 + 25 + 8);

    FTimer = new QTimer(this);
    FTimer->setInterval(200);
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &ReceptionCablingRow::ShowFigure);
    connect(&FModel, &RoomModel::Changed, this, [this](const RoomChange &) {
        FLayer.RoomChanged();
        FNote.clear();
        // Only the first change of a burst starts the timer and later ones do not push it back, so
        // the label still refreshes about every 200 ms during a long drag.
        if (!FTimer->isActive())
            FTimer->start();
    });
    connect(&FLayer, &ReceptionLayer::FigureChanged, this, &ReceptionCablingRow::ShowFigure);
    connect(Button_BestReception, &QPushButton::clicked, this, &ReceptionCablingRow::Button_BestReceptionClick);
    connect(Button_ReceptionSettings, &QPushButton::clicked, this, std::move(openSettings));
    ShowFigure();
}

// Stops the timer first, because a refresh still pending would only repeat this one. A note wins
// over the figure.
void ReceptionCablingRow::ShowFigure()
{
    FTimer->stop();
    const RoomState &room = FModel.State();
    QString text = FLayer.FigureText(room);
    if (!room.Cabling && FLayer.Shares())
        text += QStringLiteral(" (equal cables, no settings yet)");
    if (!FNote.isEmpty())
        text = FNote;
    Label_Received->setText(text);
}

// Works on a copy of the plan, so every early return leaves the room as it was.
void ReceptionCablingRow::Button_BestReceptionClick()
{
    const RoomState &room = FModel.State();
    QString why;
    const auto input = BestReceptionInputFor(room, FCache, &why);
    if (!input) {
        FNote = why;
        ShowFigure();
        return;
    }
    const auto result = RunBestReception(*input, &FDialog);
    if (!result)
        return; // cancelled: the settings stay
    CablingPlan plan = PlanShown(room);
    // Settings that only match the ones in use within the figures' accuracy
    // are no gain: many settings put the carriers in the same phase, some
    // of them microseconds apart.
    const double inUse =
        ComputeReceptionShares(ReceptionField(MakeRoomReception(room, &plan, SettingsInUse(room, &plan)))).AllPercent;
    // With 61.30 % in use, a result of 61.35 % only sets the note, while 61.50 % is applied.
    // Written as a negated comparison so that a result that is not a number also counts as no
    // gain.
    if (!(result->AllPercent >= inUse + ShareAccuracy)) {
        FNote = QStringLiteral("The settings in use already receive as much floor as the search finds (%1 %).")
                    .arg(QString::number(inUse, 'f', 2));
        ShowFigure();
        return;
    }
    // Stops at the shorter of the two lists; radiators beyond it keep their switch. A radiator for
    // which the search gives no setting loses its switch value, and the 64-bit settings are
    // clamped to what the plan's 32-bit field can hold.
    for (std::size_t n = 0; n < plan.Radiators.size() && n < result->Settings.size(); ++n) {
        const auto &s = result->Settings[n];
        plan.Radiators[n].Switch = s ? std::optional<std::int32_t>(std::int32_t(
                                           std::clamp<std::int64_t>(*s, 0, std::numeric_limits<std::int32_t>::max())))
                                     : std::nullopt;
    }
    FModel.SetCabling(plan);
}
