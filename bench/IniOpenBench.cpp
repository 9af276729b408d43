// Opening INI files up to the size limit: the time to read and index a file,
// or to refuse it, and the process's peak memory while doing it. The dense
// shapes fill 64 MB with the smallest lines that still give distinct names.
//
//   build/bin/bench_ini_open
//
// peak_MB is the process's peak resident memory during one open (VmHWM after
// resetting it), baseline included; added_MB is that peak less the memory
// resident before the open.
#include <benchmark/benchmark.h>

#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Five letters or digits: 36^5 names, distinct without regard to case.
std::string Name(long n)
{
    std::string name(5, '0');
    for (int i = 4; i >= 0; --i) {
        name[std::size_t(i)] = "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
        n /= 36;
    }
    return name;
}

enum class Shape { Keys, Sections, NumberedKeys, LongValues };

struct Generated {
    QString path;
    long names = 0;
    std::string lastName;
};

// Lines until the file reaches `bytes`, or `count` names when bytes is 0.
Generated Generate(const QTemporaryDir &dir, Shape shape, long count, qsizetype bytes)
{
    Generated file;
    file.path = dir.filePath(QStringLiteral("shape%1-%2.ini").arg(int(shape)).arg(count));
    std::string text = shape == Shape::Sections ? std::string() : std::string("[S]\n");
    for (long n = 0;; ++n) {
        std::string line;
        switch (shape) {
        case Shape::Keys:
            line = Name(n) + "=\n";
            break;
        case Shape::Sections:
            // Appended rather than "[" + Name(n): gcc 12 at -O3 sees an
            // overlapping copy in that operator+ (-Wrestrict) where there is none.
            line = '[';
            line += Name(n);
            line += "]\n";
            break;
        case Shape::NumberedKeys:
            line = "Key" + std::to_string(n) + "=" + std::to_string(n) + "\n";
            break;
        case Shape::LongValues:
            line = "Key" + std::to_string(n) + "=" + std::string(1000, 'v') + "\n";
            break;
        }
        if (bytes ? qsizetype(text.size() + line.size()) > bytes : n == count)
            break;
        text += line;
        file.names = n + 1;
        file.lastName =
            shape == Shape::NumberedKeys || shape == Shape::LongValues ? "key" + std::to_string(n) : Name(n);
    }
    std::ofstream(QFile::encodeName(file.path).toStdString(), std::ios::binary) << text;
    return file;
}

long StatusKb(const char *field)
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            kb = std::atol(line + length + 1);
    }
    std::fclose(status);
    return kb;
}

void ResetPeak()
{
    // Writing 5 to clear_refs resets VmHWM to the current resident size.
    if (std::FILE *refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

// Opens the file; `opens` tells whether it must read whole or be refused.
void Open(benchmark::State &state, Shape shape, long count, qsizetype bytes, bool opens)
{
    QTemporaryDir dir;
    const Generated file = Generate(dir, shape, count, bytes);
    const QString section = QStringLiteral("S");
    const QString last = QString::fromStdString(file.lastName).toUpper(); // found without regard to case
    double peakMb = 0;
    double addedMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeak();
        const long before = StatusKb("VmRSS");
        state.ResumeTiming();
        {
            const TIniFile ini(file.path);
            const bool found = shape == Shape::Sections ? ini.SectionExists(last) : ini.ValueExists(section, last);
            if (opens && (ini.Status() != TIniFile::LoadStatus::Loaded || !found))
                state.SkipWithError("the file did not read whole");
            if (!opens && (ini.Status() != TIniFile::LoadStatus::Failed || ini.LoadError().isEmpty()))
                state.SkipWithError("the file was not refused");
            state.PauseTiming();
            const long peak = StatusKb("VmHWM");
            peakMb = std::max(peakMb, double(peak) / 1024);
            addedMb = std::max(addedMb, double(peak - before) / 1024);
        }
        state.ResumeTiming();
    }
    state.counters["names"] = double(file.names);
    state.counters["file_MB"] = double(QFile(file.path).size()) / (1024 * 1024);
    state.counters["peak_MB"] = peakMb;
    state.counters["added_MB"] = addedMb;
}

void BM_Open1MKeys(benchmark::State &state)
{
    Open(state, Shape::NumberedKeys, 1000000, 0, true);
}
BENCHMARK(BM_Open1MKeys)->Unit(benchmark::kMillisecond)->Iterations(5);

// One section and as many keys as a file may hold.
void BM_OpenAtNameLimit(benchmark::State &state)
{
    Open(state, Shape::NumberedKeys, TIniFile::MaxNames - 1, 0, true);
}
BENCHMARK(BM_OpenAtNameLimit)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Open64MBOfLongLines(benchmark::State &state)
{
    Open(state, Shape::LongValues, 0, TIniFile::MaxFileBytes, true);
}
BENCHMARK(BM_Open64MBOfLongLines)->Unit(benchmark::kMillisecond)->Iterations(5);

// 9.6 million keys, refused once the limit is passed.
void BM_Refuse64MBOfKeys(benchmark::State &state)
{
    Open(state, Shape::Keys, 0, TIniFile::MaxFileBytes, false);
}
BENCHMARK(BM_Refuse64MBOfKeys)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Refuse64MBOfSections(benchmark::State &state)
{
    Open(state, Shape::Sections, 0, TIniFile::MaxFileBytes, false);
}
BENCHMARK(BM_Refuse64MBOfSections)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
