#pragma once

#include "platform/db/Connection.h"

namespace db {

// Gives an engine's tuning setting (one the program names, never text an operator typed) a
// value for one scope and puts back what it was.
class PragmaScope {
public:
    PragmaScope(Connection& connection, const QString& name, qint64 value);
    ~PragmaScope();
    PragmaScope(const PragmaScope&) = delete;
    PragmaScope& operator=(const PragmaScope&) = delete;

private:
    Connection& m_connection;
    QString m_name;
    qint64 m_before;
};

} // namespace db
