// The main of the benchmarks that need Qt: offscreen unless told otherwise,
// with the suite's fonts loaded as the programs load them.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "platform/SuiteFonts.h"
#include "platform/UserSettings.h"

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LoadSuiteFonts();
    // What a benchmark ticks (Coverage, Delays) is no choice of the user's:
    // the windows remember it in a folder that goes with the run.
    QTemporaryDir settings;
    if (settings.isValid())
        UserSettings::SetFolder(settings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
