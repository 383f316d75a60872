/*
 * Borrows the shared connection for a connection string's file path and reports a failure to the
 * operator, so callers need only test for null.
 */
#include "basedata/AccountSetConnection.h"

#include "basedata/BaseDataPrompts.h"
#include "platform/db/server/SharedConnections.h"

namespace basedata {

db::ConnectionPtr AccountSetConnection::open(const db::ConnectionString& connection)
{
    QString error;
    db::ConnectionPtr opened = db::SharedConnections::borrow(connection.filePath, &error);
    if (!opened)
        BaseDataPrompts::error(error);
    return opened;
}

} // namespace basedata
