#pragma once
// Opens a floor plan in the background so that the window stays live: a
// thread runs LoadFloorPlan, Progress reports how far it is, Cancel stops it
// at its next check (a PDF page still rendering is ended with its process), and
// Finished hands the plan or the one-line error to the window's thread.
// Starting a new load cancels the running one; its result never arrives.

#include "floorplan/FloorPlanLoad.h"

#include <QObject>

#include <memory>
#include <vector>

class QThread;

class FloorPlanLoader : public QObject
{
    Q_OBJECT
public:
    explicit FloorPlanLoader(QObject *parent = nullptr, FloorPlanLimits limits = {});
    ~FloorPlanLoader() override; // cancels and waits for the loading thread

    void Start(const FloorPlanRequest &request);
    void Cancel();
    bool IsLoading() const;

    // Blocks until the current load has sent Finished (command-line modes,
    // tests); false when msecs passed first.
    bool Wait(int msecs = -1);

    // Tests put their own PDF page renderer in, see LoadControl.
    std::function<QImage(QPdfDocument &, int, QSize)> RenderPdfPage;

signals:
    void Progress(int percent);
    void Finished(const FloorPlanLoadResult &result);

private:
    struct Job;
    void Deliver(const std::shared_ptr<Job> &job, FloorPlanLoadResult result);

    FloorPlanLimits FLimits;
    std::shared_ptr<Job> FCurrent;
    std::vector<QThread *> FThreads;
};
