#pragma once

namespace db { class Connection; }
class QString;
template <typename T> class QList;

// The start-up rows of an account set (tblSystemInfo 1 to 5 and 15): name, start period and
// current period, which a new account set lacks until its first administrator log-in.
namespace StartInfo {

// True when the set holds none of the six rows.
bool missing(db::Connection& connection);
// The same, told from the type ids of the set's parameter rows as the log-in read them.
bool missingAmong(const QList<int>& typeIds);
// Inserts the six rows in one transaction; throws db::DbError (nothing written) on failure.
void write(db::Connection& connection, int year, int month, const QString& name);

} // namespace StartInfo
