#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"

namespace basedata {

// Each basic-data call borrows the program's connection to the account set it is handed
// (SharedConnections): a file's is its own.
class AccountSetConnection {
public:
    // nullptr, after telling the operator, when the file cannot be opened.
    static db::ConnectionPtr open(const db::ConnectionString& connection);
};

} // namespace basedata
