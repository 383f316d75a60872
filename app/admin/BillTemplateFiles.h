#pragma once

#include <QList>
#include <QString>

namespace db { class Connection; }

// The bill print templates as the administrator sees them: the stored kinds, and a kind's
// template exported to or replaced by a .grf file.
namespace BillTemplateFiles {

struct Entry {
    int kind = 0;
    QString billName;
    QString fileName;
};

// Kind 1000 is the stock ledger; every other kind is named from the numbering table.
QList<Entry> list(db::Connection& connection);

// Writes the stored template of `kind` to `path`; the error text when it cannot.
QString exportTo(db::Connection& connection, int kind, const QString& path);
// Replaces the template of `kind` by the file's bytes, unchanged, after the report kit has
// loaded them; the error text (and the stored template untouched) when the file is refused.
// The row keeps its view name and takes the file's name.
QString replaceFrom(db::Connection& connection, int kind, const QString& path);

} // namespace BillTemplateFiles
