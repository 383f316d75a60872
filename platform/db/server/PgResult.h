#pragma once

#include "platform/db/Recordset.h"
#include "platform/db/server/PgRowView.h"

#include <libpq-fe.h>

#include <QStringList>

#include <memory>

namespace db {

// One result of the server's, freed with it.
struct PgResult {
    std::unique_ptr<PGresult, void (*)(PGresult*)> result{nullptr, PQclear};
    PGresult* get() const { return result.get(); }

    // The names of its columns, and how each one's values read back.
    QStringList columns() const;
    QList<PgValueKind> kinds() const;
    // All its rows, read as their columns' kinds.
    Recordset recordset() const;
};

} // namespace db
