#pragma once
// Why a project was not opened, in the one wording the window and the
// command line share.

#include <QString>

#include "room/ProjectFile.h"

enum class ReadErrorFor {
    Window,     // a message box: the file's name, a sentence with its full stop
    CommandLine // after "roomspan: ": the path as given, no full stop
};

// reason is the file's error for CannotRead; empty for Ok.
QString ProjectReadErrorText(ProjectReadResult result, const QString &path, const QString &reason, ReadErrorFor reader);
