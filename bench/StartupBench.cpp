// beamspot's window from construction to its first finished plot paint,
// beside a bare window showing one widget, in the same process and run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPointer>

#include "platform/FormPrinter.h"
#include "platform/Prompts.h"
#include "platform/SuiteFonts.h"
#include "platform/TPaintBox.h"
#include "single/TForm1.h"

namespace {

// Notes when the watched widget has finished a paint.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            static_cast<QWidget *>(watched)->event(event); // the paint itself
            painted = true;
            return true;
        }
        return false;
    }
};

template <class MakeWindow>
void ShowUntilPainted(benchmark::State &state, MakeWindow make)
{
    for (auto _ : state) {
        PaintWatch watch;
        auto [window, surface] = make();
        surface->installEventFilter(&watch);
        window->show();
        while (!watch.painted)
            QApplication::processEvents();
        state.PauseTiming();
        delete window;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_BareWindow(benchmark::State &state)
{
    ShowUntilPainted(state, [] {
        auto *window = new QWidget;
        window->resize(TForm1::DesignClientWidth, TForm1::DesignClientHeight);
        auto *label = new QLabel(QStringLiteral("Coverplot"), window);
        return std::pair<QWidget *, QWidget *>(window, label);
    });
}
BENCHMARK(BM_BareWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BeamspotWindow(benchmark::State &state)
{
    ScriptedPrompts prompts;
    PdfFormPrinter printer(QString{});
    ShowUntilPainted(state, [&] {
        auto *form = new TForm1(prompts, printer);
        return std::pair<QWidget *, QWidget *>(form, form->PaintBox1);
    });
}
BENCHMARK(BM_BeamspotWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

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
