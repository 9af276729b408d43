// Start-up of beamspot from process launch to its first finished plot paint,
// beside a bare Qt window showing one widget, in the same run. Both are the
// harness programs built beside this one (StartupHarness.cpp), started as
// separate processes; they quit right after that first paint.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

void Launch(benchmark::State &state, const char *program)
{
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(program);
    for (auto _ : state) {
        QProcess process;
        process.start(path, {});
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            state.SkipWithError("harness did not finish");
            break;
        }
    }
}

void BM_LaunchBareWindow(benchmark::State &state) { Launch(state, "startup_bare"); }
void BM_LaunchBeamspot(benchmark::State &state) { Launch(state, "startup_beamspot"); }
BENCHMARK(BM_LaunchBareWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_LaunchBeamspot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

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
