// Start-up of beamspot from process launch to its first finished plot paint,
// beside a bare Qt window showing one widget, in the same run. Both are the
// harness programs built beside this one (StartupHarness.cpp), started as
// separate processes; they quit right after that first paint.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QElapsedTimer>
#include <algorithm>
#include <vector>

namespace {

double LaunchMs(const QString &program)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, {});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

// Each iteration starts the bare window and then beamspot, so that whatever
// else the machine does falls on both alike; the ratio is of the medians.
void BM_LaunchBareThenBeamspot(benchmark::State &state)
{
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    std::vector<double> bare, beamspot;
    for (auto _ : state) {
        const double a = LaunchMs(folder + QLatin1String("startup_bare"));
        const double b = LaunchMs(folder + QLatin1String("startup_beamspot"));
        if (a < 0 || b < 0) {
            state.SkipWithError("a harness program did not finish");
            return;
        }
        bare.push_back(a);
        beamspot.push_back(b);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["bare_ms"] = median(bare);
    state.counters["beamspot_ms"] = median(beamspot);
    state.counters["ratio"] = median(beamspot) / median(bare);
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
