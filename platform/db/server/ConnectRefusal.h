#pragma once

#include <QString>

namespace db::ConnectRefusal {

// Why the server refused a connection, judged from libpq's account of it (`text`); empty when it
// could not be reached at all.
QString reason(const QString& uri, const QString& text, bool needsPassword);
// What a refused connection means to the operator. The set is named without a password
// written in its URI.
QString advice(const QString& uri, const QString& text, bool needsPassword);

} // namespace db::ConnectRefusal
