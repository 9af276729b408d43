/*
 * Leads an export from a menu entry to a written file. Each entry calls ExportFromWindow with its
 * kind and the project's name at that moment. That function settles the dialog's texts, refuses
 * what cannot be exported before asking for a file, proposes a name, and leaves the writing and
 * its checks to WriteExport through the save dialog.
 */
#include "room/ExportMenu.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "platform/FileAccess.h"
#include "platform/Prompts.h"
#include "platform/SaveAs.h"
#include "room/BillOfMaterials.h"

void ExportFromWindow(QWidget *parent, Prompts &prompts, ExportKind kind, const RoomState &room,
                      const QString &projectFile)
{
    FileDialogOptions options;
    QString suffix = QStringLiteral("csv"), tail;
    // The suffix starts as csv, and only the drawing changes it. The tail is used only when the
    // plain name is taken by the floor plan.
    switch (kind) {
    case ExportKind::Dxf:
        options.title = QStringLiteral("Export the drawing");
        options.filter = QStringLiteral("DXF drawing|*.dxf");
        suffix = QStringLiteral("dxf");
        tail = QStringLiteral(" radiators");
        break;
    case ExportKind::Schedule:
        options.title = QStringLiteral("Export the radiator schedule");
        options.filter = QStringLiteral("CSV table|*.csv");
        tail = QStringLiteral(" schedule");
        break;
    case ExportKind::Bill:
        options.title = QStringLiteral("Export the bill of materials");
        options.filter = QStringLiteral("CSV table|*.csv");
        tail = QStringLiteral(" bill of materials");
        break;
    case ExportKind::Seats:
        options.title = QStringLiteral("Export the seat table");
        options.filter = QStringLiteral("CSV table|*.csv");
        tail = QStringLiteral(" seats");
        break;
    }
    // Asked before the file: a room without seats has no table to write.
    if (kind == ExportKind::Seats && (!room.Venue || room.Venue->Seats.empty())) {
        prompts.Error(parent, ApplicationCaption(),
                      QStringLiteral("Cannot export the seat table: the room has no seats."));
        return;
    }
    options.defaultSuffix = suffix;
    const QString plan = room.Plan ? room.Plan->File : QString();
    if (!projectFile.isEmpty()) {
        const QFileInfo file(projectFile);
        // Only the last extension is replaced: hall.ini gives hall.csv for a table, and
        // hall.v2.ini gives hall.v2.csv. If hall.dxf is the room's plan, the drawing is proposed
        // as "hall radiators.dxf". Without a project file no name is proposed.
        options.fileName = file.completeBaseName() + QLatin1Char('.') + suffix;
        // hall.dxf beside hall.ini is as often the architect's plan as an export.
        if (!plan.isEmpty() && IsSameFile(file.dir().filePath(options.fileName), plan))
            options.fileName = file.completeBaseName() + tail + QLatin1Char('.') + suffix;
    }
    ExportOptions exportOptions;
    if (kind == ExportKind::Bill) {
        QString problem;
        // A missing value and a failed reading are kept apart: with a problem the export stops
        // here, and without one the default stands in for an absent percentage.
        const auto spare = ReadSparePercentFile(projectFile, &problem);
        if (!problem.isEmpty()) {
            prompts.Error(parent, ApplicationCaption(),
                          QStringLiteral("Cannot export the bill of materials: \"%1\": %2").arg(projectFile, problem));
            return;
        }
        exportOptions.SparePercent = spare.value_or(DefaultSparePercent);
    }
    // The function that writes captures this call's locals by reference, so it may run only until
    // SaveAsWithDialog returns.
    SaveAsWithDialog(
        parent, prompts, options,
        [&](const QString &fileName, QString *error) {
            return WriteExport(kind, fileName, room, exportOptions, projectFile, error);
        },
        ApplicationCaption(), QStringLiteral("Cannot write \"%1\": %2"));
}

void AddExportEntries(QMenu &menu, QWidget *parent, Prompts &prompts, const RoomState &room,
                      const std::function<QString()> &projectFile)
{
    // The letters after the ampersands (x, s, b, e) have to stay different from one another for
    // the keyboard to pick one entry.
    const std::pair<const char *, ExportKind> entries[] = {
        {"E&xport drawing (DXF)...", ExportKind::Dxf},
        {"Export &schedule (CSV)...", ExportKind::Schedule},
        {"Export &bill of materials (CSV)...", ExportKind::Bill},
        {"Export s&eat table (CSV)...", ExportKind::Seats},
    };
    for (const auto &[text, kind] : entries) {
        const ExportKind chosen = kind;
        // The prompts and the room are captured by reference and have to outlive the menu's
        // actions. projectFile is a copied function called on the click, so a project saved under
        // a new name is seen. As the context object, parent ends the connection when it is
        // destroyed.
        menu.addAction(QString::fromLatin1(text), parent, [parent, &prompts, &room, projectFile, chosen] {
            ExportFromWindow(parent, prompts, chosen, room, projectFile());
        });
    }
}
