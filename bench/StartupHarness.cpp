// A program started by bench_startup: it starts like beamspot (or, built as
// the bare variant, like a window with one widget) and quits as soon as the
// first paint of its plot (or widget) has finished, printing its peak
// resident memory in KiB.
#include <sys/resource.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <cstdio>

#ifndef BARE_WINDOW
#include "platform/FormPrinter.h"
#include "platform/ProgramStart.h"
#include "platform/Prompts.h"
#include "single/TForm1.h"
#include "stdctrls/TPaintBox.h"
#endif

namespace {
class QuitAfterPaint : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit); // after this paint completes
        return false;
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QuitAfterPaint quit;
#ifdef BARE_WINDOW
    QWidget window;
    window.resize(1016, 741);
    QLabel label(QStringLiteral("Coverplot"), &window);
    label.installEventFilter(&quit);
    window.show();
#else
    // As beamspot's main does it.
    QApplication::setApplicationName(QStringLiteral("Coverplot (For One Radiator"));
    PrepareProgram(QStringLiteral("beamspot"));
    QApplication::setFont(TForm1::WindowFont());
    QtPrompts prompts;
    DefaultFormPrinter printer;
    TForm1 window(prompts, printer);
    window.PaintBox1->installEventFilter(&quit);
    const auto host = ShowCentred(window);
#endif
    const int result = app.exec();
    // Peak memory, for the benchmark that started this program.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return result;
}
