#include "basedata/AccountSetConnection.h"

#include "basedata/BaseDataPrompts.h"

namespace basedata {

db::ConnectionPtr AccountSetConnection::open(const db::ConnectionString& connection)
{
    db::ConnectionPtr opened = connection.isEmpty() ? nullptr : db::Connection::open(connection.filePath);
    if (!opened)
        BaseDataPrompts::error(QStringLiteral("数据库文件不存在或读取错误!"));
    return opened;
}

} // namespace basedata
