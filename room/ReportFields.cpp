/*
 * Stores the report's title block fields in the project file and prepares them for display.
 * Reading and writing both walk the Keys table, and values are cleaned to one line on the way in.
 * ShownField and IsolatedField work on the displayed text alone and leave the stored value as it
 * is.
 */
#include "room/ReportFields.h"

#include <QRegularExpression>

#include "platform/IniFile.h"

namespace {

const QString Section = QStringLiteral("Report");

// Ties a key's name to the member that holds its value; a field missing from Keys is neither read
// nor written.
struct Key {
    const char *name;
    QString ReportFields::*field;
};

constexpr Key Keys[] = {
    {"Project", &ReportFields::Project},
    {"Site", &ReportFields::Site},
    {"Planner", &ReportFields::Planner},
    {"Revision", &ReportFields::Revision},
};

QString OneLine(const QString &value)
{
    // A whole run of breaks becomes one blank: "Hall\r\nB" is stored as "Hall B".
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"));
    QString line = value;
    line.replace(breaks, QStringLiteral(" "));
    // Trimmed before the quote test, since outer blanks would hide a pair of quotes from it.
    line = line.trimmed();
    // Reading drops one pair of quotes around a value: a value quoted on
    // purpose keeps its quotes inside a second pair.
    if (line.size() >= 2 && (line.front() == u'"' || line.front() == u'\'') && line.back() == line.front())
        line = QStringLiteral("\"%1\"").arg(line);
    return line;
}

} // namespace

QString ShownField(const QString &value)
{
    QString shown;
    shown.reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // Tabs and line breaks parted words: a blank keeps them apart.
        if (u == u'\t' || u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 ||
            u == 0x2029) {
            shown.append(u' ');
            continue;
        }
        // Has to follow the blank test: tabs and line feeds are control characters too and would
        // vanish here, joining the words around them.
        if (c.category() == QChar::Other_Control)
            continue;
        // Direction marks are format characters, which the control test above lets through.
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            continue;
        shown.append(c);
    }
    return shown;
}

QString IsolatedField(const QString &shown)
{
    // An empty field stays empty instead of becoming two invisible marks.
    if (shown.isEmpty())
        return shown;
    return QChar(0x2068) + shown + QChar(0x2069); // first strong isolate ... pop directional isolate
}

ReportFields ReadReportFields(const TIniFile &ini)
{
    ReportFields fields;
    for (const Key &key : Keys)
        fields.*key.field = ini.ReadString(Section, QString::fromLatin1(key.name), QString());
    return fields;
}

bool WriteReportFields(TIniFile &ini, const ReportFields &fields)
{
    bool ok = true;
    // The write stands before "&& ok", so a refused field does not keep the later ones from being
    // written.
    for (const Key &key : Keys)
        ok = ini.WriteString(Section, QString::fromLatin1(key.name), OneLine(fields.*key.field)) && ok;
    return ok;
}

ReportFields ReadReportFieldsFile(const QString &projectFile)
{
    if (projectFile.isEmpty())
        return {};
    return ReadReportFields(TIniFile(projectFile));
}

bool WriteReportFieldsFile(const QString &projectFile, const ReportFields &fields, QString *error)
{
    TIniFile ini(projectFile);
    if (ini.Status() != TIniFile::LoadStatus::Loaded) {
        if (error)
            *error = ini.Status() == TIniFile::LoadStatus::Missing ? QStringLiteral("No such file or directory")
                                                                   : ini.LoadError();
        return false;
    }
    // Returns before UpdateFile, so a refused field leaves the other fields unsaved as well.
    if (!WriteReportFields(ini, fields)) {
        if (error)
            *error = QStringLiteral("a field cannot be stored in the project file");
        return false;
    }
    return ini.UpdateFile(error);
}
