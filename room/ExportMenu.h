#pragma once
// The window's side of the exports: the file dialog and the menu entries.

#include <QString>

#include <functional>

#include "room/ExportMode.h"

class Prompts;
class QMenu;
class QWidget;

// The window's exports: asks for the file (proposing the project's name with
// the export's suffix) and writes it; a failure is told in the error prompt.
void ExportFromWindow(QWidget *parent, Prompts &prompts, ExportKind kind, const RoomState &room,
                      const QString &projectFile);

// The three exports as entries of a menu, each with its mnemonic.
void AddExportEntries(QMenu &menu, QWidget *parent, Prompts &prompts, const RoomState &room,
                      const std::function<QString()> &projectFile);
