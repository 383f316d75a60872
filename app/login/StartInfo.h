#pragma once

namespace db { class Connection; }
class QString;

// The start-up rows of an account set (tblSystemInfo 1 to 5 and 15): name, start period and
// current period, which a new account set lacks until its first administrator log-in.
namespace StartInfo {

// True when the set holds none of the six rows.
bool missing(db::Connection& connection);
// Inserts the six rows in one transaction; throws db::DbError (nothing written) on failure.
void write(db::Connection& connection, int year, int month, const QString& name);

} // namespace StartInfo
