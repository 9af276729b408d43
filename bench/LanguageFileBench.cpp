// delaymate's start with a language file at the size limit: reading the
// configuration and the language file, as the window does before it shows.
//
//   build/bin/bench_language
//
// peak_MB is the process's peak resident memory while loading (VmHWM after
// resetting it), baseline included.
#include <benchmark/benchmark.h>

#include "calculator/DisplayText.h"
#include "calculator/TextTable.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

long PeakKb()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atol(line + 6);
    }
    std::fclose(status);
    return kb;
}

void ResetPeak()
{
    if (std::FILE *refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

// A language file of 64 MB: the calculator's keys with long texts, or a
// comment after them that fills the rest; or millions of keys.
enum class Fill { LongTexts, ManyKeys };

QString MakeFolder(const QTemporaryDir &dir, Fill fill)
{
    QDir(dir.path()).mkdir(QStringLiteral("Language"));
    QFile config(dir.filePath(QStringLiteral("Config.ini")));
    if (!config.open(QIODevice::WriteOnly))
        return {};
    config.write("[General Option]\nLanguage=Big\n");
    QByteArray text("[Common]\n");
    for (const TextDefault &entry : TextDefaults)
        text += QByteArray(entry.key.data(), qsizetype(entry.key.size())) + "=\xC3\x9C" + QByteArray(1000, 'x') + "\n";
    for (long n = 0; text.size() < TIniFile::MaxFileBytes - 64; ++n)
        text += fill == Fill::LongTexts ? "; " + QByteArray(1000, 'c') + "\n"
                                        : "k" + QByteArray::number(qlonglong(n)) + "=\n";
    text.truncate(TIniFile::MaxFileBytes);
    QFile language(dir.filePath(QStringLiteral("Language/Big.ini")));
    if (!language.open(QIODevice::WriteOnly) || language.write(text) != text.size())
        return {};
    return dir.path();
}

void Load(benchmark::State &state, Fill fill)
{
    QTemporaryDir dir;
    const QString folder = MakeFolder(dir, fill);
    if (folder.isEmpty()) {
        state.SkipWithError("cannot write the files");
        return;
    }
    double peakMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeak();
        state.ResumeTiming();
        DisplayText texts(folder, ConfigPlace{QString(), QDir(folder).filePath(QStringLiteral("Config.ini"))});
        texts.ReadConfig();
        texts.LoadLanguage();
        // Long texts are read; millions of keys refuse the file, leaving English.
        const bool translated = texts.Text("OK").startsWith(QChar(0xDC));
        if (translated != (fill == Fill::LongTexts))
            state.SkipWithError("the language file was not read as expected");
        state.PauseTiming();
        peakMb = std::max(peakMb, double(PeakKb()) / 1024);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMb;
}

void BM_LanguageFile64MBLongTexts(benchmark::State &state)
{
    Load(state, Fill::LongTexts);
}
BENCHMARK(BM_LanguageFile64MBLongTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LanguageFile64MBManyKeys(benchmark::State &state)
{
    Load(state, Fill::ManyKeys);
}
BENCHMARK(BM_LanguageFile64MBManyKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
