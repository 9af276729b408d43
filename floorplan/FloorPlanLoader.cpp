/*
 * Runs each load on a thread of its own and brings progress and the result back to this object's
 * thread as queued calls. FCurrent tells whether a load is running and which one: a queued call
 * whose job is no longer FCurrent is dropped, which silences a replaced load. FThreads also keeps
 * the threads of replaced loads until they end.
 */
#include "floorplan/FloorPlanLoader.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

struct FloorPlanLoader::Job {
    LoadControl Control;
    // Starts at -1 so that a first report of 0 percent still counts as a change.
    std::atomic<int> LastPercent{-1};
};

FloorPlanLoader::FloorPlanLoader(QObject *parent, FloorPlanLimits limits) : QObject(parent), FLimits(limits) {}

FloorPlanLoader::~FloorPlanLoader()
{
    if (FCurrent)
        FCurrent->Control.Cancelled = true;
    // The worker posts to this object, so no thread may outlive it.
    for (QThread *thread : FThreads) {
        thread->wait();
        delete thread;
    }
}

void FloorPlanLoader::Start(const FloorPlanRequest &request)
{
    if (FCurrent)
        FCurrent->Control.Cancelled = true;
    auto job = std::make_shared<Job>();
    FCurrent = job;
    job->Control.RenderPdfPage = RenderPdfPage;
    // Percent steps only, so that a large file posts at most a hundred
    // events. The job holds this function: it must not hold the job.
    job->Control.Progress = [this, weak = std::weak_ptr<Job>(job)](int percent) {
        // A strong pointer here would close a cycle through Control.Progress, and the job would
        // never be freed.
        const std::shared_ptr<Job> job = weak.lock();
        if (!job || job->LastPercent.exchange(percent) == percent)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, job, percent] {
                if (job == FCurrent)
                    emit Progress(percent);
            },
            Qt::QueuedConnection);
    };
    const FloorPlanLimits limits = FLimits;
    QThread *thread = QThread::create([this, job, request, limits] {
        FloorPlanLoadResult result = LoadFloorPlan(request, job->Control, limits);
        QMetaObject::invokeMethod(
            this, [this, job, result = std::move(result)]() mutable { Deliver(job, std::move(result)); },
            Qt::QueuedConnection);
    });
    FThreads.push_back(thread);
    connect(thread, &QThread::finished, this, [this, thread] {
        FThreads.erase(std::remove(FThreads.begin(), FThreads.end(), thread), FThreads.end());
        // QThread emits finished just before the thread really ends, so deletion has to wait for
        // it.
        thread->wait();
        delete thread;
    });
    thread->start();
}

void FloorPlanLoader::Cancel()
{
    // FCurrent stays set, so IsLoading holds until the cancelled load's Finished arrives.
    if (FCurrent)
        FCurrent->Control.Cancelled = true;
}

bool FloorPlanLoader::IsLoading() const
{
    return FCurrent != nullptr;
}

bool FloorPlanLoader::Wait(int msecs)
{
    if (!FCurrent)
        return true;
    QEventLoop loop;
    connect(this, &FloorPlanLoader::Finished, &loop, &QEventLoop::quit);
    if (msecs >= 0)
        QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
    return !FCurrent;
}

void FloorPlanLoader::Deliver(const std::shared_ptr<Job> &job, FloorPlanLoadResult result)
{
    if (job != FCurrent)
        return;
    // Cleared before the signal, so that a slot may call Start without its new job being wiped
    // afterwards.
    FCurrent.reset();
    emit Finished(result);
}
