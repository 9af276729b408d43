// The main of the benchmarks that need Qt: offscreen unless told otherwise,
// with the suite's fonts loaded as the programs load them.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "platform/SuiteFonts.h"

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LoadSuiteFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
