#pragma once

#include <QString>

namespace schema {

// Builds a complete account set in a new file at `path`: every table, index and view, the
// start rows, the demonstration company, the bill-kind views and the print templates.
// Returns false with a message in `error`; on failure no file is left at `path`.
bool buildAccountSet(const QString& path, QString* error = nullptr);

} // namespace schema
