/*
 * Renders an export, decides whether its target may be replaced, and writes it, for the window as
 * well as for the command line. WriteExport is the common path: check the target, render, then
 * write atomically. RunExportMode puts reading the project and finding the spare percentage in
 * front of it and turns failures into a message and an exit code.
 */
#include "room/ExportMode.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include "floorplan/DxfReader.h"
#include "platform/FileAccess.h"
#include "platform/IniFile.h"
#include "platform/Prompts.h"
#include "platform/SaveAs.h"
#include "room/BillOfMaterials.h"
#include "room/CommandModes.h"
#include "room/CsvExport.h"
#include "room/DxfExport.h"
#include "room/ProjectFile.h"

// An empty result means failure, and WriteExport relies on that. Only the drawing and the seat
// table are handed error to give a reason.
QByteArray RenderExport(ExportKind kind, const RoomState &room, const ExportOptions &options, QString *error)
{
    switch (kind) {
    case ExportKind::Dxf:
        return RenderRoomDxf(room, error);
    case ExportKind::Schedule:
        return RenderCsv(ScheduleTable(room));
    case ExportKind::Bill:
        return RenderCsv(BillTable(ComputeBillOfMaterials(room, options.SparePercent)));
    case ExportKind::Seats:
        if (const auto table = SeatTable(room, error))
            return RenderCsv(*table);
        return {};
    }
    return {};
}

namespace {

// Enough of a file to tell what it is.
constexpr qint64 HeadBytes = 64 * 1024;

bool LooksLikeText(const QByteArray &head)
{
    // Tested first because a zero byte is valid UTF-8 and would pass the decoder.
    if (head.contains('\0'))
        return false;
    // A multi-byte character cut at the end of the head is no fault.
    QByteArray whole = head;
    // Only a head of full size can have been cut. A UTF-8 character has at most four bytes, so up
    // to three of an unfinished one can be left at the end.
    if (head.size() == HeadBytes)
        whole.chop(3);
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() only converts when its result is taken.
    const QString decoded = decoder.decode(whole);
    if (!decoder.hasError())
        return true;
    // A spreadsheet saves its CSV in the system's 8-bit code page; such text
    // holds no control bytes but line ends and tabs, where binary data does.
    return std::none_of(whole.begin(), whole.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f') || b == 0x7F;
    });
}

} // namespace

// The tests by name come first, so the project and the plan are refused whatever they contain.
// After that the head of the existing content decides.
bool CheckExportTarget(ExportKind kind, const QString &outFile, const QString &projectFile, QString *error,
                       const QString &planFile)
{
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!projectFile.isEmpty() && IsSameFile(outFile, projectFile))
        return refuse(QStringLiteral("it is the project itself, which an export never replaces"));
    if (!planFile.isEmpty() && IsSameFile(outFile, planFile))
        return refuse(QStringLiteral("it is the room's floor plan, which an export never replaces"));
    if (!CheckWriteTarget(outFile, error))
        return false;
    // With nothing read there is no content to lose, so the target is accepted for either kind of
    // export.
    const QByteArray head = ReadRegularFileHead(outFile, HeadBytes);
    if (head.isEmpty())
        return true;
    if (kind == ExportKind::Dxf) {
        if (!LooksLikeDxf(head))
            return refuse(QStringLiteral("it is not a DXF drawing, and a DXF export replaces only one"));
        return true;
    }
    // A DXF drawing is text as well, and the head of a PDF can pass for text, so both are ruled
    // out by name.
    if (!LooksLikeText(head) || LooksLikeDxf(head) || head.startsWith("%PDF-"))
        return refuse(QStringLiteral("it is not a CSV table, and a CSV export replaces only one"));
    // A project file is plain text too and gets through the test above; only parsing the head
    // tells it from a table.
    if (IsProject(TIniFile::FromBytes(head)))
        return refuse(QStringLiteral("it is a room project, which an export never replaces"));
    return true;
}

bool WriteExport(ExportKind kind, const QString &outFile, const RoomState &room, const ExportOptions &options,
                 const QString &projectFile, QString *error)
{
    // Checked before rendering, so a refused target costs no work and stays untouched.
    if (!CheckExportTarget(kind, outFile, projectFile, error, room.Plan ? room.Plan->File : QString()))
        return false;
    const QByteArray bytes = RenderExport(kind, room, options, error);
    if (bytes.isEmpty()) {
        // A reason already given by the renderer is kept; the general one only fills an empty
        // text.
        if (error && error->isEmpty())
            *error = QStringLiteral("nothing could be drawn");
        return false;
    }
    return WriteFileAtomically(outFile, bytes, error);
}

// The typed text comes first, then the project's value, then the default. A typed text that is no
// valid percentage ends in an error instead of falling back to the project. An empty result means
// that the message has already been written to err.
std::optional<double> SparePercentFor(const QString &projectFile, const std::optional<QString> &spareText,
                                      QTextStream &err)
{
    if (spareText) {
        if (const auto value = ParseSparePercent(*spareText))
            return value;
        err << QStringLiteral("roomspan: the spare allowance \"%1\" is not a percentage from 0 to %2\n")
                   .arg(spareText->left(40))
                   .arg(MaxSparePercent);
        err.flush();
        return std::nullopt;
    }
    QString problem;
    if (const auto value = ReadSparePercentFile(projectFile, &problem))
        return value;
    // No value and no problem means that the project does not set one, which leads to the default
    // below.
    if (!problem.isEmpty()) {
        err << QStringLiteral("roomspan: \"%1\": %2\n").arg(projectFile, problem);
        err.flush();
        return std::nullopt;
    }
    return DefaultSparePercent;
}

// Returns 0 on success and 1 on failure, as the exit code of the run. spareText counts for the
// bill only; the other kinds do not look at it.
int RunExportMode(ExportKind kind, const QString &projectFile, const QString &outFile,
                  const std::optional<QString> &spareText, QTextStream &err)
{
    RoomState room;
    if (!ReadModeRoom(projectFile, room, err))
        return 1;
    ExportOptions options;
    if (kind == ExportKind::Bill) {
        const auto spare = SparePercentFor(projectFile, spareText, err);
        if (!spare)
            return 1;
        options.SparePercent = *spare;
    }
    QString error;
    if (!WriteExport(kind, outFile, room, options, projectFile, &error)) {
        err << QStringLiteral("roomspan: cannot write \"%1\": %2\n").arg(outFile, error);
        err.flush();
        return 1;
    }
    return 0;
}
