// The INI module's name lookup at project scale: parsing a project of up to
// 10,000 radiators (six keys each), reading every key back and writing every
// key, as Open and Save do.
#include <benchmark/benchmark.h>

#include "platform/IniFile.h"

namespace {

QString ProjectText(int radiators)
{
    QString text = QStringLiteral("[Room]\nRoomLength=40\nRoomWidth=30\nRoomHeight=10\nChannels=4\nRadiatorCnt=%1\n"
                                  "[Radiators]\n")
                       .arg(radiators);
    for (int n = 1; n <= radiators; ++n) {
        text += QStringLiteral("RType%1=1\nRHeight%1=6\nPosX%1=0\nPosY%1=%1\nAlpha%1=0\nBeta%1=30\n").arg(n);
    }
    return text;
}

const char *const RadiatorKeys[] = {"RType", "RHeight", "PosX", "PosY", "Alpha", "Beta"};

void BM_ParseProject(benchmark::State &state)
{
    const QString text = ProjectText(int(state.range(0)));
    for (auto _ : state) {
        TIniFile ini = TIniFile::FromText(text);
        benchmark::DoNotOptimize(ini);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 6);
}
BENCHMARK(BM_ParseProject)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadEveryKey(benchmark::State &state)
{
    const int radiators = int(state.range(0));
    const TIniFile ini = TIniFile::FromText(ProjectText(radiators));
    QStringList names;
    for (int n = 1; n <= radiators; ++n) {
        for (const char *key : RadiatorKeys)
            names.append(QLatin1String(key) + QString::number(n));
    }
    const QString section = QStringLiteral("Radiators");
    for (auto _ : state) {
        qsizetype total = 0;
        for (const QString &name : names)
            total += ini.ReadString(section, name, QString()).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_ReadEveryKey)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// Save over an existing file of the same size, then a new one: every key is
// changed in place, then every key is new.
void BM_WriteEveryKey(benchmark::State &state)
{
    const int radiators = int(state.range(0));
    const QString text = ProjectText(radiators);
    QStringList names;
    for (int n = 1; n <= radiators; ++n) {
        for (const char *key : RadiatorKeys)
            names.append(QLatin1String(key) + QString::number(n));
    }
    const QString section = QStringLiteral("Radiators");
    const QString value = QStringLiteral("12.5");
    for (auto _ : state) {
        TIniFile existing = TIniFile::FromText(text);
        TIniFile fresh;
        for (const QString &name : names) {
            existing.WriteString(section, name, value);
            fresh.WriteString(section, name, value);
        }
        benchmark::DoNotOptimize(existing);
        benchmark::DoNotOptimize(fresh);
    }
    state.SetItemsProcessed(state.iterations() * names.size() * 2);
}
BENCHMARK(BM_WriteEveryKey)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
