#pragma once

#include "platform/db/Connection.h"

// Running a user report's SQL text once its key values are in place.
namespace reportrun {

// The rows of `sql`, written in the older dialect (isnull calls are rewritten). Throws
// db::DbError when the database refuses the text or it is no statement that returns rows.
db::Recordset run(db::Connection& c, const QString& sql);

} // namespace reportrun
