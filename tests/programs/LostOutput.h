#pragma once
// Runs a program whose standard output is lost: written to a full disk, or to
// a pipe whose reader has gone. SIGPIPE is at its default in the program, as
// a shell leaves it, so that a program that does not handle the closed pipe
// dies of it instead of answering.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

enum class LostOutput { FullDisk, ClosedPipe };

struct LostOutputRun {
    bool finished = false;
    QProcess::ExitStatus exit = QProcess::CrashExit;
    int status = -1;
    QByteArray err;
};

inline const char *LostOutputName(LostOutput loss)
{
    return loss == LostOutput::FullDisk ? "FullDisk" : "ClosedPipe";
}

inline LostOutputRun RunWithLostOutput(const QString &program, const QStringList &arguments, LostOutput loss,
                                       const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    int pipeEnds[2] = {-1, -1};
    if (loss == LostOutput::FullDisk) {
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
    } else if (::pipe2(pipeEnds, O_CLOEXEC) == 0) {
        ::close(pipeEnds[0]); // no reader, before the program writes a byte
    }
    const int writeEnd = pipeEnds[1];
    process.setChildProcessModifier([writeEnd] {
        std::signal(SIGPIPE, SIG_DFL);
        if (writeEnd >= 0)
            ::dup2(writeEnd, STDOUT_FILENO);
    });
    process.start(program, arguments);
    LostOutputRun run;
    run.finished = process.waitForFinished(30000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    if (writeEnd >= 0)
        ::close(writeEnd);
    run.exit = process.exitStatus();
    run.status = process.exitCode();
    run.err = process.readAllStandardError();
    return run;
}
