#pragma once

#include <libpq-fe.h>

#include <memory>

namespace db {

// One result of the server's, freed with it.
struct PgResult {
    std::unique_ptr<PGresult, void (*)(PGresult*)> result{nullptr, PQclear};
    PGresult* get() const { return result.get(); }
};

} // namespace db
