#pragma once

#include <QString>

namespace schema {

// Builds a complete account set at `setName`: every table, index and view, the start rows, the
// demonstration company, the bill-kind views and the print templates. A file set goes into a
// new file; a server set into an existing database that holds no tables yet. Returns false
// with a message in `error`; on failure no file is left at `setName`, and a database is left
// as empty as it was.
bool buildAccountSet(const QString& setName, QString* error = nullptr);

} // namespace schema
