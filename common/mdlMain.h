#pragma once

#include "platform/db/Connection.h"

namespace rk { class Report; }

#include <QString>

// Helpers every part of the program shares: the session's database connection, the settings
// file of the application folder and the rights check.
namespace mdlMain {

// Opens (or joins) the connection to the session's account set. A nested open shares the
// outer one and its close leaves the outer transaction alone. A failure shows why when
// `reportFailure` is set, followed by `notDone` (what the failure left undone), and returns false.
bool openDB(bool reportFailure = true, const QString& notDone = QString());
// The same without a word: why it failed is left in `whyNot`, for a caller that tells it its own way.
bool tryOpenDB(QString& whyNot);
void closeDB();
// The open connection; only valid between openDB() and the matching closeDB().
db::Connection& conn();

// openDB()/closeDB() for one scope.
class DbScope {
public:
    explicit DbScope(bool reportFailure = true, const QString& notDone = QString()) : m_ok(openDB(reportFailure, notDone)) {}
    explicit DbScope(QString& whyNot) : m_ok(tryOpenDB(whyNot)) {}
    ~DbScope() { if (m_ok) closeDB(); }
    DbScope(const DbScope&) = delete;
    DbScope& operator=(const DbScope&) = delete;
    explicit operator bool() const { return m_ok; }
    db::Connection* operator->() const { return &conn(); }
    db::Connection& operator*() const { return conn(); }

private:
    bool m_ok;
};

// The operator's settings file setupInfo.ini, in the operator's own settings folder; the program
// folder's, where there is one, gives it its entries on the first start.
QString AppProfileName();
// The stored value, or `defaultValue` (also written back) when the key is missing or empty.
QString GetIniS(const QString& section, const QString& key, const QString& defaultValue);
void SetIniS(const QString& section, const QString& key, const QString& value);

// True when the operator may use the right `code`; otherwise shows
// "您无此权限！请与系统管理员联系" and returns false.
bool isHaveRight(const QString& code);
// The same rule without the message.
bool hasRight(const QString& rights, bool isAdmin, const QString& code);

// Appends one report record per row of `rows`: each report field takes the first column of
// the same name in any letter case, converted by the field's type; a null value or a field
// without a column stays empty. A template that builds its columns from the data first gets
// one field per column.
void GRFetchRecordFromRecordset(rk::Report& report, const db::Recordset& rows);

} // namespace mdlMain
