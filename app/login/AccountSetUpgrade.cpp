#include "app/login/AccountSetUpgrade.h"

#include "platform/db/Connection.h"

namespace AccountSetUpgrade {

namespace {

bool hasColumn(db::Connection& connection, const QString& table, const QString& column)
{
    return connection.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                             {table, column}).toInt() > 0;
}

} // namespace

void run(db::Connection& connection)
{
    // The place of a freed number in the reuse order the administrator sets (empty: the number).
    if (!hasColumn(connection, QStringLiteral("tblBillNoAdd"), QStringLiteral("fposition")))
        connection.execute(QStringLiteral("ALTER TABLE tblBillNoAdd ADD COLUMN fposition INTEGER"));
}

} // namespace AccountSetUpgrade
