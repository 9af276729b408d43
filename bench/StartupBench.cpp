// Start-up of beamspot from process launch to its first finished plot paint,
// beside a bare Qt window showing one widget, in the same run, with the peak
// memory of each. Both are the harness programs built beside this one
// (StartupHarness.cpp), started as separate processes; they quit right after
// that first paint and print their peak resident memory.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <vector>

namespace {

struct Launch {
    double ms = -1;
    double peakKiB = 0;
};

Launch LaunchOnce(const QString &program)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, {});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    const double ms = timer.nsecsElapsed() / 1e6;
    return {ms, process.readAllStandardOutput().trimmed().toDouble()};
}

// Each iteration starts the bare window and then beamspot, so that whatever
// else the machine does falls on both alike; the ratio is of the medians.
void BM_LaunchBareThenBeamspot(benchmark::State &state)
{
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    std::vector<double> bare, beamspot, bareKiB, beamspotKiB;
    for (auto _ : state) {
        const Launch a = LaunchOnce(folder + QLatin1String("startup_bare"));
        const Launch b = LaunchOnce(folder + QLatin1String("startup_beamspot"));
        if (a.ms < 0 || b.ms < 0) {
            state.SkipWithError("a harness program did not finish");
            return;
        }
        bare.push_back(a.ms);
        beamspot.push_back(b.ms);
        bareKiB.push_back(a.peakKiB);
        beamspotKiB.push_back(b.peakKiB);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["bare_ms"] = median(bare);
    state.counters["beamspot_ms"] = median(beamspot);
    state.counters["ratio"] = median(beamspot) / median(bare);
    state.counters["bare_peak_MiB"] = median(bareKiB) / 1024;
    state.counters["beamspot_peak_MiB"] = median(beamspotKiB) / 1024;
}
BENCHMARK(BM_LaunchBareThenBeamspot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
