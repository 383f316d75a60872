/*
 * Provides the services the program's windows share: one database connection, the operator's
 * settings file, the check of rights and the filling of reports from record sets. The connection
 * sits in a single static holder, so openDB() or tryOpenDB() must have succeeded before conn() is
 * used. Settings calls resolve the file path anew each time, which is also when an older file may
 * be copied over. For reports, columns are matched to fields by name first and the rows are then
 * copied through those pairs.
 */
#include "common/mdlMain.h"

#include "common/Session.h"
#include "platform/db/ConnectionHolder.h"
#include "platform/db/DbError.h"
#include "platform/report/Report.h"
#include "platform/report/ValueFormatter.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/prompts/PromptService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace mdlMain {

namespace {

void setByType(rk::Field field, const QVariant& value)
{
    switch (field.type()) {
    case rk::FieldType::Text:
        // A number printed in a text field keeps its digits: 3000000, never 3e+06.
        field.setText(rk::ValueFormatter::plainText(value));
        break;
    case rk::FieldType::Integer: field.setInteger(value.toInt()); break;
    case rk::FieldType::Float: field.setFloat(value.toDouble()); break;
    // Any nonzero number counts as true, 0.5 included, which a conversion to int could lose.
    case rk::FieldType::Boolean: field.setBoolean(value.toDouble() != 0); break;
    case rk::FieldType::DateTime: {
        const QString text = value.toString();
        QDateTime when = QDateTime::fromString(text, Qt::ISODate);
        // The second attempt covers text with a blank between date and time; if neither form fits,
        // the field is left unset.
        if (!when.isValid())
            when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (when.isValid())
            field.setDateTime(when);
        break;
    }
    default: field.setValue(value); break;
    }
}

// The type a column's values share: whole numbers within 32 bits are integers, other numbers
// floats, anything else (or nothing but nulls) text.
rk::FieldType columnType(const db::Recordset& rows, int col)
{
    bool numbers = false;
    bool whole = true;
    for (const QVariantList& row : rows.rows()) {
        const QVariant& v = row.at(col);
        if (v.isNull())
            continue;
        // A value that changes when cut to 32 bits makes the column a float: 5 and 7 give an
        // integer column, 5 and 3000000000 a float one. Scanning goes on regardless, since a later
        // text value still turns the whole column into text.
        if (v.typeId() == QMetaType::LongLong)
            whole = whole && v.toLongLong() == qint64(int(v.toLongLong()));
        else if (v.typeId() == QMetaType::Double)
            whole = false;
        else
            return rk::FieldType::Text;
        numbers = true;
    }
    return !numbers ? rk::FieldType::Text : whole ? rk::FieldType::Integer : rk::FieldType::Float;
}

db::ConnectionHolder& holder()
{
    // Created on first use and shared by every function here that opens, closes or hands out the
    // connection.
    static db::ConnectionHolder h;
    return h;
}

} // namespace

bool tryOpenDB(QString& whyNot)
{
    return holder().acquire(session().stockFile(), &whyNot);
}

bool openDB(bool reportFailure, const QString& notDone)
{
    QString error;
    if (tryOpenDB(error))
        return true;
    // The caller's notDone goes on a second line below the database's error; without it the error
    // stands alone.
    if (reportFailure)
        ui::prompts().message(notDone.isEmpty() ? error : error + QLatin1Char('\n') + notDone, session().msgTitle,
                              ui::Icon::Critical);
    return false;
}

void closeDB()
{
    holder().release();
}

db::Connection& conn()
{
    // Throwing here keeps a caller that skipped or ignored a failed open from using a connection
    // that does not exist.
    if (!holder().isOpen())
        throw db::DbError(QStringLiteral("数据库连接未打开"));
    return *holder();
}

// The operator's own settings file. The program folder is only read: the file an earlier build
// kept there, for everyone on the computer, gives its entries to the first start that finds none.
QString AppProfileName()
{
    const QString name = QStringLiteral("setupInfo.ini");
    const QString own = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(name);
    if (!QFileInfo::exists(own)) {
        // The folder has to be created first because QFile::copy does not make directories. If any
        // of these steps fails, the operator's own path is still returned, never the program
        // folder's.
        const QString earlier = QDir(session().gAppPath).filePath(name);
        // The copy is the operator's to write, whatever the program folder's file allowed.
        if (QFileInfo(earlier).isFile() && QDir().mkpath(QFileInfo(own).absolutePath()) && QFile::copy(earlier, own))
            QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return own;
}

QString GetIniS(const QString& section, const QString& key, const QString& defaultValue)
{
    const settings::IniFile file(AppProfileName());
    // An entry stored as empty counts as missing, so the default is written to the file and
    // returned; reading a setting can therefore change the file.
    const QString value = file.read(section, key);
    if (!value.isEmpty())
        return value;
    file.write(section, key, defaultValue);
    return defaultValue;
}

void SetIniS(const QString& section, const QString& key, const QString& value)
{
    settings::IniFile(AppProfileName()).write(section, key, value);
}

bool hasRight(const QString& rights, bool isAdmin, const QString& code)
{
    if (isAdmin)
        return true;
    // The commas on both sides force a whole-code match: in ",A10,B2," the code A10 is found but
    // A1 is not. The list must therefore begin and end with a comma.
    return rights.contains(QLatin1Char(',') + code + QLatin1Char(','), Qt::CaseInsensitive);
}

bool isHaveRight(const QString& code)
{
    if (hasRight(session().rights, session().isAdmin(), code))
        return true;
    ui::prompts().message(QStringLiteral("您无此权限！请与系统管理员联系"), session().msgTitle, ui::Icon::Warning);
    return false;
}

void GRFetchRecordFromRecordset(rk::Report& report, const db::Recordset& rows)
{
    if (rows.recordCount() == 0)
        return;
    // Automatic columns need their fields added before the matching below, which then finds them
    // by name. The types come from the values of all rows, so this cannot be done row by row.
    if (report.autoColumns())
        for (int col = 0; col < rows.fieldCount(); ++col)
            report.addField(rows.fieldName(col), columnType(rows, col));
    // Names are looked up once instead of for each row. Report fields count from 1 and columns
    // from 0; a field without a column of its name gets no pair and is not filled.
    QList<std::pair<int, int>> pairs;   // report field position, record-set column
    for (int n = 1; n <= report.fieldCount(); ++n)
        if (const int col = rows.indexOf(report.field(n).name()); col >= 0)
            pairs.append({n, col});
    for (const QVariantList& row : rows.rows()) {
        report.appendRecord();
        for (const auto& [n, col] : pairs)
            if (!row.at(col).isNull())
                setByType(report.field(n), row.at(col));
        report.postRecord();
    }
}

} // namespace mdlMain
