#pragma once

#include "platform/db/Connection.h"

namespace testing_support {

// What the server says to `sql` run as it stands on `c`, as psql would show its first line;
// empty where it ran.
QString serverRefusal(db::Connection& c, const QString& sql, const QVariantList& params = {});

} // namespace testing_support
