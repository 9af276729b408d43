#include "room/ReportFields.h"

#include <QRegularExpression>

#include "platform/IniFile.h"

namespace {

const QString Section = QStringLiteral("Report");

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
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"));
    QString line = value;
    line.replace(breaks, QStringLiteral(" "));
    line = line.trimmed();
    // Reading drops one pair of quotes around a value: a value quoted on
    // purpose keeps its quotes inside a second pair.
    if (line.size() >= 2 && (line.front() == u'"' || line.front() == u'\'') && line.back() == line.front())
        line = QStringLiteral("\"%1\"").arg(line);
    return line;
}

} // namespace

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
    if (!WriteReportFields(ini, fields)) {
        if (error)
            *error = QStringLiteral("a field cannot be stored in the project file");
        return false;
    }
    return ini.UpdateFile(error);
}
