// Loading a button record whose picture is far larger than the button (a
// 1-bit 8192 x 8192 picture on an 80 x 40 button) and painting it: the time,
// and the peak resident memory above what the program held before the load.
// The record is read from a file, as a host reads its project.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "controls/TButtonComp.h"

namespace {

constexpr int PictureSide = 8192;

// VmRSS or VmHWM of this process in KiB.
double StatusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size()));
    }
    return 0;
}

// Makes the kernel forget the peak so far, so that VmHWM measures from here.
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear);
}

QString &RecordPath()
{
    static QTemporaryFile file;
    static QString path;
    if (path.isEmpty() && file.open()) {
        QImage picture(PictureSide, PictureSide, QImage::Format_Mono);
        picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < PictureSide; ++y)
            std::memset(picture.scanLine(y), (y / 16) % 2 ? 0xF0 : 0x0F, std::size_t(picture.bytesPerLine()));
        TButtonComp button;
        button.resize(80, 40);
        button.SetBitmap1(TBitmap(picture, 1));
        button.WriteToStream(file);
        file.close();
        path = file.fileName();
    }
    return path;
}

void LoadAndPaint(TButtonComp &button, QImage &canvas)
{
    QFile file(RecordPath());
    file.open(QIODevice::ReadOnly);
    button.ReadFromStream(file);
    QPainter painter(&canvas);
    button.Paint(painter);
}

void BM_LoadAndPaintLargePicture(benchmark::State &state)
{
    if (RecordPath().isEmpty()) {
        state.SkipWithError("no temporary record file");
        return;
    }
    QImage canvas(80, 40, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    double worstPeakMiB = 0;
    for (auto _ : state) {
        const double baselineKiB = StatusKiB("VmRSS");
        const bool peakFromHere = ResetPeak();
        QElapsedTimer timer;
        timer.start();
        {
            TButtonComp button;
            button.resize(80, 40);
            LoadAndPaint(button, canvas);
            benchmark::DoNotOptimize(button.Face().constBits());
            ms.push_back(timer.nsecsElapsed() / 1e6);
            worstPeakMiB = std::max(worstPeakMiB, (StatusKiB(peakFromHere ? "VmHWM" : "VmRSS") - baselineKiB) / 1024);
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
    state.counters["peak_above_baseline_MiB"] = worstPeakMiB;
}
BENCHMARK(BM_LoadAndPaintLargePicture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Repaints of a loaded button: on systems that rebuild the face at every
// paint, the picture must not be stretched again.
void BM_RepaintLargePicture(benchmark::State &state)
{
    if (RecordPath().isEmpty()) {
        state.SkipWithError("no temporary record file");
        return;
    }
    QImage canvas(80, 40, QImage::Format_ARGB32_Premultiplied);
    TButtonComp button;
    button.resize(80, 40);
    LoadAndPaint(button, canvas);
    for (auto _ : state) {
        QPainter painter(&canvas);
        button.Paint(painter);
    }
}
BENCHMARK(BM_RepaintLargePicture)->Unit(benchmark::kMicrosecond);

} // namespace
