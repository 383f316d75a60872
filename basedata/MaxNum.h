#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace basedata {

// Id counters of tblMaxNum. Call inside the write transaction that uses the id, so a failed
// write gives the id back.
class MaxNum {
public:
    static qint64 next(db::Connection& connection, const QString& tableName);
};

} // namespace basedata
