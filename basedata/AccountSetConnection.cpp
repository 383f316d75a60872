#include "basedata/AccountSetConnection.h"

#include "basedata/BaseDataPrompts.h"

namespace basedata {

db::ConnectionPtr AccountSetConnection::open(const db::ConnectionString& connection)
{
    QString error;
    db::ConnectionPtr opened = db::Connection::open(connection.filePath, &error);
    if (!opened)
        BaseDataPrompts::error(error);
    return opened;
}

} // namespace basedata
