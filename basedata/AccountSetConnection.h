#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"

namespace basedata {

// Each basic-data call works on a connection of its own to the account set it is handed.
class AccountSetConnection {
public:
    // nullptr, after telling the operator, when the file cannot be opened.
    static db::ConnectionPtr open(const db::ConnectionString& connection);
};

} // namespace basedata
