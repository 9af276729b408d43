#pragma once
// roomspan as started from a terminal without any display, in a German
// locale: its answers must not need a window nor take the locale's comma.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct RoomspanRun {
    bool finished = false;
    QProcess::ExitStatus exit = QProcess::CrashExit;
    int status = -1;
    QByteArray out, err;
};

inline QProcessEnvironment GermanTerminal()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    return environment;
}

// Standard output goes to `outFile` when one is named.
inline RoomspanRun RunRoomspan(const QStringList &arguments, int timeoutMs, const QString &outFile = QString())
{
    QProcess process;
    process.setProcessEnvironment(GermanTerminal());
    if (!outFile.isEmpty())
        process.setStandardOutputFile(outFile);
    process.start(QStringLiteral(SUITE_BIN_DIR "/roomspan"), arguments);
    RoomspanRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "roomspan did not finish";
        return run;
    }
    run.finished = true;
    run.exit = process.exitStatus();
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
