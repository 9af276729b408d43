#pragma once
// The title block's fields of a room's plan report, which the planner sets
// once per project: section "Report" of the project file, keys "Project",
// "Site", "Planner" and "Revision". They ride along in the project file
// without touching the room's own sections.

#include <QString>

class TIniFile;

struct ReportFields {
    QString Project;
    QString Site;
    QString Planner;
    QString Revision;

    bool IsEmpty() const { return Project.isEmpty() && Site.isEmpty() && Planner.isEmpty() && Revision.isEmpty(); }
    friend bool operator==(const ReportFields &, const ReportFields &) = default;
};

// A field as the report shows it: control characters and the marks that
// embed, override or isolate a direction are dropped, so that a value can
// neither draw stray glyphs nor turn the text after it around.
QString ShownField(const QString &value);

// A shown field set apart from the text around it: its own direction
// (first strong letter) applies inside it only.
QString IsolatedField(const QString &shown);

// Missing keys read as empty.
ReportFields ReadReportFields(const TIniFile &ini);

// Line breaks become blanks and blanks around a value go, so that every value
// stands on its one line and reads back as written. False only when the file
// refused a value, which cannot happen after that cleaning.
bool WriteReportFields(TIniFile &ini, const ReportFields &fields);

// The fields of a project file on disk; empty fields when it cannot be read.
ReportFields ReadReportFieldsFile(const QString &projectFile);

// Updates the project file in place through the checked write path: its room,
// its radiators, its comments and other sections stay as they are. False with
// the reason in *error; the file is then unchanged.
bool WriteReportFieldsFile(const QString &projectFile, const ReportFields &fields, QString *error = nullptr);
